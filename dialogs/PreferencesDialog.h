// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences dialog: great-circle accuracy, map colours, the style of each
// location class, the wind and current methods, the order of the instant report's
// items, the pilot chart resolution, the display units and the mouse wheel's zoom step. It edits copies; only OK
// hands them to the settings record and the settings file.
#pragma once

#include "settings/Settings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace tsr2::app {

class ChartPaletteChooser;
class ColourPreferencesPage;
class ColourSwatch;
class UiPrompts;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(UiPrompts& prompts, QWidget* parent = nullptr);

    // Fills every control from `record` (the location page shows class 0) and applies
    // the remembered place and page.
    void Load(const tsr2::SettingsRecord& record);
    // The record as the controls have it: `base` with every value of the dialog changed.
    tsr2::SettingsRecord Edited(const tsr2::SettingsRecord& base) const;
    // OK's storing: the edited values into `record` and into the settings file, group by
    // group. False when the file could not be written (the values still apply).
    bool Apply(tsr2::SettingsRecord& record) const;

    // Location page: the class shown.
    void ShowLocationClass(int index);
    // Instant report page: moves the highlighted item up or down.
    void MoveReportItem(int step);

    QTabWidget* Pages() const { return pages_; }
    ColourPreferencesPage* ColourPage() const { return colours_; }
    ChartPaletteChooser* PaletteChooser() const { return palette_; }
    QSpinBox* WheelZoomStep() const { return wheelStep_; }

    static constexpr const char* kTopValue = "PreferencesTop";
    static constexpr const char* kLeftValue = "PreferencesLeft";
    static constexpr const char* kPageValue = "PreferencesPage";

public slots:
    void done(int result) override;

private:
    void BuildPages();
    void UpdateDependentControls();
    void StoreLocationControl();

    UiPrompts& prompts_;
    QTabWidget* pages_ = nullptr;
    QButtonGroup* accuracy_ = nullptr;
    ColourPreferencesPage* colours_ = nullptr;
    ChartPaletteChooser* palette_ = nullptr;
    // Locations
    std::array<tsr2::LocationStyle, tsr2::LocationClassCount> styles_{};
    int shownClass_ = 0;
    bool loadingClass_ = false;
    QListWidget* locationTypes_ = nullptr;
    ColourSwatch* textColour_ = nullptr;
    ColourSwatch* symbolColour_ = nullptr;
    QSpinBox* textSize_ = nullptr;
    QSpinBox* symbolSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QComboBox* symbol_ = nullptr;
    // Winds and currents
    QRadioButton *windAverage_ = nullptr, *windHighest_ = nullptr, *windRose_ = nullptr, *windText_ = nullptr;
    QCheckBox* useCurrents_ = nullptr;
    QRadioButton *currentAverage_ = nullptr, *currentHighest_ = nullptr, *currentRose_ = nullptr,
                 *currentText_ = nullptr;
    // Instant report
    QListWidget* reportItems_ = nullptr;
    // Pilot chart data
    QRadioButton *oneDegree_ = nullptr, *fiveDegree_ = nullptr;
    QCheckBox* never5_ = nullptr;
    QLabel* never5Text_ = nullptr;
    // Units
    QButtonGroup *distance_ = nullptr, *waveHeight_ = nullptr, *speed_ = nullptr, *temperature_ = nullptr,
                 *pressure_ = nullptr;
    // Map handling
    QSpinBox* wheelStep_ = nullptr;
    int loadedWheelStep_ = -1;  // the stored value as read; an unchanged control leaves it alone
};

}  // namespace tsr2::app
