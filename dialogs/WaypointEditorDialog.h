// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoint editor ("Edit Waypoints"): the active passage's points in a read-only
// list, with pages to edit a waypoint (position, class, departure or delay) or a noon
// position, to list the simulation's predicted noon positions, and to export the list.
// All edits go to a working copy; the passage changes only on "Save and Exit".
#pragma once

#include "ui/UiPrompts.h"
#include "dialogs/WaypointTableModel.h"
#include "interchange/WaypointExport.h"
#include "passage/PassageRecords.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QMenu;

namespace tsr2 {
class PassageWorkspace;
class PassageSimulator;
}  // namespace tsr2

namespace tsr2::app {

class UiPrompts;

// --- the entry rules of the coordinate fields ---

// An accepted degrees entry: the number as typed (0..90 or 0..180, never negative:
// the sign goes to the hemisphere) and the hemisphere letter when the text named one.
struct DegreesEntry {
    double value = 0;
    std::optional<char> hemisphere;  // 'N'/'S' or 'E'/'W'
};
// "+12", "12.0s", "N12", "s12.5", "12.5"; nullopt when rejected.
std::optional<DegreesEntry> ParseDegreesEntry(const QString& text, bool latitude);
// "12.5" or "12.5'": 0..60; nullopt when rejected.
std::optional<double> ParseMinutesEntry(const QString& text);
// "N", "s", "+", "-" (longitude "E", "w", "+", "-"): the letter; nullopt when rejected.
std::optional<char> ParseHemisphereEntry(const QString& text, bool latitude);

namespace editmsg {
inline constexpr const char* Caption = "Edit Waypoints";
inline constexpr const char* SavePrevious = "Would you like to save the changes to the previous record?";
inline constexpr const char* SaveOnClose = "Do you want to save the changes to the waypoints before exiting?";
inline constexpr const char* CannotDeleteOnly = "You can not delete the only waypoint within a passage.";
inline constexpr const char* Minutes = "The Minutes must be a value between 0 and 60";
inline constexpr const char* LatHemisphere = "This field must contain only an N, n, S, s, + or -";
inline constexpr const char* LonHemisphere = "This field must contain only an E, e, W, w, + or -";
inline constexpr const char* Latitude =
    "The Latitude must be a value between -90 and +90 and be entered as in the following examples: "
    "+12, 12.0s, N12, s12.5";
inline constexpr const char* Longitude =
    "The Longitude must be a value between -180 and +180 and be entered as in the following examples: "
    "+61, 61.0w, W61, e61.5";
}  // namespace editmsg

class WaypointEditorDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { WaypointPage = 0, NoonPage = 1, ExportPage = 2 };
    enum Field { LatDegrees, LatMinutes, LatHemisphere, LonDegrees, LonMinutes, LonHemisphere, FieldCount };

    WaypointEditorDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent = nullptr);
    ~WaypointEditorDialog() override;

    // Hooks from the caller.
    // Simulates the active passage as last saved and returns the simulator holding the
    // results, or null (after showing why) when it failed. Without it no predicted
    // noon positions are listed.
    std::function<const tsr2::PassageSimulator*()> simulate;
    // After Save: the simulation results are out of date, refresh what shows them.
    std::function<void()> saved;
    // Opens a written workbook with the desktop's application (default: QDesktopServices);
    // false when none could be started.
    std::function<bool(const QString&)> openWorkbook;

    // Opening: working copy, settings, list, focus on waypoint `focusWaypoint` (0: first row).
    void Open(int focusWaypoint);

    // --- commands (the buttons call these) ---
    void FocusRow(int row);  // the list's focused row changed (asks about a touched edit)
    void Edit();
    bool Enter();            // false when a field was rejected
    void CancelEdit();
    void New();
    void Insert();
    void Delete();
    void SetNoonPositionsEnabled(bool on);
    void SetNotesShown(bool on);
    bool Export();           // the Export page's button; true when a file was written
    void SaveAndExit();
    void CancelAndExit();

    // --- state ---
    WaypointTableModel& Model() { return model_; }
    int CurrentRow() const { return current_; }
    bool EditMode() const { return editMode_; }
    bool Touched() const { return touched_; }
    bool Changed() const { return changed_; }
    Page CurrentPage() const;
    const tsr2::PassageData& WorkingCopy() const { return working_; }
    tsr2::WaypointExportOptions ExportOptions() const;
    void SetExportOptions(const tsr2::WaypointExportOptions& options);
    bool OpenWorkbookAfterExport() const;

    // --- fields, for the window's tests ---
    QLineEdit* CoordinateField(Page page, Field field) const;
    QComboBox* ClassList() const { return classList_; }
    QDateEdit* DateField(Page page) const;
    QTimeEdit* TimeField(Page page) const;
    QLineEdit* DelayField() const { return delay_; }
    QPlainTextEdit* NotesField(Page page) const;
    QCheckBox* ActualPosition() const { return actual_; }
    QCheckBox* NoonPositionsBox() const { return enableNoon_; }
    QTableView* Grid() const { return grid_; }
    // Runs a field's check as when it is left; false (message shown) when rejected.
    bool ValidateField(QWidget* field);
    // Types into a field as the keyboard does (sets the touched mark).
    void TypeInto(QLineEdit* field, const QString& text);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    // Gives every grid row the same height: one line, or two with the notes shown.
    void UpdateRowHeight();
    void BuildUi();
    QWidget* BuildCoordinateBlock(Page page, QWidget* parent);
    void ReadSettings();
    void WriteSettings() const;
    void BuildList();                 // from the working copy
    void InsertPredictedNoonPositions();
    void DisplayRow(int row);         // fill the pages from a row (leaves edit mode)
    void SetEditMode(bool on);
    void ShowClassFields();
    void RefreshWorkingCopy();
    std::vector<tsr2::PassagePoint> RecordsFromRows(bool keepHiddenNoon) const;
    void Save();
    void SelectRow(int row);
    bool ResolvePendingEdit();        // asks about a touched row; false when it stays open
    void MarkTouched();
    bool Reject(QWidget* field, const char* message);
    QLineEdit* Twin(QLineEdit* field) const;
    void Renumber();
    WaypointRow NewRow() const;
    void UpdateButtons();

    // An actual noon position kept out of the list while noon positions are off,
    // with the rows (by id) of the waypoints after and before it.
    struct HiddenNoon {
        WaypointRow row;
        int nextId = 0, prevId = 0;
    };

    tsr2::PassageWorkspace& ws_;
    // Prompts whose dialogs belong to this window (the given ones when they show none).
    std::unique_ptr<UiPrompts> ownPrompts_;
    UiPrompts& prompts_;
    tsr2::PassageData working_;
    std::vector<HiddenNoon> hiddenNoon_;
    tsr2::PassageData* passage_ = nullptr;
    WaypointTableModel model_;
    int current_ = -1;
    bool editMode_ = false;
    bool touched_ = false;
    bool changed_ = false;
    bool closing_ = false;
    bool noonEnabled_ = false;
    bool displaying_ = false;  // filling fields: no touched mark, no validation
    int modelChanging_ = 0;    // rows being inserted or removed
    struct ModelChange {
        int& depth;
        explicit ModelChange(int& d) : depth(d) { ++depth; }
        ~ModelChange() { --depth; }
    };

    QTableView* grid_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* waypointPage_ = nullptr;
    QWidget* noonPage_ = nullptr;
    QWidget* exportPage_ = nullptr;
    QLineEdit* coord_[2][FieldCount] = {};
    QLabel* display_[2] = {};         // the read-out of each page in view mode
    QWidget* editArea_[2] = {};
    QLabel* title_[2] = {};
    QComboBox* classList_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* delayLabel_ = nullptr;
    QDateEdit* date_[2] = {};
    QTimeEdit* time_[2] = {};
    QLineEdit* delay_ = nullptr;
    QPlainTextEdit* notes_[2] = {};
    QCheckBox* actual_ = nullptr;
    QCheckBox* enableNoon_ = nullptr;
    QCheckBox* showNotes_[2] = {};
    QPushButton* btnNew_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnOptions_ = nullptr;
    QPushButton* btnEnter_[2] = {};
    QPushButton* btnCancel_[2] = {};
    QPushButton* btnNoonInsert_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnDiscard_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    // Export page.
    QComboBox* exportFormat_ = nullptr;
    QCheckBox* exportItem_[5] = {};
    QRadioButton* exportDecimal_ = nullptr;
    QRadioButton* exportDegMin_ = nullptr;
    QRadioButton* exportPlusMinus_ = nullptr;
    QRadioButton* exportLetters_ = nullptr;
    QSpinBox* exportPlaces_ = nullptr;
    QCheckBox* exportOpen_ = nullptr;
};

}  // namespace tsr2::app
