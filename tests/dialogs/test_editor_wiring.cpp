// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "Vessel Speed Profile" and "Preferences" commands: enabled, and what
// the window does after them (pointer mode, colours of both globes, weather panel,
// results out of date).
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "climate/PassageSimulator.h"
#include "dialogs/ColourPreferencesPage.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "dialogs/VesselProfileDialog.h"
#include "passage/Passage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tsr2::app;

// The temporary folder and the scripted prompts live for the whole test object, while init builds
// a new window for each test and cleanup destroys it.
class EditorWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The window receives these prompts through its Options. Each test fills the colour, answer
    // and save queues before triggering a command, and expects the window's dialogs to take their
    // results from them.
    ScriptedPrompts prompts_;
    std::unique_ptr<MainWindow> w_;

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // HOME and the XDG folders point into the temporary folder, so paths built from these
        // variables stay out of the user's real folders.
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        // The settings file is chosen before the window is constructed, so StartUp reads from this
        // file and writes to it.
        tsr2::SetSettingsFile(dir_.filePath("TSR.ini").toStdString());
        tsr2::WriteString("AppDataPath", dir_.filePath("data/").toStdString());
        MainWindow::Options o;
        o.prompts = &prompts_;
        w_ = std::make_unique<MainWindow>(o);
        // The window is constructed first and then started; the tests trigger commands only after
        // StartUp.
        w_->StartUp();
    }

    void cleanup()
    {
        // The window goes before the settings file is reset, so any setting written while it is
        // torn down still lands in the temporary file.
        w_.reset();
        tsr2::SetSettingsFile("");
    }

    void commandsAreEnabled()
    {
        QVERIFY(w_->Command("miVesselProfile")->isEnabled());
        QVERIFY(w_->Command("miPreferences")->isEnabled());
    }

    void preferencesApplyAtOnce()
    {
        // Entering add-waypoints mode first lets the test see the Preferences command leave it:
        // runDialog records the mode at the moment the dialog runs.
        w_->Command("tbAddWaypoints")->trigger();
        QVERIFY(w_->Modes()->isAdding());
        // Setting this to true means a false afterwards shows that accepting the preferences
        // marked the passage results as out of date.
        tsr2::ProgramSimulator().SimulationCurrent = true;
        bool wasPointerMode = false;
        // runDialog takes the place of the modal loop. The lambda acts as the user, and its return
        // value is taken as the dialog's result.
        w_->Editors().runDialog = [&](QDialog& dlg) {
            wasPointerMode = !w_->Modes()->isAdding();
            auto& d = dynamic_cast<PreferencesDialog&>(dlg);
            // The colours are queued in click order: the first goes to the water swatch and the
            // second to the grid swatch.
            prompts_.colorResults = {QColor(1, 2, 3), QColor(40, 50, 60)};
            d.ColourPage()->Swatch(tsr2::WaterColor)->Button()->click();
            d.ColourPage()->Swatch(tsr2::GridColor)->Button()->click();
            // Choosing wind text over the rose should hide the rose picture in the weather panel
            // and show the weighted text instead.
            dlg.findChild<QRadioButton*>("rbWindText")->click();
            return int(QDialog::Accepted);
        };
        w_->Command("miPreferences")->trigger();
        QVERIFY(wasPointerMode);
        QVERIFY(!tsr2::ProgramSimulator().SimulationCurrent);
        QCOMPARE(w_->Map()->surfaceColour(), QColor(1, 2, 3));
        QCOMPARE(w_->Globe()->surfaceColour(), QColor(1, 2, 3));
        QCOMPARE(w_->Map()->graticuleColour(), QColor(40, 50, 60));
        QVERIFY(w_->Weather().windRosePicture->isHidden());
        QVERIFY(!w_->Weather().windWeighted->isHidden());
        // The water colour is stored as a packed RGBColor integer under "WaterColor".
        QCOMPARE(tsr2::ReadSettingInteger("WaterColor"), std::optional<int>(tsr2::RGBColor(1, 2, 3)));
    }

    void vesselProfileFromTheMenu()
    {
        // The profile command needs an active passage, so one is created first.
        w_->Command("miNewPassage")->trigger();
        tsr2::ProgramSimulator().SimulationCurrent = true;
        w_->Editors().runDialog = [&](QDialog& dlg) {
            auto& editor = dynamic_cast<VesselProfileDialog&>(dlg);
            editor.show();
            auto* name = editor.findChild<QLineEdit*>("edShipName");
            name->setText("Shearwater");
            // setText does not emit textEdited, so the signal is emitted by hand to make the
            // change look typed.
            emit name->textEdited(name->text());
            // Closing an edited profile asks whether to save. Yes and a file path are queued so
            // that closing writes shearwater.vp.
            prompts_.answers = {tsr2::Answer::Yes};
            prompts_.saveResults = {dir_.filePath("shearwater.vp").toStdString()};
            editor.close();
            return 0;
        };
        w_->Command("miVesselProfile")->trigger();
        QCOMPARE(QString::fromStdString(w_->Workspace().Active()->Profile.VesselName), QStringLiteral("Shearwater"));
        QVERIFY(!tsr2::ProgramSimulator().SimulationCurrent);
        QVERIFY(QFile::exists(dir_.filePath("shearwater.vp")));
    }
};

QTEST_MAIN(EditorWiringTest)
#include "test_editor_wiring.moc"
