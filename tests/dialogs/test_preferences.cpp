// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences dialog: every value written through the settings store and read back,
// Cancel, the location class working table, the report order, the dependent controls,
// the remembered page and what the command does afterwards.
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "dialogs/ColourPreferencesPage.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "passage/Passage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tsr2::app;

namespace {

// A record with every value the dialog edits away from its default.
tsr2::SettingsRecord Changed()
{
    // LoadSettings fills every field, including the ones the dialog does not edit, so the record
    // starts out complete.
    tsr2::SettingsRecord r;
    tsr2::LoadSettings(r);  // the defaults (the file is empty)
    // GCResolution 2 picks "rbHighAccuracy" from Drive's accuracy table of three.
    r.GCResolution = 2;
    // Each colour gets its own value (10+i, 20+i, 30+i). For example, index 12 gives (22, 32, 42),
    // the value the test later reads back under "CurrentOverlayColor".
    for (int i = 0; i < tsr2::ColorCount; ++i) r.Colors[static_cast<std::size_t>(i)] = tsr2::RGBColor(10 + i, 20 + i, 30 + i);
    // Every style field depends on i, so swapping two classes would show. For example, class 13
    // gets SymbolSize 150+13 = 163, which is read back as "LocationSymbolSizeNew13". Bold
    // alternates from class to class.
    for (int i = 0; i < tsr2::LocationClassCount; ++i) {
        auto& s = r.LocationStyles[static_cast<std::size_t>(i)];
        s.FontSize = 30 + i;
        s.FontColor = tsr2::RGBColor(i, 2 * i, 3 * i);
        s.FontBold = i % 2 == 1;
        s.SymbolIndex = 40 + i;
        s.SymbolColor = tsr2::RGBColor(200 - i, 100 + i, 50);
        s.SymbolSize = 150 + i;
    }
    r.AvgWindFlag = false;
    r.DisplayWindRose = false;
    r.UseCurrents = false;
    r.AvgCurrFlag = false;
    r.DisplayCurrentRose = false;
    // Reversing the report order moves every item. The default last item, "Percent Chance of
    // Gales", becomes "IRParam0".
    std::reverse(r.IRParams.begin(), r.IRParams.end());
    // DataResolution 5 makes Drive click "rb5Degree"; any other value clicks "rb1Degree".
    r.DataResolution = 5;
    r.DoNotUse5DegreeData = true;
    // A speed unit of 2 maps to "rbKmh" in Drive's speed table; the other units are set to 1.
    r.Units = {2, 1, 1, 1, 1};
    return r;
}

// Only the fields the dialog edits are compared, so other fields of the two records may differ.
void CompareEdited(const tsr2::SettingsRecord& got, const tsr2::SettingsRecord& want)
{
    QCOMPARE(got.GCResolution, want.GCResolution);
    QVERIFY(got.Colors == want.Colors);
    for (int i = 0; i < tsr2::LocationClassCount; ++i)
        QVERIFY2(got.LocationStyles[static_cast<std::size_t>(i)] == want.LocationStyles[static_cast<std::size_t>(i)],
                 qPrintable(QStringLiteral("class %1").arg(i)));
    QCOMPARE(got.AvgWindFlag, want.AvgWindFlag);
    QCOMPARE(got.DisplayWindRose, want.DisplayWindRose);
    QCOMPARE(got.UseCurrents, want.UseCurrents);
    QCOMPARE(got.AvgCurrFlag, want.AvgCurrFlag);
    QCOMPARE(got.DisplayCurrentRose, want.DisplayCurrentRose);
    QVERIFY(got.IRParams == want.IRParams);
    QCOMPARE(int{got.DataResolution}, int{want.DataResolution});
    QCOMPARE(got.DoNotUse5DegreeData, want.DoNotUse5DegreeData);
    QCOMPARE(got.Units.SpeedUnits, want.Units.SpeedUnits);
    QCOMPARE(got.Units.DistanceUnits, want.Units.DistanceUnits);
    QCOMPARE(got.Units.WaveHeightUnits, want.Units.WaveHeightUnits);
    QCOMPARE(got.Units.TemperatureUnits, want.Units.TemperatureUnits);
    QCOMPARE(got.Units.PressureUnits, want.Units.PressureUnits);
}

}  // namespace

// dir_ is a pointer so that init can replace it, giving each test an empty settings file in a new
// folder.
class PreferencesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    ScriptedPrompts prompts_;

    // qFatal stops the whole run with the missing control's name, so a renamed control never
    // returns a null pointer to the test.
    template <typename T>
    static T* Find(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

    // Works every control of the dialog to the values of `want`, as a user would.
    void Drive(PreferencesDialog& d, const tsr2::SettingsRecord& want)
    {
        // GCResolution indexes this table directly, so it must be 0, 1 or 2.
        const char* accuracy[] = {"rbLowAccuracy", "rbMediumAccuracy", "rbHighAccuracy"};
        Find<QRadioButton>(d, accuracy[want.GCResolution])->click();
        // Each swatch click takes the next queued colour, so every push is followed at once by its
        // click. After Drive the queue must be empty.
        for (int i = 0; i < tsr2::ColorCount; ++i) {
            prompts_.colorResults.push_back(ColourFromValue(want.Colors[static_cast<std::size_t>(i)]));
            d.ColourPage()->Swatch(static_cast<tsr2::ColorIndex>(i))->Button()->click();
        }
        auto* types = Find<QListWidget>(d, "lbLocationType");
        for (int i = 0; i < tsr2::LocationClassCount; ++i) {
            const auto& s = want.LocationStyles[static_cast<std::size_t>(i)];
            // Selecting a row loads that class into the shared style controls. The values set next
            // go to that class's working entry.
            types->setCurrentRow(i);
            Find<QSpinBox>(d, "seTextSize")->setValue(s.FontSize);
            prompts_.colorResults.push_back(ColourFromValue(s.FontColor));
            Find<ColourSwatch>(d, "shpTextColor")->Button()->click();
            Find<QCheckBox>(d, "cbBold")->setChecked(s.FontBold);
            auto* symbol = Find<QComboBox>(d, "cmbSymbolType");
            // The symbol is found by its item data, not its position in the list, so the combo
            // order does not matter.
            symbol->setCurrentIndex(symbol->findData(s.SymbolIndex));
            prompts_.colorResults.push_back(ColourFromValue(s.SymbolColor));
            Find<ColourSwatch>(d, "shpSymbolColor")->Button()->click();
            Find<QSpinBox>(d, "seSymbolSize")->setValue(s.SymbolSize);
        }
        // The average/highest choice is clicked before "cbUseCurrents" is set. Unchecking currents
        // disables those radios, and click on a disabled button does nothing.
        Find<QRadioButton>(d, want.AvgWindFlag ? "rbWindAverage" : "rbWindHighest")->click();
        Find<QRadioButton>(d, want.DisplayWindRose ? "rbWindRose" : "rbWindText")->click();
        Find<QRadioButton>(d, want.AvgCurrFlag ? "rbCurrentAverage" : "rbCurrentHighest")->click();
        Find<QCheckBox>(d, "cbUseCurrents")->setChecked(want.UseCurrents);
        Find<QRadioButton>(d, want.DisplayCurrentRose ? "rbCurrentRose" : "rbCurrentText")->click();
        // Report order: move each wanted item to its place with the arrows.
        auto* items = Find<QListWidget>(d, "lbReportItems");
        // For each position from the top, the wanted item is found and moved up with "btnUp" until
        // it reaches that position. Rows above it already hold placed items, so it never starts
        // above its target and only Up is needed.
        for (int target = 0; target < static_cast<int>(want.IRParams.size()); ++target) {
            const auto found = items->findItems(QString::fromStdString(want.IRParams[static_cast<std::size_t>(target)]),
                                                Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            items->setCurrentItem(found.front());
            while (items->currentRow() > target) Find<QToolButton>(d, "btnUp")->click();
        }
        // The "never 5 degree" box is set before the resolution, because choosing 5 degrees
        // disables the box and setChecked on it would then go unseen by a user.
        Find<QCheckBox>(d, "cbNever5Degree")->setChecked(want.DoNotUse5DegreeData);
        Find<QRadioButton>(d, want.DataResolution == 5 ? "rb5Degree" : "rb1Degree")->click();
        // SpeedUnits 0, 1 and 2 select knots, metres per second and km/h.
        const char* speed[] = {"rbKnots", "rbMetresPerSecond", "rbKmh"};
        Find<QRadioButton>(d, speed[want.Units.SpeedUnits])->click();
        Find<QRadioButton>(d, want.Units.DistanceUnits ? "rbKm" : "rbNM")->click();
        Find<QRadioButton>(d, want.Units.WaveHeightUnits ? "rbMetres" : "rbFeet")->click();
        Find<QRadioButton>(d, want.Units.TemperatureUnits ? "rbCelsius" : "rbFahrenheit")->click();
        Find<QRadioButton>(d, want.Units.PressureUnits ? "rbHectopascal" : "rbMillibar")->click();
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        tsr2::SetSettingsFile(dir_->filePath("TSR.ini").toStdString());
        // The global Settings are reloaded from the new, empty file, so each test's dialog loads
        // the defaults.
        tsr2::LoadSettings();
        prompts_.Clear();
        // The colour queue is emptied as well, so a colour left over from an earlier test cannot
        // be taken.
        prompts_.colorResults.clear();
    }

    void cleanup() { tsr2::SetSettingsFile(""); }

    void everyPreferenceIsWrittenAndReadBack()
    {
        const tsr2::SettingsRecord want = Changed();
        PreferencesDialog d(prompts_);
        // Load fills the controls from the global record; Edited below reads them back without
        // storing anything.
        d.Load(tsr2::Settings);
        Drive(d, want);
        // An empty queue shows that each swatch click asked for exactly one colour.
        QVERIFY(prompts_.colorResults.empty());
        CompareEdited(d.Edited(tsr2::Settings), want);

        tsr2::SettingsRecord applied = tsr2::Settings;
        // Apply writes into the record and returns true. Reading the file into a fresh record then
        // shows the values reached the file and not only memory.
        QVERIFY(d.Apply(applied));
        CompareEdited(applied, want);
        tsr2::SettingsRecord back;
        tsr2::LoadSettings(back);
        CompareEdited(back, want);
        // Stored names and forms of a few values.
        QCOMPARE(tsr2::ReadSettingInteger("GCResolution"), std::optional<int>(2));
        QCOMPARE(tsr2::ReadSettingInteger("DoNotUse5DegreeData"), std::optional<int>(1));
        // Class 13's symbol size is 150+13 = 163.
        QCOMPARE(tsr2::ReadSettingInteger("LocationSymbolSizeNew13"), std::optional<int>(163));
        QCOMPARE(tsr2::ReadSettingInteger("CurrentOverlayColor"),
                 std::optional<int>(tsr2::RGBColor(22, 32, 42)));
        QCOMPARE(tsr2::ReadSettingString("IRParam0"), std::optional<std::string>("Percent Chance of Gales"));

        // Opening again shows what was stored.
        PreferencesDialog again(prompts_);
        // The second dialog is loaded from the record read back from the file, so it shows what
        // was stored.
        again.Load(back);
        CompareEdited(again.Edited(back), want);
    }

    void cancelStoresOnlyThePlace()
    {
        PreferencesDialog d(prompts_);
        d.Load(tsr2::Settings);
        Drive(d, Changed());
        // Page 7 is expected to be the Units tab when the next dialog opens.
        d.Pages()->setCurrentIndex(7);
        // Rejecting discards every edit but still stores the current page and the window's top
        // position.
        d.reject();
        QVERIFY(!tsr2::SettingExists("GCResolution"));
        QVERIFY(!tsr2::SettingExists("ActivePassageColor"));
        QCOMPARE(tsr2::ReadSettingInteger(PreferencesDialog::kPageValue), std::optional<int>(7));
        // Only the presence of the top position is checked, since its value depends on where the
        // window was placed.
        QVERIFY(tsr2::SettingExists(PreferencesDialog::kTopValue));

        // The next opening shows the Units page.
        PreferencesDialog next(prompts_);
        next.Load(tsr2::Settings);
        QCOMPARE(next.Pages()->tabText(next.Pages()->currentIndex()), QStringLiteral("Units"));
    }

    void locationClassesKeepTheirWorkingValues()
    {
        PreferencesDialog d(prompts_);
        d.Load(tsr2::Settings);
        auto* types = Find<QListWidget>(d, "lbLocationType");
        QCOMPARE(types->currentRow(), 0);
        // Class 0 starts with a symbol size of 100, and class 11 with 5.
        QCOMPARE(Find<QSpinBox>(d, "seSymbolSize")->value(), 100);
        types->setCurrentRow(4);  // Cities
        Find<QSpinBox>(d, "seSymbolSize")->setValue(77);
        types->setCurrentRow(11);  // Light Ships
        QCOMPARE(Find<QSpinBox>(d, "seSymbolSize")->value(), 5);
        // Returning to Cities shows 77 again, so switching classes keeps the unsaved working value
        // of each class.
        types->setCurrentRow(4);
        QCOMPARE(Find<QSpinBox>(d, "seSymbolSize")->value(), 77);
        // Sizes stay within 5 to 200.
        Find<QSpinBox>(d, "seSymbolSize")->setValue(500);
        // The spin box clamps 500 to its maximum of 200.
        QCOMPARE(Find<QSpinBox>(d, "seSymbolSize")->value(), 200);
        d.reject();
        tsr2::SettingsRecord back;
        tsr2::LoadSettings(back);
        // After reject, Cities still has its stored default of 20; the 77 was never written.
        QCOMPARE(back.LocationStyles[4].SymbolSize, 20);
    }

    void reportOrderArrows()
    {
        PreferencesDialog d(prompts_);
        d.Load(tsr2::Settings);
        auto* items = Find<QListWidget>(d, "lbReportItems");
        auto* up = Find<QToolButton>(d, "btnUp");
        auto* down = Find<QToolButton>(d, "btnDown");
        // Nothing highlighted: nothing moves.
        items->clearSelection();
        // With no selection and no current row, Up leaves the first item in place.
        items->setCurrentRow(-1);
        up->click();
        QCOMPARE(items->item(0)->text(), QStringLiteral("Great Circle Distance"));
        items->setCurrentRow(3);  // Elapsed Time
        // Elapsed Time reaches the top after three clicks from row 3; the remaining two clicks do
        // nothing.
        for (int i = 0; i < 5; ++i) up->click();
        QCOMPARE(items->item(0)->text(), QStringLiteral("Elapsed Time"));
        items->setCurrentRow(14);
        // Row 14 is the last of the fifteen report items, so Down does not move it.
        down->click();  // the bottom item stays
        QCOMPARE(items->item(14)->text(), QStringLiteral("Percent Chance of Gales"));
        tsr2::SettingsRecord r = tsr2::Settings;
        // Apply writes the new order, so "Elapsed Time" and "Great Circle Distance" now head the
        // stored list.
        QVERIFY(d.Apply(r));
        QCOMPARE(tsr2::ReadSettingString("IRParam0"), std::optional<std::string>("Elapsed Time"));
        QCOMPARE(tsr2::ReadSettingString("IRParam1"), std::optional<std::string>("Great Circle Distance"));
    }

    void dependentControls()
    {
        PreferencesDialog d(prompts_);
        d.Load(tsr2::Settings);
        auto* use = Find<QCheckBox>(d, "cbUseCurrents");
        auto* highest = Find<QRadioButton>(d, "rbCurrentHighest");
        QVERIFY(use->isChecked() && highest->isEnabled());
        // Highest is chosen first, then currents are switched off, which disables both radios.
        highest->click();
        use->click();
        QVERIFY(!highest->isEnabled() && !Find<QRadioButton>(d, "rbCurrentAverage")->isEnabled());
        // Disabled choices keep and save their state.
        tsr2::SettingsRecord r = tsr2::Settings;
        QVERIFY(d.Apply(r));
        // The saved record still carries the disabled highest choice as AvgCurrFlag false.
        QVERIFY(!r.UseCurrents);
        QVERIFY(!r.AvgCurrFlag);
        auto* never = Find<QCheckBox>(d, "cbNever5Degree");
        QVERIFY(never->isEnabled());
        Find<QRadioButton>(d, "rb5Degree")->click();
        // The 5-degree choice disables "never use 5 degree data", and going back to 1 degree
        // enables it again.
        QVERIFY(!never->isEnabled());
        Find<QRadioButton>(d, "rb1Degree")->click();
        QVERIFY(never->isEnabled());
    }

    void colourCancelledKeepsTheSwatch()
    {
        PreferencesDialog d(prompts_);
        d.Load(tsr2::Settings);
        ColourSwatch* water = d.ColourPage()->Swatch(tsr2::WaterColor);
        // The colour queue is empty, so the picker returns no colour and the water swatch keeps
        // its default of (0, 255, 255).
        water->Button()->click();  // no colour chosen
        QCOMPARE(water->Colour(), QColor(0, 255, 255));
    }

    void commandAppliesAtOnce()
    {
        // The workspace has no passage; Preferences works without one.
        tsr2::PassageWorkspace ws(&prompts_);
        ProfilePreferenceCommands cmd(ws, prompts_, nullptr);
        QStringList calls;
        // Each hook appends a tag, so the list records the order in which the command calls them.
        cmd.leaveAddMode = [&]() { calls << "pointer"; };
        cmd.resultsStale = [&]() { calls << "stale"; };
        cmd.refreshInstantReport = [&]() { calls << "simulate"; };
        cmd.settingsApplied = [&]() { calls << "repaint"; };
        cmd.runDialog = [&](QDialog& dlg) {
            auto& d = dynamic_cast<PreferencesDialog&>(dlg);
            Find<QRadioButton>(d, "rbKmh")->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(cmd.Preferences());
        QCOMPARE(tsr2::Settings.Units.SpeedUnits, 2);
        QCOMPARE(tsr2::ReadSettingInteger("SpeedUnits"), std::optional<int>(2));
        // Leaving add mode and the first "stale" come before the dialog. Accepting then adds the
        // repaint, a second "stale" and a new simulation.
        QCOMPARE(calls, (QStringList{"pointer", "stale", "repaint", "stale", "simulate"}));

        calls.clear();
        cmd.runDialog = [&](QDialog& dlg) {
            Find<QRadioButton>(dlg, "rbKnots")->click();
            return int(QDialog::Rejected);
        };
        QVERIFY(!cmd.Preferences());
        QCOMPARE(tsr2::Settings.Units.SpeedUnits, 2);
        // On reject only the two calls made before the dialog remain, and the click on knots is
        // not applied.
        QCOMPARE(calls, (QStringList{"pointer", "stale"}));
    }

    // A settings file that can not be written (here a folder in its place): the values
    // hold for this run, the folder is left alone and the user hears which file and why.
    void unwritableFileKeepsTheValuesAndSaysWhy()
    {
        // A folder named like an ini file takes the place of the settings file, so writing the
        // file cannot succeed.
        const QString folder = dir_->filePath("folder.ini");
        QVERIFY(QDir().mkdir(folder));
        tsr2::SetSettingsFile(folder.toStdString());
        tsr2::PassageWorkspace ws(&prompts_);
        ProfilePreferenceCommands cmd(ws, prompts_, nullptr);
        cmd.runDialog = [&](QDialog& dlg) {
            Find<QRadioButton>(dlg, "rbKmh")->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(cmd.Preferences());
        // The new speed unit holds in memory even though the file was not written.
        QCOMPARE(tsr2::Settings.Units.SpeedUnits, 2);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(prompts_.shown.size(), std::size_t(1));
        const QString text = QString::fromStdString(prompts_.shown.front().text);
        // The single message names the path and the reason, "a directory".
        QVERIFY2(text.contains(folder) && text.contains("a directory"), qPrintable(text));
    }
};

QTEST_MAIN(PreferencesTest)
#include "test_preferences.moc"
