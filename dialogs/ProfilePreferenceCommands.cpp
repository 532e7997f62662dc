// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ProfilePreferenceCommands.h"

#include "map/MapModes.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "dialogs/ChartPalettes.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/VesselProfileDialog.h"
#include "passage/Passage.h"

namespace tsr2::app {

ProfilePreferenceCommands::ProfilePreferenceCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window,
                                                     QObject* parent)
    : QObject(parent), ws_(ws), prompts_(prompts), window_(window)
{
}

int ProfilePreferenceCommands::Run(QDialog& dialog)
{
    return runDialog ? runDialog(dialog) : dialog.exec();
}

void ProfilePreferenceCommands::VesselProfile()
{
    if (leaveAddMode) leaveAddMode();
    if (!ws_.Active()) {
        prompts_.Information(profilemsg::NoPassageForProfile);
        return;
    }
    {
        VesselProfileDialog dialog(ws_, prompts_, window_);
        Run(dialog);
    }
    if (resultsStale) resultsStale();
    if (refreshInstantReport) refreshInstantReport();
}

bool ProfilePreferenceCommands::Preferences()
{
    if (leaveAddMode) leaveAddMode();
    if (resultsStale) resultsStale();
    PreferencesDialog dialog(prompts_, window_);
    dialog.Load(tsr2::Settings);
    if (modes) {
        // A palette shows on the map as soon as it is chosen; Cancel puts the old colours back.
        dialog.PaletteChooser()->preview = [this, &dialog](const std::array<int, tsr2::ColorCount>& colours,
                                                           bool halo) {
            tsr2::SettingsRecord r = tsr2::Settings;
            r.Colors = colours;
            tsr2::MapColours c = tsr2::MapColours::FromSettings(r);
            c.labelHalo = halo;
            modes->setColours(c);
            // The windows follow at once too (the night look).
            ApplyWindowLookOf(ChartPaletteNamed(dialog.PaletteChooser()->current()));
        };
    }
    if (Run(dialog) != QDialog::Accepted) {
        if (modes) modes->setColours(tsr2::MapColours::FromSettings(tsr2::Settings));
        ApplyWindowLookOf(StoredChartPalette());
        return false;
    }

    // A file that cannot be written still leaves the values in force for this run; the
    // user hears which file and why.
    if (!dialog.Apply(tsr2::Settings)) {
        const std::string why = tsr2::LastSettingsError();
        prompts_.Warning(why.empty() ? std::string("The settings could not be saved.")
                                     : "The settings are in force for now, but " + why);
    }
    ApplyWindowLookOf(StoredChartPalette());
    if (modes) {
        // Colours of both globes and of every passage (the active one its own), then
        // the location overlay with the new styles.
        modes->setColours(tsr2::MapColours::FromSettings(tsr2::Settings));
        modes->setLocationStyles(tsr2::Settings.LocationStyles);
        modes->showLocations(tsr2::MapModes::LocationSender::Other, true);
    }
    if (settingsApplied) settingsApplied();
    if (resultsStale) resultsStale();
    if (refreshInstantReport) refreshInstantReport();
    return true;
}

}  // namespace tsr2::app
