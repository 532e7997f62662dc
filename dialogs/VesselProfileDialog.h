// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The vessel profile editor: the active passage's vessel profile (name, sail or power,
// waterline length and displacement type or power level and cruising speed, speed
// percentage, fuel rate, minimum speed) and its speed table, drawn as one curve per
// wind angle and reshaped with the mouse or typed in a table. It works on a copy of the
// profile and hands it to the passage when the profile is saved; it also carries the
// profile file commands New, Open, Save, Save As and Import Polar.
//
// Messages, questions and file dialogs go through UiPrompts, so every flow can be run
// without a real message box.
#pragma once

#include "passage/PassageRecords.h"
#include "passage/PolarImport.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class SpeedGraph;
class UiPrompts;

namespace profilemsg {
constexpr const char* SaveChangesQuestion = "Do you want to save the changes to the current profile first?";
constexpr const char* CruisingSpeedBound = "You must enter a speed in knots greater than 0.1";
constexpr const char* FuelBound = "You must enter a fuel burn rate of 0 or greater";
constexpr const char* LengthBound = "The waterline length must be a number greater than 5.";
constexpr const char* PercentBound = "Percentage of speed to use must be a whole number greater than 0.";
constexpr const char* MinimumSpeedBound = "You must enter a minimum speed greater than 0";
constexpr const char* TableSpeedBound = "A boat speed must be a number of 0 or more.";
}  // namespace profilemsg

class VesselProfileDialog : public QDialog {
    Q_OBJECT
public:
    VesselProfileDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent = nullptr);
    ~VesselProfileDialog() override;

    // Takes the active passage's profile into the working copy and fills every control
    // (runs each time the window is shown; callable while hidden).
    void ShowProfile();

    // The file commands. Each returns false when cancelled or refused.
    void New();
    bool Open();
    bool Save();
    bool SaveAs();
    bool ImportPolar();
    // The editor's save to a path: collects the fields, hands the profile to the passage
    // and writes the file.
    bool SaveTo(const std::string& path);

    // The closing question; false when the user chose Cancel (the window stays open).
    bool CloseQuery();

    // Leaving a number box: validates it and takes the value over. False when refused
    // (message shown, focus back in the box).
    bool LeaveBox(QLineEdit* box);

    // Copies every control into the working profile; false (message shown) when a
    // changed box holds a value it would refuse.
    bool CollectProfileFields();

    bool IsSaved() const { return saved_; }
    const tsr2::VesselProfile& Working() const { return working_; }
    const tsr2::SpeedTableMarks& Extrapolated() const { return marks_; }
    int SelectedColumn() const;
    SpeedGraph* Graph() const { return graph_; }
    QTableWidget* SpeedTableView() const { return table_; }
    QTabWidget* Pages() const { return pages_; }

    // The window's top and left are kept in "VProfileTop" and "VProfileLeft".
    static constexpr const char* kTopValue = "VProfileTop";
    static constexpr const char* kLeftValue = "VProfileLeft";

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct NumberBox {
        QLineEdit* edit = nullptr;
        QString shownText;   // the text the box was filled with
        double shownValue = 0;  // the exact value behind that text
    };

    void BuildWindow();
    void FillControls();
    void ApplyLayout(bool sail);
    void SelectColumn(int column);
    void FillTable();
    void OnTypeOrOptionClicked();
    void OnBoxEdited();
    void RegenerateSpeedTable();
    void SetCaption();
    void SetNumber(NumberBox& box, double value, int decimals = 2);
    // The value of a box in internal units: the exact shown value when the text is as
    // filled, else the typed number; nullopt with `message` when refused.
    std::optional<double> BoxValue(const NumberBox& box, std::string& message) const;
    NumberBox* BoxFor(QLineEdit* edit);
    void HelpOnProfiles();
    void StoreWindowPlace();

    tsr2::PassageWorkspace& ws_;
    UiPrompts* prompts_;
    std::unique_ptr<UiPrompts> ownPrompts_;
    tsr2::PassageData* current_ = nullptr;
    tsr2::VesselProfile working_;
    tsr2::SpeedTableMarks marks_{};
    bool showing_ = false;
    bool edited_ = false;
    bool saved_ = true;
    bool leaving_ = false;
    bool fillingTable_ = false;
    int speedUnits_ = 0, lengthUnits_ = 0;

    QTabWidget* pages_ = nullptr;
    QLineEdit* edShipName_ = nullptr;
    QRadioButton *rbSail_ = nullptr, *rbPower_ = nullptr;
    QGroupBox *gbLength_ = nullptr, *gbDisplacementType_ = nullptr, *gbPower_ = nullptr, *gbConstantSpeed_ = nullptr;
    QLabel *lblLength_ = nullptr, *lblConstantSpeed_ = nullptr, *lblMinSpeed_ = nullptr;
    QRadioButton *rbLight_ = nullptr, *rbHeavy_ = nullptr, *rbMultihull_ = nullptr, *rbRacer_ = nullptr;
    QRadioButton *rbLowPower_ = nullptr, *rbMediumPower_ = nullptr, *rbHighPower_ = nullptr;
    NumberBox length_, constantSpeed_, userAdjust_, fuel_, minSpeed_;
    QCheckBox *cbCheckSave1_ = nullptr, *cbCheckSave2_ = nullptr;
    SpeedGraph* graph_ = nullptr;
    QToolButton* angleButtons_[5] = {};
    QButtonGroup* angleGroup_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* tableNote_ = nullptr;
};

// The column the graph edits and the row the mouse holds outlive each editor window.
struct VesselProfileEditorMemory {
    static int selectedColumn;
    static int grabbedRow;
};

}  // namespace tsr2::app
