// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations windows and commands offscreen: the editor's fields and checks, the
// browser's add/edit/delete/insert flows, the class selector, the map's location
// commands and layers, and the legacy import, all with scripted answers.
#include "app/FirstRun.h"
#include "map/LocationLayers.h"
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "locations/LocationClassSelector.h"
#include "locations/LocationCommands.h"
#include "locations/LocationEditorDialog.h"
#include "locations/LocationsBrowser.h"
#include "locations/store/LocationFile.h"
#include "passage/Passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <memory>

using tsr2::Location;
using tsr2::app::ScriptedPrompts;
using tsr2::locations::LocationCommands;
using tsr2::locations::LocationEditorDialog;
using tsr2::locations::LocationsBrowser;

namespace {

// Reads a whole file, or gives an empty array if it cannot be opened; the tests compare these
// bytes before and after a step to prove it wrote nothing.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Five records with names in mixed case, so a sort that ignored case is visible. Record i has type
// i, latitude 10 + i, longitude −20 − i and notes "note " plus its name. Record 4, "charlie", is
// the one city.
std::vector<Location> FivePlaces()
{
    std::vector<Location> v;
    const char* names[] = {"ECHO", "alpha", "Delta", "Bravo", "charlie"};
    for (int i = 0; i < 5; ++i) {
        Location l;
        l.Name = names[i];
        l.Country = "TESTLAND";
        l.Notes = std::string("note ") + names[i];
        l.Lat = float(10 + i);
        l.Lon = float(-20 - i);
        l.WPType = static_cast<std::uint8_t>(i);
        v.push_back(l);
    }
    return v;
}

}  // namespace

// Each test starts from its own temporary folder holding the settings file and a five-record
// LOC2.BIN. Scripted prompts record what was shown and hand out queued answers and file choices.
class LocationsGuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    QString Path(const QString& name) const { return dir_->filePath(name); }
    // The same path serves the test's own reads and writes and the code under test.
    std::string Db() const { return Path(QStringLiteral("LOC2.BIN")).toStdString(); }
    void WriteDb(const std::vector<Location>& v)
    {
        std::string error;
        QVERIFY2(tsr2::SaveLocations(Db(), v, error), error.c_str());
    }
    std::vector<Location> ReadDb() const { return tsr2::LoadLocations(Db()).records; }

private slots:
    // std::string is registered so QSignalSpy can store signals with such an argument, such as the
    // waypoint's notes.
    void initTestCase() { qRegisterMetaType<std::string>("std::string"); }

    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Settings go to a file inside the temporary folder, and AppDataPath points there with a
        // trailing separator, so every test reads and writes only its own folder.
        tsr2::SetSettingsFile(Path(QStringLiteral("TSR.ini")).toStdString());
        tsr2::WriteString("AppDataPath", (dir_->path() + QLatin1Char('/')).toStdString());
        prompts_ = std::make_unique<ScriptedPrompts>();
        WriteDb(FivePlaces());
    }

    void cleanup()
    {
        // The prompts go first, and the settings file is detached before the folder holding it is
        // deleted.
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    // --- editor -------------------------------------------------------------------

    void editorShowsTheRecord()
    {
        LocationEditorDialog d(*prompts_);
        Location l = FivePlaces()[2];
        // −33.5° is 33° 30.00′ S and 151.25° is 151° 15.00′ E. The degrees field shows whole
        // degrees without a sign, minutes show two decimals, and the sign moves to the hemisphere
        // field.
        l.Lat = -33.5f;
        l.Lon = 151.25f;
        l.Port[tsr2::Tide] = 99;
        d.setLocation(l);
        // Shown in capitals; the text itself is the record's.
        QCOMPARE(d.nameField()->text(), QStringLiteral("Delta"));
        QCOMPARE(d.nameField()->font().capitalization(), QFont::AllUppercase);
        QCOMPARE(d.latDegreesField()->text(), QStringLiteral("33"));
        QCOMPARE(d.latMinutesField()->text(), QStringLiteral("30.00"));
        QCOMPARE(d.latHemisphereField()->text(), QStringLiteral("S"));
        QCOMPARE(d.lonMinutesField()->text(), QStringLiteral("15.00"));
        QCOMPARE(d.lonHemisphereField()->text(), QStringLiteral("E"));
        // Record 2 has type 2, a small port, so the type list sits on row 2, the port page is
        // shown, and tide code 99 reads "Unknown".
        QCOMPARE(d.typeList()->currentIndex(), 2);
        QVERIFY(d.portPageShown());
        QCOMPARE(d.portValue(tsr2::Tide), QStringLiteral("Unknown"));
        QCOMPARE(d.portValue(tsr2::TideRestrictions), QStringLiteral("No"));
    }

    void editorChecksFields_data()
    {
        // The columns are the field's object name, the text typed, whether checkField accepts it,
        // what the field shows afterwards, and the hemisphere a degrees entry sets.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");  // the field's text after an accepted entry
        QTest::addColumn<QString>("hemisphere");
        // −12.5 degrees splits into 12° and 30.00′ S. Latitude degrees must stay below 90, while
        // longitude may reach 180 but not pass it. Minutes must stay below 60. E is taken in the
        // longitude hemisphere field and X is refused in the latitude one.
        QTest::newRow("lat -12.5") << "LatDegrees" << "-12.5" << true << "12" << "S";
        QTest::newRow("lat 90") << "LatDegrees" << "90" << false << "" << "";
        QTest::newRow("lat 89") << "LatDegrees" << "89" << true << "89" << "N";
        QTest::newRow("lat text") << "LatDegrees" << "abc" << false << "" << "";
        QTest::newRow("lon -180") << "LonDegrees" << "-180" << true << "180" << "W";
        QTest::newRow("lon 180.5") << "LonDegrees" << "180.5" << false << "" << "";
        QTest::newRow("minutes 60") << "LatMinutes" << "60" << false << "" << "";
        QTest::newRow("minutes 59.99") << "LatMinutes" << "59.99" << true << "59.99" << "N";
        QTest::newRow("hemisphere X") << "LatHemisphere" << "X" << false << "" << "";
        QTest::newRow("hemisphere E in lon") << "LonHemisphere" << "E" << true << "E" << "";
    }

    void editorChecksFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        QFETCH(QString, hemisphere);
        LocationEditorDialog d(*prompts_);
        d.setLocation(FivePlaces()[0]);
        auto* f = d.findChild<QLineEdit*>(field);
        QVERIFY(f);
        f->setText(typed);
        // A refusal shows a message through the prompts and an accepted entry shows none, so the
        // prompt list mirrors the result.
        QCOMPARE(d.checkField(f), accepted);
        QCOMPARE(prompts_->shown.empty(), accepted);
        if (!accepted) return;
        QCOMPARE(f->text(), shown);
        // Only the fractional degrees spill into the minutes field: 0.5° becomes 30.00′.
        if (field == QLatin1String("LatDegrees") && typed == QLatin1String("-12.5"))
            QCOMPARE(d.latMinutesField()->text(), QStringLiteral("30.00"));
        if (!hemisphere.isEmpty() && field.endsWith(QLatin1String("Degrees")))
            QCOMPARE((field.startsWith(QLatin1String("Lat")) ? d.latHemisphereField() : d.lonHemisphereField())->text(),
                     hemisphere);
    }

    void hemisphereKeys()
    {
        // A key maps to a hemisphere letter for its axis: s gives S and + gives N for latitude,
        // and − gives W for longitude. n is not a longitude letter, so it gives a blank.
        QCOMPARE(LocationEditorDialog::HemisphereForKey(QStringLiteral("s"), true), QStringLiteral("S"));
        QCOMPARE(LocationEditorDialog::HemisphereForKey(QStringLiteral("+"), true), QStringLiteral("N"));
        QCOMPARE(LocationEditorDialog::HemisphereForKey(QStringLiteral("-"), false), QStringLiteral("W"));
        QCOMPARE(LocationEditorDialog::HemisphereForKey(QStringLiteral("n"), false), QStringLiteral(" "));
    }

    void editorSaveBuildsTheRecord()
    {
        LocationEditorDialog d(*prompts_);
        // Record 1 is a medium port, so its port page starts out shown.
        Location l = FivePlaces()[1];  // a medium port
        l.LRTB_Flag = 9;
        l.Port[tsr2::Channel] = 5;
        d.setLocation(l);
        // The name is 35 characters and comes out cut to 25, and 12° 30′ S saves as −12.5.
        d.nameField()->setText(QStringLiteral("a name much longer than twenty-five"));
        d.latDegreesField()->setText(QStringLiteral("12"));
        d.latMinutesField()->setText(QStringLiteral("30"));
        d.latHemisphereField()->setText(QStringLiteral("S"));
        // "Excellent" is stored as Shelter code 1 and "7" as tide code 7. Text that is not a value
        // for Anchorage leaves its code as it was.
        d.setPortValue(tsr2::Shelter, QStringLiteral("Excellent"));
        d.setPortValue(tsr2::Tide, QStringLiteral("7"));
        d.setPortValue(tsr2::Anchorage, QStringLiteral("not a value"));
        // Switching to a city hides the port page; the port codes stay in the record.
        d.typeList()->setCurrentIndex(tsr2::TypeCity);
        QVERIFY(!d.portPageShown());
        // Unticking Visible clears the display flag. The LRTB flag of 9 and the channel code of 5
        // on the hidden port page are saved unchanged.
        d.visibleBox()->setChecked(false);
        QVERIFY(d.save());
        const Location& r = d.location();
        QCOMPARE(QString::fromStdString(r.Name), QStringLiteral("a name much longer than t"));
        QCOMPARE(r.Lat, -12.5f);
        QCOMPARE(int(r.WPType), int(tsr2::TypeCity));
        QCOMPARE(int(r.Display_Flag), 0);
        QCOMPARE(int(r.LRTB_Flag), 9);
        QCOMPARE(int(r.port(tsr2::Shelter)), 1);
        QCOMPARE(int(r.port(tsr2::Tide)), 7);
        QCOMPARE(int(r.port(tsr2::Channel)), 5);
        QCOMPARE(int(r.port(tsr2::Anchorage)), int(l.port(tsr2::Anchorage)));
    }

    // Names are shown in capitals but stored as the user typed them.
    void editorKeepsTheTypedCaseOfNames()
    {
        LocationEditorDialog d(*prompts_);
        d.setLocation(FivePlaces()[2]);  // "Delta", "TESTLAND"
        // The window must be exposed before clicks, keys and grab() act on real drawing.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Select-all and Delete empty each field before typing, so the typed text becomes the
        // whole value.
        for (QLineEdit* f : {d.nameField(), d.countryField()}) {
            QTest::mouseClick(f, Qt::LeftButton);
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f, Qt::Key_Delete);
        }
        QTest::keyClicks(d.nameField(), QStringLiteral("Porto Santo"));
        QTest::keyClicks(d.countryField(), QStringLiteral("Portugal"));

        // What the field shows is the capital form of the typed text.
        auto* plain = new QLineEdit(&d);  // in the same window, so drawn in the same state
        // The plain field has the same font and size, and the name field has no focus, so no
        // cursor is drawn. The two pictures then match only if the name field draws its text in
        // capitals.
        plain->setFont(QApplication::font(d.nameField()));
        plain->setText(QStringLiteral("PORTO SANTO"));
        plain->setGeometry(QRect(QPoint(0, 0), d.nameField()->size()));
        plain->show();
        QVERIFY(!d.nameField()->hasFocus());
        QCOMPARE(d.nameField()->grab().toImage(), plain->grab().toImage());

        // Clicking OK saves, and the record gets the typed case, not the capitals shown.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY(d.saved());
        QCOMPARE(QString::fromStdString(d.location().Name), QStringLiteral("Porto Santo"));
        QCOMPARE(QString::fromStdString(d.location().Country), QStringLiteral("Portugal"));

        // A record saved without touching its names keeps them as they were.
        d.setLocation(FivePlaces()[4]);  // "charlie"
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(d.location().Name), QStringLiteral("charlie"));
    }

    void editorRefusesABadTide()
    {
        LocationEditorDialog d(*prompts_);
        d.setLocation(FivePlaces()[0]);
        // Both a non-number and 300 are refused. save() fails, the dialog stays unsaved, and
        // exactly one message is shown each time; Clear() empties the list first so it can be
        // counted.
        for (const char* bad : {"abc", "300"}) {
            prompts_->Clear();
            d.setPortValue(tsr2::Tide, QString::fromLatin1(bad));
            QVERIFY(!d.save());
            QVERIFY(!d.saved());
            QCOMPARE(prompts_->shown.size(), std::size_t(1));
        }
    }

    // --- browser ------------------------------------------------------------------

    void browserLoadsAndSortsWithoutReordering()
    {
        // load() reads all five records from the given path into the filter model.
        LocationsBrowser b(*prompts_, Db());
        QVERIFY(b.load());
        QCOMPARE(b.filter()->rowCount(), 5);
        // Sorting by name ignores case, so "alpha" comes first and "ECHO" last; the sort moves
        // rows in the view only.
        b.currentView()->sortByColumn(tsr2::locations::LocationTableModel::NameColumn, Qt::AscendingOrder);
        QCOMPARE(b.filter()->index(0, 0).data().toString(), QStringLiteral("alpha"));  // case-insensitive
        QCOMPARE(b.filter()->index(4, 0).data().toString(), QStringLiteral("ECHO"));
        // focusRecord takes a file index, not a row. The search "AR" matches only "charlie",
        // without regard to case, and focus stays on file record 4 after the search is cleared.
        // QTRY_COMPARE polls until the row count settles.
        b.focusRecord(4);
        b.searchField()->setText(QStringLiteral("AR"));
        QTRY_COMPARE(b.filter()->rowCount(), 1);
        QCOMPARE(b.focusedRecord(), 4);  // charlie
        b.searchField()->clear();
        QTRY_COMPARE(b.filter()->rowCount(), 5);
        // A save after sorting writes the file's order.
        const QByteArray before = FileBytes(QString::fromStdString(Db()));
        // An editor returning false cancels the add, and the file must stay byte for byte as it
        // was. So neither the sort nor the cancelled add rewrote it.
        b.runEditor = [](LocationEditorDialog&) { return false; };
        b.addLocation();
        QCOMPARE(FileBytes(QString::fromStdString(Db())), before);
    }

    void browserAddEditDeleteInsert()
    {
        LocationsBrowser b(*prompts_, Db());
        QVERIFY(b.load());
        // The spy counts databaseChanged emissions, and a saved add emits it once. runEditor
        // receives the prepared editor and returns whether it was saved, and only a true result
        // leads to a write.
        QSignalSpy changed(&b, &LocationsBrowser::databaseChanged);
        // Add, saved: a sixth record at the end.
        b.runEditor = [](LocationEditorDialog& d) {
            d.nameField()->setText(QStringLiteral("new place"));
            return d.save();
        };
        b.addLocation();
        // The new record is appended as record 5, stored in the case typed, with type TypeOther
        // and display on.
        auto db = ReadDb();
        QCOMPARE(db.size(), std::size_t(6));
        QCOMPARE(db[5].Name, std::string("new place"));  // stored as typed
        QCOMPARE(int(db[5].WPType), int(tsr2::TypeOther));
        QCOMPARE(int(db[5].Display_Flag), 1);
        QCOMPARE(changed.count(), 1);

        // Edit the focused record (the new one).
        b.focusRecord(1);
        // Record 1 is "alpha": only its country changes, and the name keeps its lower case.
        b.runEditor = [](LocationEditorDialog& d) {
            d.countryField()->setText(QStringLiteral("elsewhere"));
            return d.save();
        };
        b.editFocused();
        db = ReadDb();
        QCOMPARE(db[1].Country, std::string("elsewhere"));
        QCOMPARE(db[1].Name, std::string("alpha"));  // untouched, not put into capitals

        // Delete: No keeps everything; Yes removes the third and the fourth moves up.
        b.focusRecord(2);
        // The queued No answers the delete question and nothing is removed. The Yes then removes
        // record 2, "Delta", and "Bravo" moves up from 3 to 2.
        prompts_->answers.push_back(tsr2::Answer::No);
        b.deleteFocused();
        QCOMPARE(ReadDb().size(), std::size_t(6));
        prompts_->answers.push_back(tsr2::Answer::Yes);
        b.deleteFocused();
        QCOMPARE(prompts_->shown.back().text, std::string(LocationsBrowser::kDeleteQuestion));
        db = ReadDb();
        QCOMPARE(db.size(), std::size_t(5));
        QCOMPARE(db[2].Name, std::string("Bravo"));

        // Insert as next waypoint: the notes, not the name.
        QSignalSpy wp(&b, &LocationsBrowser::waypointRequested);
        // Record 2 is now "Bravo", whose latitude is 13 from its original index 3.
        // waypointRequested carries the latitude first and the notes third.
        b.focusRecord(2);
        b.insertFocusedAsWaypoint();
        QCOMPARE(wp.count(), 1);
        QCOMPARE(wp.front().at(0).toDouble(), 13.0);
        QCOMPARE(wp.front().at(2).value<std::string>(), std::string("note Bravo"));
    }

    void browserKeepsLayoutsPerView()
    {
        LocationsBrowser b(*prompts_, Db());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(!b.detailViewShown());
        // A width set in the basic view survives a switch to the detail view and back, and the
        // detail view shows the port columns. restoreOriginalLayouts undoes the width, and closing
        // the browser writes LocationsWidth to the settings.
        b.basicView()->setColumnWidth(0, 333);
        b.showDetailView();
        QVERIFY(b.detailViewShown());
        QVERIFY(!b.detailView()->isColumnHidden(tsr2::locations::LocationTableModel::FirstPortColumn));
        b.showBasicView();
        QCOMPARE(b.basicView()->columnWidth(0), 333);
        b.restoreOriginalLayouts();
        QVERIFY(b.basicView()->columnWidth(0) != 333);
        b.close();
        QVERIFY(tsr2::ReadSettingInteger("LocationsWidth").has_value());
    }

    // --- selector -----------------------------------------------------------------

    void selectorWritesTheDisplayValues()
    {
        // The selector reads its boxes from the settings when built, so the lighthouse box starts
        // ticked and the city box does not.
        tsr2::WriteBool("DisplayLighthouses", true);
        tsr2::locations::LocationClassSelector s;
        QVERIFY(s.box(tsr2::TypeLighthouse)->isChecked());
        QVERIFY(!s.box(tsr2::TypeCity)->isChecked());
        QCOMPARE(s.box(tsr2::TypeRocksReef)->text(), QStringLiteral("Rocks/Reefs"));
        s.box(tsr2::TypeCity)->setChecked(true);
        // ok() saves the boxes to the settings and to wanted(), so the ticked city box reads back
        // true in both.
        s.ok();
        QVERIFY(tsr2::ReadBool("DisplayCities", false));
        QVERIFY(tsr2::ReadBool("DisplayLightHouses", false));
        QCOMPARE(s.wanted()[tsr2::TypeCity], true);

        // Cancel puts the boxes back as they were when it opened.
        QTimer::singleShot(0, &s, [&s]() {
            s.box(tsr2::TypeCountry)->setChecked(true);
            s.box(tsr2::TypeCity)->setChecked(false);
            s.reject();
        });
        // showBelow runs the selector modally, so the zero-delay timer fires inside that loop,
        // changes two boxes and rejects. showBelow then returns false with the boxes back as they
        // were when it opened.
        QVERIFY(!s.showBelow(QPoint(10, 10)));
        QVERIFY(s.box(tsr2::TypeCity)->isChecked());
        QVERIFY(!s.box(tsr2::TypeCountry)->isChecked());
    }

    // --- the map's commands -------------------------------------------------------

    void mapCommandsWorkOnTheRecordIndex()
    {
        tsr2::PassageWorkspace ws;
        QWidget window;
        LocationCommands c(ws, *prompts_, &window);
        // databasePath is called to find the file, so the commands act on this test's database.
        c.databasePath = [this]() { return Db(); };
        QSignalSpy reload(&c, &LocationCommands::overlayReloadRequested);

        // Commands take file record indices: hiding record 3 clears its display flag on disk and
        // requests one overlay reload.
        c.hideOnMap(3);
        QCOMPARE(int(ReadDb()[3].Display_Flag), 0);
        QCOMPARE(reload.count(), 1);

        c.runEditor = [](LocationEditorDialog& d) {
            d.nameField()->setText(QStringLiteral("renamed"));
            return d.save();
        };
        // A saved edit writes record 1. A cancelled edit writes nothing but still requests a
        // reload, which makes three requests in all.
        c.editOnMap(1);
        QCOMPARE(ReadDb()[1].Name, std::string("renamed"));
        const QByteArray before = FileBytes(QString::fromStdString(Db()));
        c.runEditor = [](LocationEditorDialog& d) {
            d.nameField()->setText(QStringLiteral("cancelled"));
            return false;
        };
        c.editOnMap(1);
        QCOMPARE(FileBytes(QString::fromStdString(Db())), before);
        QCOMPARE(reload.count(), 3);

        // No passage open: a new one with the location as its waypoint.
        QVERIFY(!ws.Active());
        // With no passage open, addToPassage creates one holding the location as its only
        // waypoint. The float latitude 14 arrives widened to double, and the notes come with it.
        c.addToPassage(4);
        QVERIFY(ws.Active());
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(1));
        QCOMPARE(ws.Active()->Waypoints[0].Lat, double(14.0f));
        QCOMPARE(ws.Active()->Waypoints[0].Notes, std::string("note charlie"));

        // A record past the end says so and writes nothing.
        prompts_->Clear();
        // Index 50 is past the five records, so it gives one message and no write.
        c.hideOnMap(50);
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(FileBytes(QString::fromStdString(Db())), before);

        // readMarks gives one mark per record with its display flag, so record 3 shows as hidden.
        const auto marks = c.readMarks();
        QCOMPARE(marks.size(), std::size_t(5));
        QVERIFY(!marks[3].display);
    }

    void legacyImport()
    {
        tsr2::PassageWorkspace ws;
        QWidget window;
        LocationCommands c(ws, *prompts_, &window);
        c.databasePath = [this]() { return Db(); };
        // A hand-made loc.bin of one city.
        std::string rec(304, '\0');
        // The name "  sydney   " goes into the 30-byte name field, with latitude and longitude at
        // 30 and 34. The type stays 0, and the display value is 1 in the first byte at 292.
        std::memcpy(rec.data(), "  sydney   ", 11);
        const float lat = -33.85f, lon = 151.2f;
        std::memcpy(rec.data() + 30, &lat, 4);
        std::memcpy(rec.data() + 34, &lon, 4);
        rec[292] = 1;
        const QString legacy = Path(QStringLiteral("tsr/loc.bin"));
        QDir().mkpath(Path(QStringLiteral("tsr")));
        QFile f(legacy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(rec.data(), qint64(rec.size()));
        f.close();

        // Cancelled dialog: nothing written, nothing remembered.
        c.importLegacy();
        // With no queued file choice the open dialog counts as cancelled, but its title and
        // suggested name are still recorded.
        QCOMPARE(ReadDb().size(), std::size_t(5));
        QCOMPARE(prompts_->dialogs.back().title, std::string("Import TSR 1.x Locations"));
        QCOMPARE(prompts_->dialogs.back().fileName, std::string("loc.bin"));

        // Not the legacy file.
        prompts_->openResults.push_back({Db()});
        // Choosing LOC2.BIN itself is refused with a message, and nothing is appended.
        c.importLegacy();
        QCOMPARE(ReadDb().size(), std::size_t(5));
        QVERIFY(prompts_->shown.back().text.find("did not select the 'loc.bin' file") != std::string::npos);

        // The right file appends its one record as record 5, trimmed and upper-cased. It then
        // reports success and sets ImportedV1Locations.
        prompts_->openResults.push_back({legacy.toStdString()});
        c.importLegacy();
        auto db = ReadDb();
        QCOMPARE(db.size(), std::size_t(6));
        QCOMPARE(db[5].Name, std::string("SYDNEY"));
        QCOMPARE(prompts_->shown.back().text, std::string("Locations import has been completed succesfully."));
        QVERIFY(tsr2::ReadBool("ImportedV1Locations", false));

        // The second time asks first; No ends it, Yes appends the same records again.
        prompts_->Clear();
        // Once ImportedV1Locations is set, the import first shows a question, and with no Yes
        // queued nothing is appended. Queuing Yes and the file appends the same record again.
        c.importLegacy();
        QVERIFY(prompts_->shown.front().question);
        QCOMPARE(ReadDb().size(), std::size_t(6));
        prompts_->answers.push_back(tsr2::Answer::Yes);
        prompts_->openResults.push_back({legacy.toStdString()});
        c.importLegacy();
        QCOMPARE(ReadDb().size(), std::size_t(7));
    }

    // --- the window ---------------------------------------------------------------

    void firstRunCopiesTheShippedDatabase()
    {
        // The shipped database comes from the build's share folder, while the documents and user
        // folders are made inside the temporary folder.
        tsr2::app::FirstRunFolders f{std::string(TSR2_SHARE_DIR) + "/", Path(QStringLiteral("Docs/")).toStdString(),
                                     Path(QStringLiteral("user/")).toStdString()};
        tsr2::app::RunFirstRunSetup(*prompts_, f);
        // Setup reports copy failures through the prompts, so an "Error copying LOC2.BIN" message
        // fails the test with its text.
        for (const auto& s : prompts_->shown) QVERIFY2(s.text != "Error copying LOC2.BIN", s.text.c_str());
        const auto db = tsr2::LoadLocations(Path(QStringLiteral("user/LOC2.BIN")).toStdString());
        QVERIFY(db.ok());
        // The copied file must load and hold more than 10,000 records.
        QVERIFY(db.records.size() > 10000);
    }

    void windowWiresTheCommands()
    {
        tsr2::app::MainWindow::Options o;
        o.prompts = prompts_.get();
        tsr2::app::MainWindow w(o);
        w.StartUp();
        for (const char* name : {"miLocations", "miImportV1Locations", "tbLocations"})
            QVERIFY2(w.Command(QString::fromLatin1(name))->isEnabled(), name);
        // The map's location menu holds three enabled actions, with Edit Location as the default.
        auto* menu = w.findChild<QMenu*>(QStringLiteral("pmLocation"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->defaultAction()->text(), QStringLiteral("&Edit Location"));
        for (QAction* a : menu->actions()) QVERIFY(a->isEnabled());

        // Show/Hide Locations with Cities ticked draws the database's cities.
        w.Locations().databasePath = [this]() { return Db(); };
        // With the commands pointed at the test database and Cities ticked, tbLocations draws one
        // layer, Location4, for the one city, "charlie".
        w.Locations().selector()->box(tsr2::TypeCity)->setChecked(true);
        w.Command(QStringLiteral("tbLocations"))->trigger();
        QVERIFY(w.LocationsShown());
        QVERIFY(w.Map()->layerByName(QStringLiteral("Location4")));
        QCOMPARE(w.Modes()->locationLayers().drawnCount(), 1);  // "charlie" is the one city
        // Hiding that record through the commands redraws at once and the count drops to 0. A
        // second trigger of tbLocations turns locations off and removes the layer.
        w.Locations().hideOnMap(4);
        QCOMPARE(w.Modes()->locationLayers().drawnCount(), 0);
        w.Command(QStringLiteral("tbLocations"))->trigger();
        QVERIFY(!w.LocationsShown());
        QVERIFY(!w.Map()->layerByName(QStringLiteral("Location4")));

        // The browser opens on the database and hides the map's location menu while shown.
        w.Command(QStringLiteral("miLocations"))->trigger();
        // miLocations opens the browser on the same database, with five rows.
        QVERIFY(w.Locations().browserVisible());
        QCOMPARE(w.Locations().browser()->model()->rowCount(), 5);
        w.Locations().browser()->close();
    }

    // --- the map's layers ---------------------------------------------------------

    void layersPerTypeAndRecordIndices()
    {
        tsr2::MapView view;
        view.resize(400, 300);
        tsr2::LocationLayers layers(&view);
        std::vector<tsr2::LocationMark> marks;
        // Thirty marks with record indices from 12000 up, classes cycling 0, 1, 2, and mark 4
        // hidden.
        for (int i = 0; i < 30; ++i) {
            tsr2::LocationMark m;
            m.index = 12000 + i;  // far past 9,900: a large database
            m.classCode = i % 3;
            m.lat = i;
            m.lon = -i;
            m.name = QStringLiteral("P%1").arg(i);
            m.display = i != 4;
            marks.push_back(m);
        }
        int reads = 0;
        // read counts how often the layers ask for the marks.
        auto read = [&]() {
            ++reads;
            return marks;
        };
        // There are 14 slots indexed by class code, and only classes 0 and 1 are wanted.
        std::vector<bool> wanted(14, false);
        wanted[0] = wanted[1] = true;
        layers.update(wanted, true, true, read);
        // There is one layer per wanted class, named Location plus the class code, and class 2
        // gets none.
        QVERIFY(view.layerByName(QStringLiteral("Location0")));
        QVERIFY(view.layerByName(QStringLiteral("Location1")));
        QVERIFY(!view.layerByName(QStringLiteral("Location2")));
        QCOMPARE(layers.drawnCount(), 19);  // 20 of types 0 and 1, less the hidden record 4
        QCOMPARE(reads, 1);
        const tsr2::MapLayer* l1 = view.layerByName(QStringLiteral("Location1"));
        // Point titles are the name after two spaces. RecordIndex turns a layer point back into
        // the mark's record index: 12001 for the first point of class 1.
        QCOMPARE(l1->point(0).title, QStringLiteral("  P1"));
        QCOMPARE(tsr2::LocationLayers::RecordIndex({const_cast<tsr2::MapLayer*>(l1), 0}).value_or(-1), 12001);
        // Nothing new wanted: the database is not read again.
        layers.update(wanted, false, true, read);
        QCOMPARE(reads, 1);
        // Unwanting class 0 removes its layer on the same call.
        wanted[0] = false;
        layers.update(wanted, false, true, read);
        QVERIFY(!view.layerByName(QStringLiteral("Location0")));
        QCOMPARE(layers.drawnCount(), 9);  // type 1 without the hidden record 4
    }
};

QTEST_MAIN(LocationsGuiTest)
#include "test_locations_gui.moc"
