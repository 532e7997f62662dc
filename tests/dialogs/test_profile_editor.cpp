// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The vessel profile editor's flows with scripted answers: showing, the number boxes
// and their bounds, New / Open / Save / Save As, the closing question, the saved
// mark, "Set as Default", dragging a point, the layouts and polar import.
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "dialogs/SpeedGraph.h"
#include "dialogs/VesselProfileDialog.h"
#include "dialogs/VesselProfileFiles.h"
#include "navigation/Units.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace tsr2::app;
using tsr2::Answer;

namespace {

// Shortens the many conversions from std::string to QString in the comparisons below.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The user types into a box.
void Type(QLineEdit* box, const QString& text)
{
    // setText alone does not emit textEdited, so the signal is emitted to make the dialog treat
    // the change as typed by the user.
    box->setText(text);
    emit box->textEdited(text);
}

// Moves carry no changing button, while presses and releases carry the left one. `buttons` is the
// set held down during the event, and the global position is mapped from the widget's own.
void SendMouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// The temporary folder and its settings file last for the whole run, while init builds a new
// workspace with one saved passage for each test.
class ProfileEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<tsr2::PassageWorkspace> ws_;
    ScriptedPrompts prompts_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

    template <typename T>
    static T* Find(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

    // Dereferences the active passage; every test starts with one made in init.
    tsr2::PassageData& Active() { return *ws_->Active(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The settings file is set once for all tests. LastDirectory gets a trailing slash, and
        // the save dialog is expected to offer that same string as its initial folder.
        tsr2::SetSettingsFile(Path("TSR.ini").toStdString());
        tsr2::WriteString("LastDirectory", dir_.path().toStdString() + "/");
    }

    void cleanupTestCase() { tsr2::SetSettingsFile(""); }

    void init()
    {
        // Reloading the global settings at each start drops any in-memory change left by the test
        // before.
        tsr2::LoadSettings();
        ws_ = std::make_unique<tsr2::PassageWorkspace>(&prompts_);
        ws_->SetProgramFolder(Path("program/").toStdString());
        ws_->SetDefaultProfileSource([]() { return std::optional<std::string>(""); });
        ws_->NewPassage();
        // The new passage is marked saved, so tests can tell when Open or New clears that mark.
        ws_->SetSaved(Active(), true);
        // Clear is followed by explicit clears of the answer, save and open queues, so no scripted
        // reply carries over.
        prompts_.Clear();
        prompts_.answers.clear();
        prompts_.saveResults.clear();
        prompts_.openResults.clear();
    }

    void showFillsEveryControl()
    {
        // The surrounding spaces should be trimmed in the name box.
        Active().Profile.VesselName = "  Tern  ";
        Active().Profile.CruisingSpeed = 0;
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Vessel Profile - "));
        QCOMPARE(Find<QLineEdit>(dlg, "edShipName")->text(), QStringLiteral("Tern"));
        // The default waterline length is 50 feet, shown with two decimals while the units are
        // feet.
        QCOMPARE(Find<QLineEdit>(dlg, "edLength")->text(), QStringLiteral("50.00"));
        QCOMPARE(Find<QLineEdit>(dlg, "edUserAdjust")->text(), QStringLiteral("100"));
        QCOMPARE(Find<QLineEdit>(dlg, "edConstantSpeed")->text(), QStringLiteral("1.00"));  // 0 becomes 1
        QVERIFY(Find<QRadioButton>(dlg, "rbSail")->isChecked());
        QVERIFY(Find<QRadioButton>(dlg, "rbLight")->isChecked());
        QVERIFY(Find<QRadioButton>(dlg, "rbMediumPower")->isChecked());
        QCOMPARE(Find<QLabel>(dlg, "lblLength")->text(), QStringLiteral("Feet:"));
        QVERIFY(dlg.IsSaved());
        // Column 1 is the first point of sail and is selected when the profile is shown.
        QCOMPARE(dlg.SelectedColumn(), 1);
    }

    void numberBoxBounds_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Rows where a box's text is refused give the single error message expected.
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("cruising 0.1") << "edConstantSpeed" << "0.1" << "";
        // The lower bound for cruising speed is 0.1, so 0.09 is refused.
        QTest::newRow("cruising 0.09") << "edConstantSpeed" << "0.09" << profilemsg::CruisingSpeedBound;
        QTest::newRow("fuel 0") << "edFuel" << "0" << "";
        QTest::newRow("fuel -1") << "edFuel" << "-1" << profilemsg::FuelBound;
        QTest::newRow("fuel text") << "edFuel" << "lots" << profilemsg::FuelBound;
        QTest::newRow("length 5") << "edLength" << "5" << "";
        QTest::newRow("length 4.99") << "edLength" << "4.99" << profilemsg::LengthBound;
        QTest::newRow("percent 0") << "edUserAdjust" << "0" << "";
        // The percentage must be a whole number: 0 passes, 12.5 does not, and 40000 is out of
        // range.
        QTest::newRow("percent 12.5") << "edUserAdjust" << "12.5" << profilemsg::PercentBound;
        QTest::newRow("percent overflow") << "edUserAdjust" << "40000" << profilemsg::PercentBound;
        QTest::newRow("minimum 0") << "edMinSpeed" << "0" << "";
        QTest::newRow("minimum -0.5") << "edMinSpeed" << "-0.5" << profilemsg::MinimumSpeedBound;
        // Above the editor's own bounds, the limits every reader keeps, in the shared wording.
        QTest::newRow("fuel 1e7") << "edFuel" << "1e7"
                                  << "Fuel rate must be between 0 and 1000000 per hour (got 10000000).";
        QTest::newRow("length 2001") << "edLength" << "2001"
                                     << "Waterline length must be between 0 and 2000 feet (got 2001).";
        QTest::newRow("cruising 1001") << "edConstantSpeed" << "1001"
                                       << "Cruising speed must be between 0 and 1000 knots (got 1001).";
        QTest::newRow("minimum 5000") << "edMinSpeed" << "5000"
                                      << "Minimum speed must be between 0 and 1000 knots (got 5000).";
    }

    void numberBoxBounds()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        auto* edit = dlg.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        // Working is the editor's unsaved copy of the profile. The snapshot shows whether leaving
        // the box changed it.
        const tsr2::VesselProfile before = dlg.Working();
        Type(edit, text);
        // Typing alone marks the editor unsaved, before the box is left.
        QVERIFY(!dlg.IsSaved());
        // LeaveBox checks the box's text. It returns true only when no error is shown, and only
        // then does the value enter Working.
        const bool accepted = dlg.LeaveBox(edit);
        QCOMPARE(accepted, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(prompts_.shown.empty());
            QVERIFY(!(dlg.Working() == before));
        } else {
            QCOMPARE(prompts_.Texts(), QStringList{message});
            QCOMPARE(prompts_.shown.front().kind, ScriptedPrompts::Kind::Error);
            QVERIFY(dlg.Working() == before);
        }
    }

    void lengthInMetres()
    {
        // Wave height unit 1 switches the length to metres: 50 ft × 0.3048 = 15.24. Speed unit 1
        // is metres per second: 10 knots × 0.5144 = 5.14.
        tsr2::Settings.Units.WaveHeightUnits = 1;
        tsr2::Settings.Units.SpeedUnits = 1;
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        QCOMPARE(Find<QLabel>(dlg, "lblLength")->text(), QStringLiteral("Meters:"));
        QCOMPARE(Find<QLineEdit>(dlg, "edLength")->text(), QStringLiteral("15.24"));
        QCOMPARE(Find<QLineEdit>(dlg, "edConstantSpeed")->text(), QStringLiteral("5.14"));
        // The bound of 5 applies to metres: 5 m is 16.4 ft.
        auto* length = Find<QLineEdit>(dlg, "edLength");
        // The lower bound is checked in the shown unit, so 5 m passes even though it is over 5 ft.
        Type(length, "5");
        QVERIFY(dlg.LeaveBox(length));
        QVERIFY(std::abs(dlg.Working().WaterlineLength - tsr2::MetresToFeet(5)) < 1e-4);
        // A value passing through unchanged keeps its exact knots.
        QVERIFY(dlg.SaveTo(Path("metric.vp").toStdString()));
        // The box showed 5.14 m/s, which converts back to about 9.99 knots. Since the box was not
        // edited, the passage keeps exactly 10.
        QCOMPARE(Active().Profile.CruisingSpeed, 10.0f);
        // Units are global settings, so they go back to their defaults for the later tests.
        tsr2::Settings.Units = {};
    }

    void closingQuestion()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        // An unchanged profile closes without a question, and CloseQuery returns true.
        QVERIFY(dlg.CloseQuery());  // nothing changed: no question
        QVERIFY(prompts_.shown.empty());

        Type(Find<QLineEdit>(dlg, "edShipName"), "Petrel");
        QVERIFY(dlg.LeaveBox(Find<QLineEdit>(dlg, "edShipName")));
        QVERIFY(!dlg.IsSaved());
        prompts_.answers = {Answer::Cancel};
        // Cancel keeps the editor open and still unsaved.
        QVERIFY(!dlg.CloseQuery());
        QCOMPARE(prompts_.Texts(), QStringList{profilemsg::SaveChangesQuestion});
        QVERIFY(!dlg.IsSaved());

        // No: the passage keeps its profile.
        prompts_.answers = {Answer::No};
        // No closes the editor and drops the edit, so the passage keeps "NoName".
        QVERIFY(dlg.CloseQuery());
        QCOMPARE(Q(Active().Profile.VesselName), QStringLiteral("NoName"));

        // Yes with the save dialog cancelled: the passage has the profile, no file is written.
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edShipName"), "Petrel");
        prompts_.Clear();
        prompts_.answers = {Answer::Yes};
        QVERIFY(dlg.CloseQuery());
        QCOMPARE(Q(Active().Profile.VesselName), QStringLiteral("Petrel"));
        // With no save path queued, the save dialog is cancelled. It proposed "Petrel.VP" from the
        // vessel name.
        QCOMPARE(prompts_.dialogs.size(), size_t(1));
        QCOMPARE(Q(prompts_.dialogs[0].fileName), QStringLiteral("Petrel.VP"));
        QVERIFY(Active().Profile.FileName.empty());

        // Yes with a file: written, and saving the profile leaves the passage's own mark alone.
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edFuel"), "2.5");
        prompts_.Clear();
        prompts_.answers = {Answer::Yes};
        prompts_.saveResults = {Path("petrel.vp").toStdString()};
        // Saving the profile should not touch the passage's own saved mark, so the mark is taken
        // before closing.
        const bool passageSaved = Active().Saved;
        QVERIFY(dlg.CloseQuery());
        QVERIFY(QFile::exists(Path("petrel.vp")));
        QCOMPARE(Active().Profile.FuelRate, 2.5f);
        QCOMPARE(Active().Saved, passageSaved);
    }

    void escapeAsksBeforeClosing()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.show();
        // processEvents lets the window actually show before keys are sent to it.
        QApplication::processEvents();
        Type(Find<QLineEdit>(dlg, "edFuel"), "4");
        prompts_.answers = {Answer::Cancel};
        // Escape goes through the same closing question. Cancel keeps the window open; No closes
        // it and leaves the fuel rate at its default of 1.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QCOMPARE(prompts_.Texts(), QStringList{profilemsg::SaveChangesQuestion});
        prompts_.answers = {Answer::No};
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Active().Profile.FuelRate, 1.0f);
    }

    void nameTypedWithoutClickCountsAsChange()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        // The name box is never left, yet the typed name must still count as a change.
        Type(Find<QLineEdit>(dlg, "edShipName"), "Fulmar");
        QVERIFY(!dlg.IsSaved());
        prompts_.answers = {Answer::Cancel};
        QVERIFY(!dlg.CloseQuery());
    }

    void saveAsProposesTheVesselName()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edShipName"), QString::fromUtf8("Ran\u00e7a A/B"));
        // No save path is queued, so SaveAs is cancelled. The proposed name turns "/" into "-",
        // keeps the accented letter and adds ".VP".
        QVERIFY(!dlg.SaveAs());
        QCOMPARE(QString::fromStdString(prompts_.dialogs.back().fileName), QString::fromUtf8("Ran\u00e7a A-B.VP"));
    }

    void saveAsChecksTheExtension()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        prompts_.saveResults = {Path("boat.txt").toStdString()};
        // A name without ".vp" is refused with MustSaveAsVP, and no file is created.
        QVERIFY(!dlg.SaveAs());
        QCOMPARE(prompts_.Texts(), QStringList{profilemsg::MustSaveAsVP});
        QVERIFY(!QFile::exists(Path("boat.txt")));
        const auto& req = prompts_.dialogs.back();
        QCOMPARE(Q(req.title), QStringLiteral("Save Vessel Profile"));
        // The filter is given as description, then "|", then pattern.
        QCOMPARE(Q(req.filter), QStringLiteral("Vessel Profiles (*.vp)|*.vp"));
        QVERIFY(req.overwritePrompt);

        prompts_.Clear();
        prompts_.saveResults = {Path("lower.vp").toStdString()};
        // A lowercase ".vp" is accepted; the title then shows only the file name, and the passage
        // takes the full path.
        QVERIFY(dlg.SaveAs());
        QVERIFY(prompts_.shown.empty());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Vessel Profile - lower.vp"));
        QCOMPARE(Q(Active().Profile.FileName), Path("lower.vp"));
        QVERIFY(dlg.IsSaved());
        // Save goes to the same file without asking.
        Type(Find<QLineEdit>(dlg, "edFuel"), "3");
        QVERIFY(!dlg.IsSaved());
        prompts_.Clear();
        // With a file name already set, Save writes to it without opening a dialog.
        QVERIFY(dlg.Save());
        QVERIFY(prompts_.dialogs.empty());
        tsr2::VesselProfile back;
        std::string error;
        // The file is decoded directly, so the check does not rely on the editor.
        QCOMPARE(tsr2::DecodeVesselProfile(ReadBytes(Path("lower.vp")), back, error), tsr2::ProfileDecode::Ok);
        QCOMPARE(back.FuelRate, 3.0f);
    }

    void programProfileIsNeverOverwritten()
    {
        // A new passage takes the program's NoName.VP; Save asks for a file of the user's.
        const std::string program = tsr2::ProgramPath("NoName.VP");
        // The program's profile bytes are recorded so the test can show Save left them untouched.
        const std::string before = ReadBytes(Q(program));
        Active().Profile.FileName = program;
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edShipName"), "Mine");
        prompts_.saveResults = {Path("mine.vp").toStdString()};
        // Because the profile's file is the program's own, Save asks for a new name and offers
        // LastDirectory as the folder.
        QVERIFY(dlg.Save());
        QCOMPARE(prompts_.dialogs.size(), size_t(1));
        QCOMPARE(Q(prompts_.dialogs[0].fileName), QStringLiteral("Mine.VP"));
        QCOMPARE(Q(prompts_.dialogs[0].initialDir), dir_.path() + "/");
        QCOMPARE(ReadBytes(Q(program)), before);
        QCOMPARE(Q(Active().Profile.FileName), Path("mine.vp"));
    }

    void setAsDefault()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        auto* one = Find<QCheckBox>(dlg, "cbCheckSave1");
        auto* two = Find<QCheckBox>(dlg, "cbCheckSave2");
        QVERIFY(!one->isChecked());
        // The two "Set as Default" boxes mirror each other.
        one->click();
        QVERIFY(two->isChecked());
        two->click();
        QVERIFY(!one->isChecked());
        // After this click both boxes are checked, so SaveAs stores the path under "Default
        // Profile" and then clears both boxes.
        two->click();
        prompts_.saveResults = {Path("default.vp").toStdString()};
        QVERIFY(dlg.SaveAs());
        QVERIFY(!one->isChecked() && !two->isChecked());
        QCOMPARE(Q(tsr2::ReadString("Default Profile", "")), Path("default.vp"));
    }

    void sharedProfileReachesEveryPassage()
    {
        // No save path is queued, so this first call is cancelled and returns false.
        QVERIFY(!SaveProfileAsWithoutEditor(*ws_, prompts_, Active()));  // cancelled
        prompts_.saveResults = {Path("shared.vp").toStdString()};
        QVERIFY(SaveProfileAsWithoutEditor(*ws_, prompts_, Active()));
        // The new passage becomes active and loads the same file, so two passages now share
        // shared.vp.
        ws_->NewPassage();
        QVERIFY(ws_->LoadVesselProfile(Path("shared.vp").toStdString(), Active()) == tsr2::ProfileLoad::Loaded);
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edMinSpeed"), "2");
        QVERIFY(dlg.Save());
        // Saving the file from the editor is expected to update the first passage as well as the
        // active one.
        QCOMPARE(ws_->Passage(0)->Profile.MinimumSpeed, 2.0f);
        QCOMPARE(ws_->Passage(1)->Profile.MinimumSpeed, 2.0f);
    }

    void openRefusesDamagedFiles()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        const tsr2::VesselProfile before = Active().Profile;
        // Truncated.
        WriteBytes(Path("short.vp"), tsr2::EncodeVesselProfile(before).substr(0, 40));
        prompts_.openResults = {{Path("short.vp").toStdString()}};
        // The refusal names the path and says the file ends early.
        QVERIFY(!dlg.Open());
        QVERIFY(prompts_.Texts().join("").contains(Path("short.vp")));
        QVERIFY(prompts_.Texts().join("").contains("ends early"));
        // A speed table of zeros.
        tsr2::VesselProfile zeros = before;
        for (auto& row : zeros.SpeedTable) row.fill(0);
        WriteBytes(Path("zeros.vp"), tsr2::EncodeVesselProfile(zeros));
        prompts_.Clear();
        prompts_.openResults = {{Path("zeros.vp").toStdString()}};
        QVERIFY(!dlg.Open());
        QVERIFY(prompts_.Texts().join("").contains("no speed above 0"));
        // After both refusals the profile is unchanged and the passage is still marked saved.
        QVERIFY(Active().Profile == before);
        QVERIFY(Active().Saved);

        // A good file is taken, the passage marked unsaved.
        tsr2::VesselProfile good = before;
        good.VesselName = "Gannet";
        WriteBytes(Path("gannet.vp"), tsr2::EncodeVesselProfile(good));
        prompts_.Clear();
        prompts_.openResults = {{Path("gannet.vp").toStdString()}};
        // A good file replaces the profile and marks the passage unsaved, while the editor counts
        // as saved because it matches the file.
        QVERIFY(dlg.Open());
        QCOMPARE(Q(prompts_.dialogs.back().title), QStringLiteral("Open Vessel Profile"));
        QCOMPARE(Find<QLineEdit>(dlg, "edShipName")->text(), QStringLiteral("Gannet"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Vessel Profile - gannet.vp"));
        QVERIFY(!Active().Saved);
        QVERIFY(dlg.IsSaved());
    }

    void newProfile()
    {
        Active().Profile.VesselType = tsr2::VT_Power;
        Active().Profile.VesselName = "Old";
        Active().Profile.FileName = "/somewhere/old.vp";
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        // New replaces even a power profile with the default "NoName" sail profile and clears its
        // file name.
        dlg.New();
        QVERIFY(!Active().Saved);
        QVERIFY(Active().Profile.FileName.empty());
        QCOMPARE(Find<QLineEdit>(dlg, "edShipName")->text(), QStringLiteral("NoName"));
        QVERIFY(Find<QRadioButton>(dlg, "rbSail")->isChecked());
        tsr2::VesselProfile light;
        tsr2::SetDefaultVesselProfile(light);
        // Only rows 1 to 13 and columns 1 to 4 are compared, the cells the sail table fills.
        for (int r = 1; r <= 13; ++r)
            for (int c = 1; c <= 4; ++c) QCOMPARE(dlg.Working().SpeedTable[r][c], light.SpeedTable[r][c]);
    }

    void draggingChangesExactlyOneCell()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.show();
        // Page 1 holds the graph; processEvents lays it out so widget points map to real pixels.
        dlg.Pages()->setCurrentIndex(1);
        QApplication::processEvents();
        SpeedGraph* g = dlg.Graph();
        const tsr2::BoatSpeedTable before = dlg.Working().SpeedTable;
        const float t = before[6][1];  // force 5, beat
        // Logical coordinates are x = 500 for this point of sail and y in hundredths of a knot, so
        // the press lands on the curve at speed t.
        const QPointF grab = g->WidgetPoint(500, 100.0 * t);
        SendMouse(g, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        QCOMPARE(g->GrabbedRow(), 6);
        const QPointF to = g->WidgetPoint(700, 300);  // the force under the mouse plays no part
        SendMouse(g, QEvent::MouseMove, to, Qt::LeftButton);
        // The new speed is the logical y of the mouse divided by 100, so it is read back from the
        // graph's own mapping.
        const int b = g->LogicalPoint(to).y();
        const tsr2::BoatSpeedTable& after = dlg.Working().SpeedTable;
        int changed = 0;
        for (int r = 0; r < tsr2::SpeedRows; ++r)
            for (int c = 0; c < tsr2::SpeedCols; ++c) changed += after[r][c] != before[r][c];
        // Exactly one cell changed: the grabbed one.
        QCOMPARE(changed, 1);
        QCOMPARE(after[6][1], static_cast<float>(b / 100.0));
        QVERIFY(!dlg.IsSaved());
        // Above the frame: 20 knots.
        SendMouse(g, QEvent::MouseMove, g->WidgetPoint(500, 2060), Qt::LeftButton);
        QCOMPARE(dlg.Working().SpeedTable[6][1], 20.0f);
        // The table page shows the new speed.
        QCOMPARE(dlg.SpeedTableView()->item(5, 0)->text(), QStringLiteral("20.00"));

        // A press far from the curve grabs nothing.
        SendMouse(g, QEvent::MouseButtonPress, g->WidgetPoint(300, 1900), Qt::LeftButton);
        // Grabbed row 0 means nothing is grabbed.
        QCOMPARE(g->GrabbedRow(), 0);
        // No answers the closing question, so the close drops the drag.
        prompts_.answers = {Answer::No};
        dlg.close();
    }

    void grabZone()
    {
        // With the force-5 speed at 6.3 knots a press grabs from 5 up to (not) 8 knots.
        Active().Profile.SpeedTable[6][1] = 6.3f;
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        SpeedGraph* g = dlg.Graph();
        // A fixed size fixes the mapping from pixel rows to speeds for the scan below.
        g->resize(295, 249);
        // Presses at the pixel whose speed is the lowest at or above `knots` (atOrAbove) or
        // the highest below it; returns that speed.
        const double x = g->WidgetPoint(500, 0).x();
        auto pressAt = [&](double knots, bool atOrAbove) {
            double best = atOrAbove ? 1e9 : -1e9;
            int bestY = -1;
            // Each pixel row at the x of this point of sail is checked, keeping the speed nearest
            // to `knots` on the asked side.
            for (int y = 0; y < g->height(); ++y) {
                const double s = g->LogicalPoint(QPointF(x, y)).y() / 100.0;
                if (atOrAbove ? (s >= knots && s < best) : (s < knots && s > best)) {
                    best = s;
                    bestY = y;
                }
            }
            SendMouse(g, QEvent::MouseButtonPress, QPointF(x, bestY), Qt::LeftButton);
            return best;
        };
        // Just at or above 5 and just below 8 both grab row 6; just below 5 and at or above 8 grab
        // nothing.
        QVERIFY(pressAt(5, true) < 5.2);
        QCOMPARE(g->GrabbedRow(), 6);
        QVERIFY(pressAt(8, false) > 7.8);
        QCOMPARE(g->GrabbedRow(), 6);
        pressAt(5, false);
        QCOMPARE(g->GrabbedRow(), 0);
        pressAt(8, true);
        QCOMPARE(g->GrabbedRow(), 0);
    }

    void layoutsAndRegeneration()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.show();
        QApplication::processEvents();
        auto* aft = Find<QToolButton>(dlg, "sbAft");
        // The aft button is hidden for a sail profile.
        QVERIFY(!aft->isVisible());
        QCOMPARE(Find<QToolButton>(dlg, "sbCloseReach")->text(), QStringLiteral("Close\nReach"));
        // Reshape a point, then Light -> Racer regenerates the whole table.
        SpeedGraph* g = dlg.Graph();
        dlg.Pages()->setCurrentIndex(1);
        QApplication::processEvents();
        // The point is dragged down to 1 knot so the regeneration below visibly overwrites it.
        SendMouse(g, QEvent::MouseButtonPress, g->WidgetPoint(500, 100.0 * dlg.Working().SpeedTable[6][1]), Qt::LeftButton);
        SendMouse(g, QEvent::MouseMove, g->WidgetPoint(500, 100), Qt::LeftButton);
        Find<QRadioButton>(dlg, "rbRacer")->click();
        tsr2::VesselProfile racer;
        tsr2::SetDefaultVesselProfile(racer);
        racer.DisplacementType = tsr2::DISP_Racer;
        tsr2::GenerateSpeedTable(racer);
        // Choosing Racer regenerates the whole table, so it equals a fresh racer table and the
        // dragged point is gone.
        QCOMPARE(dlg.Working().SpeedTable, racer.SpeedTable);
        QCOMPARE(dlg.Working().DisplacementType, tsr2::DISP_Racer);
        // Power: five buttons and five columns.
        Find<QRadioButton>(dlg, "rbPower")->click();
        QVERIFY(aft->isVisible());
        QCOMPARE(Find<QToolButton>(dlg, "sbBeat")->text(), QStringLiteral("Ahead"));
        QCOMPARE(dlg.SpeedTableView()->columnCount(), 5);
        aft->click();
        QCOMPARE(dlg.SelectedColumn(), 5);
        QVERIFY(Find<QToolButton>(dlg, "sbAft")->font().bold());
        // Column 5 is selected and shown in bold; its first cell holds 10 knots.
        QCOMPARE(dlg.Working().SpeedTable[1][5], 10.0f);
        prompts_.answers = {Answer::No};
        dlg.close();
    }

    void tableEditsAndRefusals()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        QTableWidget* t = dlg.SpeedTableView();
        // Item (4, 1) maps to cell [5][2] because of the one-row, one-column offset.
        t->item(4, 1)->setText(QStringLiteral("7.25"));
        QCOMPARE(dlg.Working().SpeedTable[5][2], 7.25f);
        QVERIFY(!dlg.IsSaved());
        const float before = dlg.Working().SpeedTable[5][3];
        // A negative speed is refused with TableSpeedBound, and the cell's text goes back to the
        // old value with two decimals.
        t->item(4, 2)->setText(QStringLiteral("-2"));
        QCOMPARE(prompts_.Texts(), QStringList{profilemsg::TableSpeedBound});
        QCOMPARE(dlg.Working().SpeedTable[5][3], before);
        QCOMPARE(t->item(4, 2)->text(), QString::number(before, 'f', 2));
        // A speed past what any reader accepts: refused with the range.
        prompts_.shown.clear();
        // 5000 passes the table's own check but is over the 2000-knot limit, so the message gives
        // the range.
        t->item(4, 2)->setText(QStringLiteral("5000"));
        QCOMPARE(prompts_.Texts(), QStringList{"Boat speed must be between 0 and 2000 knots (got 5000)."});
        QCOMPARE(dlg.Working().SpeedTable[5][3], before);
    }

    void allZeroTableIsNeverSaved()
    {
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        QTableWidget* t = dlg.SpeedTableView();
        // Setting every shown cell to 0 leaves no speed above 0.
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c) t->item(r, c)->setText(QStringLiteral("0"));
        prompts_.saveResults = {Path("empty.vp").toStdString()};
        // SaveAs refuses the table even with a path queued: no file is written and the editor
        // stays unsaved.
        QVERIFY(!dlg.SaveAs());
        QVERIFY(prompts_.Texts().join("").contains("no speed above 0"));
        QVERIFY(!QFile::exists(Path("empty.vp")));
        QVERIFY(!dlg.IsSaved());
    }

    void importPolarMarksExtrapolatedCells()
    {
        // The header row lists wind speeds of 6 and 12 knots, and each later row gives an angle
        // followed by one speed per wind.
        WriteBytes(Path("J24.pol"),
                   "TWA\\TWS\t6\t12\n"
                   "52\t5.2\t6.4\n"
                   "90\t6\t7.5\n"
                   "150\t5\t7\n");
        VesselProfileDialog dlg(*ws_, prompts_);
        dlg.ShowProfile();
        Type(Find<QLineEdit>(dlg, "edShipName"), "Tern");
        prompts_.openResults = {{Path("J24.pol").toStdString()}};
        QVERIFY(dlg.ImportPolar());
        // The polar's base name is added to the vessel name in parentheses.
        QCOMPARE(Find<QLineEdit>(dlg, "edShipName")->text(), QStringLiteral("Tern (J24)"));
        QCOMPARE(dlg.Working().SpeedTable[4][2], 6.75f);  // force 3 (9 kn), 90 deg: halfway
        // 45 deg, below the measured 52: the same progress to windward as at 52 deg.
        QVERIFY(std::abs(dlg.Working().SpeedTable[4][1] - 5.8 * std::cos(52 * M_PI / 180) / std::cos(M_PI / 4)) < 1e-4);
        QVERIFY(!dlg.Extrapolated()[4][1]);
        QVERIFY(!dlg.Extrapolated()[4][2]);
        QVERIFY(dlg.Extrapolated()[6][2]);                 // force 5 (19.5 kn) is beyond the measured 12
        QVERIFY(!dlg.IsSaved());
        // Import switches to page 2, and the message mentions extrapolation.
        QCOMPARE(dlg.Pages()->currentIndex(), 2);
        QVERIFY(prompts_.Texts().join("").contains("extrapolated"));
        // The table shows extrapolated cells in italics: item (5, 1) is cell [6][2], and item (3,
        // 1) is cell [4][2].
        QVERIFY(dlg.SpeedTableView()->item(5, 1)->font().italic());
        QVERIFY(!dlg.SpeedTableView()->item(3, 1)->font().italic());
        QVERIFY(dlg.findChild<QLabel*>("lblExtrapolated")->text().contains("extrapolated"));

        // A bad polar names the file and changes nothing.
        WriteBytes(Path("bad.pol"), "TWA\\TWS\t6\n200\t5\n");
        const tsr2::VesselProfile before = dlg.Working();
        prompts_.Clear();
        prompts_.openResults = {{Path("bad.pol").toStdString()}};
        QVERIFY(!dlg.ImportPolar());
        QVERIFY(prompts_.Texts().join("").contains(Path("bad.pol")));
        QVERIFY(dlg.Working() == before);
    }

    void commandNeedsAPassage()
    {
        // With every passage closed, the command shows NoPassageForProfile, does not run the
        // dialog and does not mark results stale.
        ws_->CloseAll();
        ProfilePreferenceCommands cmd(*ws_, prompts_, nullptr);
        bool stale = false;
        cmd.resultsStale = [&]() { stale = true; };
        cmd.VesselProfile();
        QCOMPARE(prompts_.Texts(), QStringList{profilemsg::NoPassageForProfile});
        QVERIFY(!stale);

        ws_->NewPassage();
        int shown = 0;
        cmd.runDialog = [&](QDialog& d) {
            ++shown;
            auto& editor = dynamic_cast<VesselProfileDialog&>(d);
            // show fills the editor from the active passage, as the existing comment notes. Yes
            // and a path are then queued so that close saves skua.vp.
            editor.show();  // fills from the active passage
            Type(editor.findChild<QLineEdit*>("edShipName"), "Skua");
            prompts_.answers = {Answer::Yes};
            prompts_.saveResults = {Path("skua.vp").toStdString()};
            editor.close();
            return 0;
        };
        cmd.VesselProfile();
        QCOMPARE(shown, 1);
        // Results are marked stale after the editor ran.
        QVERIFY(stale);
        QCOMPARE(Q(Active().Profile.VesselName), QStringLiteral("Skua"));
        QVERIFY(QFile::exists(Path("skua.vp")));
        // Closing the editor stores its top position in the settings.
        QVERIFY(tsr2::ReadSettingInteger(VesselProfileDialog::kTopValue).has_value());
    }
};

QTEST_MAIN(ProfileEditorTest)
#include "test_profile_editor.moc"
