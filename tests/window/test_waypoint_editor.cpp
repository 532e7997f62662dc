// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoint editor and the table import dialog driven through scripted prompts:
// field rules, edit/enter/cancel, the touched-row question, insert and delete,
// predicted noon positions, saving, the close question, the export page, and the
// main window's commands that open them.
#include "app/ExchangeCommands.h"
#include "app/MainWindow.h"
#include "ui/UiPrompts.h"
#include "app/WaypointCommands.h"
#include "settings/Settings.h"
#include "climate/PassageSimulator.h"
#include "dialogs/TableImportDialog.h"
#include "dialogs/WaypointEditorDialog.h"
#include "interchange/ListTexts.h"
#include "passage/Passage.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTabWidget>
#include <QTimer>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <cmath>
#include <memory>

using namespace tsr2::app;
using tsr2::Answer;
using Ed = WaypointEditorDialog;

namespace {

// Every cell: a steady easterly of 15 knots, so every passage can be sailed.
class SteadyWind : public tsr2::CellSource {
public:
    // The cell is built once and kept as a member, so Read can return a reference that stays valid
    // as long as this source exists.
    SteadyWind() : cell_(tsr2::test::SeaCell(90, 15)) {}
    // Every grid index and coordinate argument is ignored and each call returns the same cell, so
    // the simulated wind does not depend on where the waypoints lie.
    const tsr2::PilotChartCell& Read(int, int, double, double) override { return cell_; }

private:
    tsr2::PilotChartCell cell_;
};

// Builds a passage point from a position, a date class and notes; every other field keeps the
// value PassagePoint's default construction gives it.
tsr2::PassagePoint Wp(double lat, double lon, std::int16_t type = tsr2::DT_None, std::string notes = {})
{
    tsr2::PassagePoint p;
    p.Lat = lat;
    p.Lon = lon;
    p.DateType = type;
    p.Notes = std::move(notes);
    return p;
}

}  // namespace

class WaypointEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Holds queued answers and save and open results, and records each prompt shown, so a test
    // scripts the user's replies first and then inspects shown.
    std::unique_ptr<ScriptedPrompts> prompts_;
    // Created in init with the scripted prompts, so each test starts from a fresh, empty
    // workspace.
    std::unique_ptr<tsr2::PassageWorkspace> ws_;
    // Declared before sim_, so sim_, which init builds on this source, is destroyed first.
    SteadyWind wind_;
    std::unique_ptr<tsr2::PassageSimulator> sim_;
    // Filled with every workspace event by the subscription made in init; Editor clears it, so a
    // test sees only the events that follow opening the editor.
    std::vector<tsr2::PassageEvent> events_;

    // A passage of the given records, active, saved, and an editor open on it.
    std::unique_ptr<Ed> Editor(std::vector<tsr2::PassagePoint> records, int focus = 0)
    {
        // The new passage becomes the active one, which Passage() and the simulate hook then read.
        tsr2::PassageData& p = ws_->NewPassage();
        tsr2::SetDefaultVesselProfile(p.Profile);
        ws_->ReplaceRecords(p, std::move(records));
        // Marked saved here, so a later check that Saved is false shows the editor's Save marked
        // the passage changed.
        ws_->SetSaved(p, true);
        events_.clear();
        auto ed = std::make_unique<Ed>(*ws_, *prompts_);
        // The simulate hook runs a month-6 simulation of the active passage; an empty error string
        // means success and returns the simulator, while any error text yields nullptr.
        ed->simulate = [this]() -> const tsr2::PassageSimulator* {
            tsr2::SimulationSettings s;
            s.Month = 6;
            const std::string e = sim_->SimulatePassage(*ws_->Active(), s);
            return e.empty() ? sim_.get() : nullptr;
        };
        // Stands in for starting a spreadsheet application; returning true reports success, so no
        // warning is shown.
        ed->openWorkbook = [](const QString&) { return true; };
        ed->Open(focus);
        return ed;
    }

    tsr2::PassageData& Passage() { return *ws_->Active(); }

    // The three waypoints every flow starts from.
    static std::vector<tsr2::PassagePoint> Three()
    {
        // The "Start" note on the first point lets tests check that notes follow their row when
        // rows are inserted before it, and that they survive Save.
        return {Wp(10, -60, tsr2::DT_None, "Start"), Wp(11, -61), Wp(12, -62)};
    }

private slots:
    void init()
    {
        // A new temporary directory per test, so the settings file written by one test is never
        // read by the next.
        dir_ = std::make_unique<QTemporaryDir>();
        tsr2::SetSettingsFile(dir_->filePath("settings.ini").toStdString());
        // The C locale fixes the decimal point to '.', which expected texts such as "30.00'" and
        // "0 d 0.0 h" rely on.
        QLocale::setDefault(QLocale::c());
        prompts_ = std::make_unique<ScriptedPrompts>();
        ws_ = std::make_unique<tsr2::PassageWorkspace>(prompts_.get());
        sim_ = std::make_unique<tsr2::PassageSimulator>(wind_);
        ws_->Subscribe([this](const tsr2::PassageEvent& e) { events_.push_back(e); });
    }
    void cleanup()
    {
        // Undoes what init set: the settings path is emptied and the system locale restored.
        tsr2::SetSettingsFile("");
        QLocale::setDefault(QLocale::system());
    }

    // ------------------------------------------------------------ field rules

    void degreesEntries_data()
    {
        // Each row gives the typed text, whether it is parsed as a latitude (true) or a longitude
        // (false), whether it is accepted, and if so the value and the hemisphere letter it
        // implies, empty when the text names none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("hemisphere");
        QTest::newRow("12.5") << "12.5" << true << true << 12.5 << "";
        QTest::newRow("s12.5") << "s12.5" << true << true << 12.5 << "S";
        QTest::newRow("12.5s") << "12.5s" << true << true << 12.5 << "S";
        // A leading plus is read as the positive hemisphere, N on a latitude.
        QTest::newRow("+12") << "+12" << true << true << 12.0 << "N";
        QTest::newRow("N12 deg") << "N12°" << true << true << 12.0 << "N";
        // A trailing minus counts as the south sign, just as a leading one would.
        QTest::newRow("12.0-") << "12.0-" << true << true << 12.0 << "S";
        // Out of range, because a latitude stops at 90.
        QTest::newRow("91") << "91" << true << false << 0.0 << "";
        // Two letters that disagree, or a letter together with a sign, are refused rather than
        // resolved.
        QTest::newRow("N12S") << "N12S" << true << false << 0.0 << "";
        QTest::newRow("N-12") << "N-12" << true << false << 0.0 << "";
        QTest::newRow("empty") << "" << true << false << 0.0 << "";
        QTest::newRow("x") << "x12" << true << false << 0.0 << "";
        // On a longitude, -180 is accepted and comes back as 180 with hemisphere W: the value is
        // the magnitude and the sign moves into the hemisphere.
        QTest::newRow("-180") << "-180" << false << true << 180.0 << "W";
        QTest::newRow("180.5") << "180.5" << false << false << 0.0 << "";
        QTest::newRow("e61.5") << "e61.5" << false << true << 61.5 << "E";
        // A latitude letter on a longitude is refused.
        QTest::newRow("61N on lon") << "61N" << false << false << 0.0 << "";
    }
    void degreesEntries()
    {
        QFETCH(QString, text);
        QFETCH(bool, latitude);
        QFETCH(bool, accepted);
        const auto e = ParseDegreesEntry(text, latitude);
        QCOMPARE(e.has_value(), accepted);
        // A refused entry has no value, so only accepted rows fetch and compare the value and the
        // hemisphere.
        if (!e) return;
        QFETCH(double, value);
        QFETCH(QString, hemisphere);
        QCOMPARE(e->value, value);
        // The hemisphere is optional; it becomes a one-letter string, or an empty one when the
        // text named none, to match the data column.
        QCOMPARE(e->hemisphere ? QString(QChar(*e->hemisphere)) : QString(), hemisphere);
    }

    void minutesAndHemisphereEntries()
    {
        // Sixty is the accepted upper bound and a trailing minute sign is allowed; 60.01 and any
        // negative value are refused.
        QCOMPARE(ParseMinutesEntry("60").value_or(-1), 60.0);
        QCOMPARE(ParseMinutesEntry("30.5'").value_or(-1), 30.5);
        QVERIFY(!ParseMinutesEntry("-0.1"));
        QVERIFY(!ParseMinutesEntry("60.01"));
        QVERIFY(!ParseMinutesEntry("abc"));
        // Hemisphere fields take a letter in either case or a sign, and "+" on a longitude gives
        // E; a longitude letter on a latitude, two letters, or nothing at all are refused.
        QCOMPARE(ParseHemisphereEntry("s", true).value_or('?'), 'S');
        QCOMPARE(ParseHemisphereEntry("+", false).value_or('?'), 'E');
        QVERIFY(!ParseHemisphereEntry("NS", true));
        QVERIFY(!ParseHemisphereEntry("E", true));
        QVERIFY(!ParseHemisphereEntry("", true));
    }

    // The fields of both pages are twins, and the messages are the dialog's own.
    void fieldsValidateAndFillTwins()
    {
        auto ed = Editor(Three());
        ed->Edit();
        QVERIFY(ed->EditMode());
        QLineEdit* deg = ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees);
        QLineEdit* hemi = ed->CoordinateField(Ed::WaypointPage, Ed::LatHemisphere);
        QLineEdit* minutes = ed->CoordinateField(Ed::WaypointPage, Ed::LatMinutes);
        // 12.5 degrees is split into whole degrees and minutes, 0.5 × 60 = 30, shown as "30.00'";
        // with no letter typed, the hemisphere field keeps its N.
        ed->TypeInto(deg, "12.5");
        QVERIFY(ed->ValidateField(deg));
        QCOMPARE(deg->text(), QStringLiteral("12°"));
        QCOMPARE(minutes->text(), QStringLiteral("30.00'"));
        QCOMPARE(hemi->text(), QStringLiteral("N"));  // unchanged
        // After validation, the noon page's twin field shows the same degrees.
        QCOMPARE(ed->CoordinateField(Ed::NoonPage, Ed::LatDegrees)->text(), QStringLiteral("12°"));
        // A letter typed in the degrees text moves into the hemisphere field of both pages.
        ed->TypeInto(deg, "s12.5");
        QVERIFY(ed->ValidateField(deg));
        QCOMPARE(ed->CoordinateField(Ed::NoonPage, Ed::LatHemisphere)->text(), QStringLiteral("S"));
        // A refused field returns false and shows the dialog's latitude message, read from the
        // last recorded prompt.
        ed->TypeInto(deg, "91");
        QVERIFY(!ed->ValidateField(deg));
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::Latitude));
        // Sixty minutes is accepted here too, and rewritten as "60.000'".
        ed->TypeInto(minutes, "60");
        QVERIFY(ed->ValidateField(minutes));
        QCOMPARE(minutes->text(), QStringLiteral("60.000'"));
        ed->TypeInto(minutes, "-0.1");
        QVERIFY(!ed->ValidateField(minutes));
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::Minutes));
        QLineEdit* lonHemi = ed->CoordinateField(Ed::WaypointPage, Ed::LonHemisphere);
        // "n" is a latitude letter, so the longitude hemisphere refuses it with its own message;
        // "+" is then accepted and appears as E on the noon page.
        ed->TypeInto(lonHemi, "n");
        QVERIFY(!ed->ValidateField(lonHemi));
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::LonHemisphere));
        ed->TypeInto(lonHemi, "+");
        QVERIFY(ed->ValidateField(lonHemi));
        QCOMPARE(ed->CoordinateField(Ed::NoonPage, Ed::LonHemisphere)->text(), QStringLiteral("E"));
        // The delay field is read and written back in its own form.
        ed->DelayField()->setText("12d 2.5h");
        QVERIFY(ed->ValidateField(ed->DelayField()));
        QCOMPARE(ed->DelayField()->text(), QStringLiteral("12 d 2.5 h"));
        // A bad delay shows exactly one prompt and resets the field to zero instead of keeping the
        // bad text.
        const auto before = prompts_->shown.size();
        ed->DelayField()->setText("abc");
        ed->ValidateField(ed->DelayField());
        QCOMPARE(prompts_->shown.size(), before + 1);
        QCOMPARE(ed->DelayField()->text(), QStringLiteral("0 d 0.0 h"));
    }

    // ------------------------------------------------------------ list and flows

    void listShowsThePassage()
    {
        // Opened with focus 2, the editor is expected to select row index 1, the second waypoint.
        auto ed = Editor(Three(), 2);
        WaypointTableModel& m = ed->Model();
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(ed->CurrentRow(), 1);
        // Positions show as whole degrees, minutes to two places and a hemisphere letter, so a
        // longitude of -62 reads "62° 0.00' W".
        QCOMPARE(m.data(m.index(0, WaypointTableModel::LatitudeColumn), Qt::DisplayRole).toString(),
                 QStringLiteral("10° 0.00' N"));
        QCOMPARE(m.data(m.index(2, WaypointTableModel::LongitudeColumn), Qt::DisplayRole).toString(),
                 QStringLiteral("62° 0.00' W"));
        // WP numbers count from 1, so the third row shows 3.
        QCOMPARE(m.data(m.index(2, WaypointTableModel::WPNumColumn), Qt::DisplayRole).toInt(), 3);
        QCOMPARE(m.data(m.index(0, WaypointTableModel::ClassColumn), Qt::DisplayRole).toString(), QStringLiteral("None"));
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("WP #"));
        // Opening alone neither starts an edit nor marks the list changed.
        QVERIFY(!ed->EditMode());
        QVERIFY(!ed->Changed());
        // The notes column stays hidden until SetNotesShown(true).
        QVERIFY(ed->Grid()->isColumnHidden(WaypointTableModel::NotesColumn));
        ed->SetNotesShown(true);
        QVERIFY(!ed->Grid()->isColumnHidden(WaypointTableModel::NotesColumn));
    }

    void editEnterAndCancel()
    {
        auto ed = Editor(Three());
        ed->FocusRow(1);
        ed->Edit();
        // "s5.25" on the latitude and "-179.5" on the longitude commit as -5.25 and -179.5, each
        // hemisphere turning back into a sign.
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "s5.25");
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LonDegrees), "-179.5");
        // Enter ends edit mode and marks the list changed.
        QVERIFY(ed->Enter());
        QVERIFY(!ed->EditMode());
        QVERIFY(ed->Changed());
        const WaypointRow& r = ed->Model().Row(1);
        QCOMPARE(r.lat, -5.25);
        QCOMPARE(r.lon, -179.5);
        QCOMPARE(r.time, 0.5);
        // Nothing reaches the passage before Save; the working copy follows Enter.
        QCOMPARE(Passage().Waypoints[1].Lat, 11.0);
        QCOMPARE(ed->WorkingCopy().Waypoints[1].Lat, -5.25);

        // Cancel leaves the row as it was.
        ed->Edit();
        // The typed 40 is dropped, and the field is refilled from the committed row, whose -5.25
        // shows as 5 whole degrees.
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "40");
        ed->CancelEdit();
        QVERIFY(!ed->EditMode());
        QCOMPARE(ed->Model().Row(1).lat, -5.25);
        QCOMPARE(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees)->text(), QStringLiteral("5°"));

        // 90° 30' passes each field but is no position: Enter refuses it.
        ed->Edit();
        // 90 degrees and 30 minutes are each valid alone, but together they make 90.5, so Enter
        // checks the whole position, shows the latitude message and keeps edit mode on.
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "90");
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatMinutes), "30");
        QVERIFY(!ed->Enter());
        QVERIFY(ed->EditMode());
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::Latitude));
    }

    // Return in an accepted field commits the row; in a rejected one it keeps the edit.
    void returnKeyCommits()
    {
        auto ed = Editor(Three());
        ed->FocusRow(1);
        ed->Edit();
        QLineEdit* deg = ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees);
        // Real key events are typed here, so the dialog's touched flag is set.
        deg->clear();
        QTest::keyClicks(deg, "95");
        QVERIFY(ed->Touched());
        // 95 is out of range, so Return shows the latitude message and the edit stays open.
        QTest::keyClick(deg, Qt::Key_Return);
        QVERIFY(ed->EditMode());
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::Latitude));
        deg->clear();
        // A valid "s7.5" then commits on Return, which ends edit mode and puts -7.5 in row 1.
        QTest::keyClicks(deg, "s7.5");
        QTest::keyClick(deg, Qt::Key_Return);
        QVERIFY(!ed->EditMode());
        QCOMPARE(ed->Model().Row(1).lat, -7.5);
    }

    // Rows added or removed before noon positions are switched on are not lost.
    void editsSurviveTheNoonSwitch()
    {
        auto ed = Editor(Three());
        // New appends a row in edit mode; given 14 it becomes the fourth row, and deleting the
        // first row then leaves 11, 12 and 14.
        ed->New();
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "14");
        QVERIFY(ed->Enter());
        ed->FocusRow(0);
        ed->Delete();
        // Switching noon positions on and off rebuilds the list, and the expected rows show it is
        // rebuilt with these edits rather than from the saved passage.
        ed->SetNoonPositionsEnabled(true);
        ed->SetNoonPositionsEnabled(false);
        QCOMPARE(ed->Model().rowCount(), 3);
        QCOMPARE(ed->Model().Row(0).lat, 11.0);
        QCOMPARE(ed->Model().Row(2).lat, 14.0);
    }

    void departureAndDelayClasses()
    {
        auto ed = Editor(Three());
        ed->Edit();
        // The class list's index is set to the DT_ value itself, so the list follows the DT_
        // numbering.
        ed->ClassList()->setCurrentIndex(tsr2::DT_Departure);
        // A departure row takes its date and time from the date and time editors.
        ed->DateField(Ed::WaypointPage)->setDate(QDate(2026, 6, 1));
        ed->TimeField(Ed::WaypointPage)->setTime(QTime(8, 0));
        QVERIFY(ed->Enter());
        const WaypointRow& r = ed->Model().Row(0);
        QCOMPARE(r.dateType, int(tsr2::DT_Departure));
        // The row's date text is ListDateText of its serial date, and that serial converts back to
        // 1 June 2026 at 08:00.
        QCOMPARE(r.dateString, QString::fromStdString(tsr2::ListDateText(r.date)));
        QCOMPARE(r.timeString, QStringLiteral("08:00:00"));
        QCOMPARE(tsr2::SerialToDateTime(r.date), QDateTime(QDate(2026, 6, 1), QTime(8, 0)));

        ed->FocusRow(1);
        ed->Edit();
        ed->ClassList()->setCurrentIndex(tsr2::DT_DelayTime);
        // "12.3 D" is read as days: the fraction gives 0.3 × 24 = 7.2 hours, shown as "12 d 7.2
        // h".
        ed->TypeInto(ed->DelayField(), "12.3 D");
        QVERIFY(ed->Enter());
        QCOMPARE(ed->Model().Row(1).timeString, QStringLiteral("12 d 7.2 h"));
        // SaveAndExit writes the working copy into the passage.
        ed->SaveAndExit();
        QCOMPARE(Passage().Waypoints[0].DateType, tsr2::DT_Departure);
        QCOMPARE(Passage().Waypoints[0].Time, 0.5);
        QCOMPARE(Passage().Waypoints[1].DateType, tsr2::DT_DelayTime);
        // The stored delay is in days; the tolerance 0.05/24 days is half the display's 0.1-hour
        // step, plus a tiny margin for floating point.
        QVERIFY(std::abs(Passage().Waypoints[1].Time - 12.3) < 0.05 / 24 + 1e-9);
    }

    void touchedRowQuestion()
    {
        // Each answer runs on a fresh editor and passage, so saving after one answer cannot affect
        // the other.
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            auto ed = Editor(Three());
            ed->Edit();
            // The value is typed but not entered, so row 0 is touched but not committed.
            ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "20");
            // Prompts are cleared so the one expected question is the only one recorded, and the
            // queued answer is there for it to consume.
            prompts_->Clear();
            prompts_->answers.push_back(answer);
            // Moving the focus while the row is touched asks SavePrevious once; either answer
            // moves to row 2 and leaves edit mode, but only Yes commits 20 into row 0 and marks
            // the list changed.
            ed->FocusRow(2);
            QCOMPARE(prompts_->shown.size(), std::size_t(1));
            QVERIFY(prompts_->shown[0].question);
            QCOMPARE(prompts_->shown[0].text, std::string(editmsg::SavePrevious));
            QCOMPARE(ed->CurrentRow(), 2);
            QVERIFY(!ed->EditMode());
            QCOMPARE(ed->Model().Row(0).lat, answer == Answer::Yes ? 20.0 : 10.0);
            QCOMPARE(ed->Changed(), answer == Answer::Yes);
        }
        // An untouched edit asks nothing.
        auto ed = Editor(Three());
        // Edit is started without typing, so the focus move below must ask nothing.
        ed->Edit();
        prompts_->Clear();
        ed->FocusRow(1);
        QVERIFY(prompts_->shown.empty());
    }

    void insertAndDelete()
    {
        auto ed = Editor(Three());
        ed->FocusRow(0);
        // Insert at row 0 puts a blank row (lat 0) at index 0 in edit mode, pushes "Start" down to
        // row 1 and renumbers the rows 1 to 4.
        ed->Insert();
        QCOMPARE(ed->Model().rowCount(), 4);
        QCOMPARE(ed->CurrentRow(), 0);
        QVERIFY(ed->EditMode());
        QCOMPARE(ed->Model().Row(0).lat, 0.0);
        for (int i = 0; i < 4; ++i) QCOMPARE(*ed->Model().Row(i).wpNum, i + 1);
        QCOMPARE(ed->Model().Row(1).notes, QStringLiteral("Start"));
        // Cancelling leaves the inserted blank row in place; the delete below takes four rows down
        // to three.
        ed->CancelEdit();

        ed->FocusRow(2);
        // After the insert, row 2 holds the 11° waypoint; deleting it keeps the focus at index 2,
        // now the 12° waypoint, and renumbers the rest.
        ed->Delete();
        QCOMPARE(ed->Model().rowCount(), 3);
        QCOMPARE(ed->CurrentRow(), 2);
        QCOMPARE(ed->Model().Row(2).lat, 12.0);
        for (int i = 0; i < 3; ++i) QCOMPARE(*ed->Model().Row(i).wpNum, i + 1);
        ed->FocusRow(2);
        ed->Delete();  // the last row: the new last row takes the focus
        QCOMPARE(ed->CurrentRow(), 1);
        // Focus is now on the last row, index 1, so this delete leaves a single row.
        ed->Delete();
        QCOMPARE(ed->Model().rowCount(), 1);
        prompts_->Clear();
        // The only remaining row cannot be deleted: the count stays at 1 and CannotDeleteOnly is
        // shown.
        ed->Delete();
        QCOMPARE(ed->Model().rowCount(), 1);
        QCOMPARE(prompts_->shown.back().text, std::string(editmsg::CannotDeleteOnly));

        // New appends after the current last row, focuses it in edit mode and numbers it 2.
        ed->New();
        QCOMPARE(ed->Model().rowCount(), 2);
        QCOMPARE(ed->CurrentRow(), 1);
        QVERIFY(ed->EditMode());
        QCOMPARE(*ed->Model().Row(1).wpNum, 2);
    }

    void noonPositionsOnAndOff()
    {
        // Three records along 10° N at 20° W, 30° W and 40° W, the middle one an actual noon
        // position.
        std::vector<tsr2::PassagePoint> recs = {Wp(10, -20), Wp(10, -30, tsr2::DT_ActualNoon), Wp(10, -40)};
        // The departure at 1 June 08:00 gives the simulation its start, and the actual noon is
        // dated 3.5 days later.
        recs[0].DateType = tsr2::DT_Departure;
        recs[0].Date = tsr2::DateTimeToSerial(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
        recs[1].Date = recs[0].Date + 3.5;
        auto ed = Editor(recs);
        // Off: waypoints only.
        QCOMPARE(ed->Model().rowCount(), 2);
        // Turning noon positions on inserts the simulated predicted noon rows; with the steady
        // easterly the passage can be sailed, so more than the three records appear.
        ed->SetNoonPositionsEnabled(true);
        const int rows = ed->Model().rowCount();
        QVERIFY2(rows > 3, qPrintable(QString::number(rows)));
        int predicted = 0, actual = 0;
        double lastDate = 0;
        // Predicted rows carry no WP number, a time of 0, a date text, and a date after the
        // previous noon row; the actual noon row shows WP number -1 in the model.
        for (int i = 0; i < rows; ++i) {
            const WaypointRow& r = ed->Model().Row(i);
            if (r.dateType == tsr2::DT_PredictedNoon) {
                ++predicted;
                QVERIFY(!r.wpNum);
                QVERIFY(r.date > lastDate);
                QCOMPARE(r.time, 0.0);
                QVERIFY(!r.dateString.isEmpty());
            }
            if (r.dateType == tsr2::DT_ActualNoon) {
                ++actual;
                QCOMPARE(*r.wpNum, -1);
            }
            // Only noon rows update lastDate, so predicted noons are checked for order against all
            // noon rows, not against waypoints.
            if (r.IsNoon()) lastDate = r.date;
        }
        QVERIFY(predicted > 0);
        QCOMPARE(actual, 1);
        QVERIFY(ed->Model().Row(0).dateType == tsr2::DT_Departure);
        // The last row is the final waypoint at 40° W, since predicted noons are listed before the
        // waypoint they precede.
        QCOMPARE(ed->Model().Row(rows - 1).lon, -40.0);  // predicted ones sit before their waypoint
        // Saving stores none of the predicted ones; the actual one keeps -99.
        ed->SaveAndExit();
        QCOMPARE(Passage().Waypoints.size(), std::size_t(3));
        QCOMPARE(Passage().Waypoints[1].WPNum, tsr2::NoonWPNum);
        QCOMPARE(Passage().Waypoints[1].DateType, tsr2::DT_ActualNoon);

        // Off again: the list drops every noon row, but the passage's actual noon
        // position is not lost by an edit made meanwhile.
        auto again = Editor(Passage().Waypoints);
        // The on/off switch drops the actual noon from the list, leaving two waypoints; editing
        // the second to 41° W and saving must still keep the hidden actual noon at index 1 and
        // write -41 into index 2.
        again->SetNoonPositionsEnabled(true);
        again->SetNoonPositionsEnabled(false);
        QCOMPARE(again->Model().rowCount(), 2);
        again->FocusRow(1);
        again->Edit();
        again->TypeInto(again->CoordinateField(Ed::WaypointPage, Ed::LonDegrees), "-41");
        QVERIFY(again->Enter());
        again->SaveAndExit();
        QCOMPARE(Passage().Waypoints.size(), std::size_t(3));
        QCOMPARE(Passage().Waypoints[1].DateType, tsr2::DT_ActualNoon);
        QCOMPARE(Passage().Waypoints[2].Lon, -41.0);
    }

    void saveRebuildsAndResimulates()
    {
        auto ed = Editor(Three());
        bool savedHook = false;
        ed->saved = [&]() { savedHook = true; };
        ed->FocusRow(2);
        ed->Edit();
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "13");
        QVERIFY(ed->Enter());
        // Enter changes only the working copy, so no workspace event is published before Save.
        QVERIFY(events_.empty());  // nothing announced before Save
        ed->SaveAndExit();
        QVERIFY(savedHook);
        // Editor marked the passage saved, so Saved being false now shows that Save changed it.
        QVERIFY(!Passage().Saved);
        QCOMPARE(Passage().Waypoints[2].Lat, 13.0);
        QCOMPARE(Passage().Waypoints[0].Notes, std::string("Start"));
        bool rebuilt = false;
        // At least one RecordsChanged event must both mark the results stale and ask for the
        // report to be refreshed.
        for (const auto& e : events_)
            if (e.change == tsr2::PassageChange::RecordsChanged && e.resultsStale && e.refreshReport) rebuilt = true;
        QVERIFY(rebuilt);
        // SaveAndExit ends the dialog as accepted.
        QCOMPARE(ed->result(), int(QDialog::Accepted));
    }

    void closeQuestion_data()
    {
        // Answer is stored as an int in the data table and cast back in the test.
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(Answer::Cancel);
        QTest::newRow("no") << int(Answer::No);
        QTest::newRow("yes") << int(Answer::Yes);
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        auto ed = Editor(Three());
        // Shown first, so close() goes through the close event and its question.
        ed->show();
        ed->Edit();
        ed->TypeInto(ed->CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "1");
        QVERIFY(ed->Enter());
        prompts_->Clear();
        prompts_->answers.push_back(Answer(answer));
        // Closing with committed changes asks SaveOnClose once: Cancel keeps the dialog open, No
        // closes without saving, and Yes saves the 1 into row 0.
        ed->close();
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].text, std::string(editmsg::SaveOnClose));
        QCOMPARE(ed->isVisible(), answer == int(Answer::Cancel));
        QCOMPARE(Passage().Waypoints[0].Lat, answer == int(Answer::Yes) ? 1.0 : 10.0);
        // The settings are written when it closes.
        QCOMPARE(tsr2::SettingExists("EditWPTop"), answer != int(Answer::Cancel));
        // After Cancel the dialog is still open; CancelAndExit closes it without saving, so the
        // passage value checked below is unchanged.
        if (answer == int(Answer::Cancel)) ed->CancelAndExit();
        QCOMPARE(Passage().Waypoints[0].Lat, answer == int(Answer::Yes) ? 1.0 : 10.0);
    }

    // Every row of the grid has one height, whatever its texts, as it opens and after
    // the notes are shown or the columns get narrower.
    void rowsHaveOneHeight()
    {
        // Four rows of very different text widths, one with a two-line note, so that heights
        // following the content would show up.
        auto ed = Editor({Wp(0, 0), Wp(-45.5, -179.75, tsr2::DT_DelayTime, "Wait for the front\nto pass"),
                          Wp(89.5, 100.5), Wp(1, 1, tsr2::DT_None, "Fuel")});
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        auto* grid = ed->findChild<QTableView*>(QStringLiteral("Grid1"));
        QVERIFY(grid);
        auto heights = [&] {
            QList<int> h;
            for (int r = 0; r < grid->model()->rowCount(); ++r) h << grid->rowHeight(r);
            return h;
        };
        // The height of one text line in the grid's font is the unit the row heights are checked
        // against.
        const int line = grid->fontMetrics().height();
        const QList<int> opened = heights();
        QCOMPARE(opened.size(), 4);
        for (int h : opened) {
            QCOMPARE(h, opened.front());
            QVERIFY(h >= line);
            // On opening, all heights are equal and fit one line: at least one line high and less
            // than two.
            QVERIFY2(h < 2 * line, "one line of text per row");
        }

        QCheckBox* notes = nullptr;
        // Several checkboxes may carry this text, so only a visible one is taken.
        for (QCheckBox* c : ed->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("Show Notes in Grid") && c->isVisible()) notes = c;
        QVERIFY(notes);
        const QPoint box(6, notes->height() / 2);  // on the box itself
        QTest::mouseClick(notes, Qt::LeftButton, {}, box);
        QVERIFY(notes->isChecked());
        // With notes shown, all rows share one height of at least two lines.
        const QList<int> withNotes = heights();
        for (int h : withNotes) {
            QCOMPARE(h, withNotes.front());
            QVERIFY2(h >= 2 * line, "room for two lines of notes");
        }
        QTest::mouseClick(notes, Qt::LeftButton, {}, box);
        QVERIFY(!notes->isChecked());
        // Notes are hidden again and the dialog narrowed to 420 pixels; once events are processed,
        // every row must return to the opening height rather than wrap taller.
        ed->resize(420, ed->height());
        QCoreApplication::processEvents();
        for (int h : heights()) QCOMPARE(h, opened.front());
    }

    void unchangedCloseAsksNothing()
    {
        // Nothing is entered, so nothing changed: close asks no question and hides the dialog.
        auto ed = Editor(Three());
        ed->show();
        ed->close();
        QVERIFY(prompts_->shown.empty());
        QVERIFY(!ed->isVisible());
    }

    void exportPage()
    {
        auto ed = Editor({Wp(12.345678, -61.5, tsr2::DT_None, "Anchorage"), Wp(12, -61), Wp(13, -62)}, 0);
        tsr2::WaypointExportOptions o;
        // Comma format, with the WP number and the notes columns switched on.
        o.format = tsr2::WaypointExportFormat::Comma;
        o.waypointNumber = o.notes = true;
        ed->SetExportOptions(o);
        const QString txt = dir_->filePath("out.txt");
        // The queued path answers the save dialog that the next Export shows.
        prompts_->saveResults.push_back(txt.toStdString());
        QVERIFY(ed->Export());
        // The scripted prompts record the save dialog's title and filter.
        QCOMPARE(prompts_->dialogs.back().title, std::string("Save Exported Waypoints As..."));
        QCOMPARE(prompts_->dialogs.back().filter, std::string("Text Files (*.txt)|*.txt"));
        QFile f(txt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each line holds WP number, latitude, longitude and notes; 12.345678 is written as 12.35,
        // whole values have no decimals, and empty notes leave a trailing comma.
        QCOMPARE(f.readAll(), QByteArray("1,12.35,-61.5,Anchorage\n2,12,-61,\n3,13,-62,\n"));
        // The chosen file's directory, with a trailing slash, is stored as LastDirectory.
        QCOMPARE(QString::fromStdString(tsr2::ReadString("LastDirectory", "")), dir_->path() + "/");

        QString opened;
        bool canOpen = true;
        // openWorkbook is replaced to record the path it gets and to return canOpen.
        ed->openWorkbook = [&](const QString& p) {
            opened = p;
            return canOpen;
        };
        o.format = tsr2::WaypointExportFormat::Spreadsheet;
        ed->SetExportOptions(o);
        const QString xlsx = dir_->filePath("out.xlsx");
        prompts_->saveResults.push_back(xlsx.toStdString());
        // Spreadsheet export writes the .xlsx and passes its path to openWorkbook; on success no
        // prompt is shown.
        QVERIFY(ed->Export());
        QVERIFY(QFile::exists(xlsx));
        QCOMPARE(opened, xlsx);
        QVERIFY(prompts_->shown.empty());
        // No application to open it: the user is told where the file is, as the reports do.
        canOpen = false;
        prompts_->saveResults.push_back(xlsx.toStdString());
        // With openWorkbook returning false, one warning is shown that names the saved path.
        QVERIFY(ed->Export());
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, ScriptedPrompts::Kind::Warning);
        QCOMPARE(QString::fromStdString(prompts_->shown[0].text),
                 QStringLiteral("Unable to start a spreadsheet application.  The workbook was saved to \"%1\".").arg(xlsx));
        prompts_->Clear();
        // Cancelled dialog: nothing written.
        QVERIFY(!ed->Export());
        // The options are kept for next time.
        ed->CancelAndExit();
        QCOMPARE(tsr2::ReadInteger("ExportFormat", -1), 0);
        QVERIFY(tsr2::ReadBool("ExportNotes", false));
    }

    // The export's save dialog belongs to the editor, so that it comes up above it; the
    // editor, modal over the main window, does not stay above every other window.
    void exportDialogBelongsToTheEditor()
    {
        // Built directly rather than through Editor, so it can use real widget prompts and have a
        // main widget as its parent.
        tsr2::PassageData& p = ws_->NewPassage();
        tsr2::SetDefaultVesselProfile(p.Profile);
        ws_->ReplaceRecords(p, Three());
        QWidget main;
        // The real prompts are given main; the check below expects the export's file dialog to
        // have the editor, not main, as its parent.
        WidgetPrompts real(&main);
        Ed ed(*ws_, real, &main);
        ed.openWorkbook = [](const QString&) { return true; };
        ed.Open(0);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        // The editor must not carry the stays-on-top flag.
        QVERIFY(!(ed.windowFlags() & Qt::WindowStaysOnTopHint));
        auto* tabs = ed.findChild<QTabWidget*>();
        QVERIFY(tabs);
        // Switching to the Export tab by its text makes the export button visible and clickable.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Export")) tabs->setCurrentIndex(i);
        auto* button = ed.findChild<QPushButton*>(QStringLiteral("btnExport"));
        QVERIFY(button && button->isVisible());
        QWidget* dialogParent = nullptr;
        bool dialogShown = false;
        QTimer poll;
        // The file dialog runs its own modal loop inside the click; this timer, firing every 20 ms
        // in that loop, finds the active QFileDialog, records its parent and visibility, and
        // rejects it so the click returns.
        connect(&poll, &QTimer::timeout, this, [&]() {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialogParent = d->parentWidget();
                dialogShown = d->isVisible();
                d->reject();
            }
        });
        poll.start(20);
        QTest::mouseClick(button, Qt::LeftButton);
        poll.stop();
        QVERIFY(dialogShown);
        QCOMPARE(dialogParent, static_cast<QWidget*>(&ed));
        // CancelAndExit closes the editor without saving.
        ed.CancelAndExit();
    }

    // ------------------------------------------------------------ table import dialog

    void tableImportDialog()
    {
        TableImportDialog d(*ws_, *prompts_);
        // With an empty grid, the Import button is disabled.
        QVERIFY(!d.ImportButton()->isEnabled());
        // Tab-separated cells with CRLF line ends fill two rows of two columns, so the last cell
        // lands at row 1, column 1.
        d.Paste("10.5\t-61.25\r\n12\t-62\r\n");
        QVERIFY(d.ImportButton()->isEnabled());
        QCOMPARE(d.Grid()->item(1, 1)->text(), QStringLiteral("-62"));
        // Import builds the workspace's first passage and numbers its points from 1; it also
        // stores ImportDegrees as true.
        QVERIFY(d.Import());
        QCOMPARE(ws_->PassageCount(), 1);
        QCOMPARE(Passage().Waypoints.size(), std::size_t(2));
        QCOMPARE(Passage().Waypoints[1].Lon, -62.0);
        QCOMPARE(Passage().Waypoints[1].WPNum, 2);
        QVERIFY(tsr2::ReadBool("ImportDegrees", false));
    }

    void tableImportDialogRefusesBadCells()
    {
        TableImportDialog d(*ws_, *prompts_);
        // This layout gives four columns, the second headed "Lat Mins".
        d.SetLayout({false, false});
        QCOMPARE(d.Grid()->columnCount(), 4);
        QCOMPARE(d.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Lat Mins"));
        // The 61 minutes in the second row is out of range, so Import refuses: no passage is made,
        // Import is disabled, the error begins with TableImportErrorMessage and names row 2 and
        // "Lat Mins", and the grid's current row moves to index 1.
        d.Paste("-33\t30\t151\t15\n-34\t61\t152\t0\n");
        QVERIFY(!d.Import());
        QCOMPARE(ws_->PassageCount(), 0);
        QVERIFY(!d.ImportButton()->isEnabled());
        const std::string& text = prompts_->shown.back().text;
        QVERIFY(prompts_->shown.back().kind == ScriptedPrompts::Kind::Error);
        QVERIFY(text.find(tsr2::TableImportErrorMessage) == 0);
        QVERIFY2(text.find("Row 2, column \"Lat Mins\"") != std::string::npos, text.c_str());
        QCOMPARE(d.Grid()->currentRow(), 1);
        // Adding the date column keeps the texts, moved one column on.
        d.SetLayout({false, true});
        QCOMPARE(d.Grid()->item(0, 1)->text(), QStringLiteral("-33"));
        // Delete removes selected rows while more than two remain.
        const int before = d.Grid()->rowCount();
        d.Grid()->setCurrentCell(0, 0);
        // Deleting the selected first row leaves the -34 row on top.
        d.DeleteSelectedRows();
        QCOMPARE(d.Grid()->rowCount(), before - 1);
        QCOMPARE(d.Grid()->item(0, 1)->text(), QStringLiteral("-34"));
    }

    // ------------------------------------------------------------ the main window

    void mainWindowCommands()
    {
        // Written into the temporary settings file before the window is built, so StartUp reads
        // it.
        tsr2::WriteString("AppDataPath", dir_->filePath("data/").toStdString());  // not a first run
        MainWindow::Options o;
        o.prompts = prompts_.get();
        // The window's messages and file dialogs go to the scripted prompts.
        MainWindow w(o);
        w.StartUp();
        QVERIFY(w.Command("miWaypointList")->isEnabled());
        QVERIFY(w.Command("miImportTable")->isEnabled());
        QVERIFY(w.Command("miImportGPX")->isEnabled());
        // No passage: the editor does not open.
        bool ran = false;
        // runDialog replaces running the editor, so the test drives it inline; with no passage the
        // hook is not called.
        w.Waypoints().runDialog = [&](WaypointEditorDialog&) { ran = true; };
        w.Command("miWaypointList")->trigger();
        QVERIFY(!ran);
        w.Workspace().NewPassage();
        w.Workspace().AddWaypoint(1, 1);
        w.Workspace().AddWaypoint(2, 2);
        // With a passage of two waypoints, the hook sees the editor open with two rows, moves row
        // 1 to 3° and saves; afterwards the window reports the editor closed and the workspace
        // holds the new latitude.
        w.Waypoints().runDialog = [&](WaypointEditorDialog& d) {
            ran = true;
            QVERIFY(w.Waypoints().EditorOpen());
            QCOMPARE(d.Model().rowCount(), 2);
            d.FocusRow(1);
            d.Edit();
            d.TypeInto(d.CoordinateField(Ed::WaypointPage, Ed::LatDegrees), "3");
            QVERIFY(d.Enter());
            d.SaveAndExit();
        };
        w.Command("miWaypointList")->trigger();
        QVERIFY(ran);
        QVERIFY(!w.Waypoints().EditorOpen());
        QCOMPARE(w.Workspace().Active()->Waypoints[1].Lat, 3.0);

        // Table import through the window's command.
        w.Exchange().runDialog = [](QDialog& d) {
            auto& t = static_cast<TableImportDialog&>(d);
            t.Paste("1\t2\n3\t4\n5\t6\n");
            t.Import();
        };
        const int before = w.Workspace().PassageCount();
        w.Command("miImportTable")->trigger();
        QCOMPARE(w.Workspace().PassageCount(), before + 1);
        QCOMPARE(w.Workspace().Active()->Waypoints.size(), std::size_t(3));

        // GPX import: the file dialog, the route choice, a new passage.
        const QString gpx = dir_->filePath("two.gpx");
        QFile f(gpx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two routes: an unnamed one with one point, and one named B with two points.
        f.write("<gpx><rte><rtept lat=\"1\" lon=\"1\"/></rte><rte><name>B</name><rtept lat=\"2\" lon=\"2\"/>"
                "<rtept lat=\"3\" lon=\"3\"/></rte></gpx>");
        f.close();
        QStringList offered;
        // chooseRoute receives the offered route names and returns index 1, the second route, so
        // the new passage has two points.
        w.Exchange().chooseRoute = [&](const QStringList& c) -> std::optional<int> {
            offered = c;
            return 1;
        };
        // The queued open result answers the GPX file dialog.
        prompts_->openResults.push_back({gpx.toStdString()});
        w.Command("miImportGPX")->trigger();
        QCOMPARE(offered.size(), 2);
        QCOMPARE(w.Workspace().PassageCount(), before + 2);
        QCOMPARE(w.Workspace().Active()->Waypoints.size(), std::size_t(2));
        // A damaged file: an error naming it, no passage.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not xml");
        f.close();
        prompts_->Clear();
        prompts_->openResults.push_back({gpx.toStdString()});
        // The import shows an error naming the path and adds no passage.
        w.Command("miImportGPX")->trigger();
        QCOMPARE(w.Workspace().PassageCount(), before + 2);
        QVERIFY(prompts_->shown.back().kind == ScriptedPrompts::Kind::Error);
        QVERIFY(prompts_->shown.back().text.find(gpx.toStdString()) != std::string::npos);
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, calling init
// before it and cleanup after it.
QTEST_MAIN(WaypointEditorTest)
#include "test_waypoint_editor.moc"
