// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Predefined Locations": every location of the database in a grid with two views
// (basic data, port data), search as you type, and the commands that edit, add and
// delete locations and add one to the active passage. Stays on top, not modal.
#pragma once

#include "ui/UiPrompts.h"
#include "locations/LocationTableModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QStackedWidget;
class QTableView;
class QTimer;

namespace tsr2::app {
class UiPrompts;
}

namespace tsr2::locations {

class LocationEditorDialog;

class LocationsBrowser : public QDialog {
    Q_OBJECT
public:
    LocationsBrowser(tsr2::app::UiPrompts& prompts, std::string databasePath, QWidget* parent = nullptr);
    ~LocationsBrowser() override;

    // Shows the editor modally; true when it was closed with "&Save". Tests replace it.
    std::function<bool(LocationEditorDialog&)> runEditor;

    // Loads the database into the grid (busy cursor). False after the message was shown.
    bool load();

    void showBasicView();
    void showDetailView();
    bool detailViewShown() const;
    QTableView* currentView() const;
    QTableView* basicView() const { return basic_; }
    QTableView* detailView() const { return detail_; }
    LocationTableModel* model() const { return model_; }
    LocationFilterModel* filter() const { return filter_; }
    QLineEdit* searchField() const { return search_; }

    // The record (file order) of the focused row; -1 when none.
    int focusedRecord() const;
    void focusRecord(int record);

    // The commands.
    void editFocused();
    void addLocation();
    void deleteFocused();
    void insertFocusedAsWaypoint();
    void restoreOriginalLayouts();

    static constexpr const char* kDeleteQuestion =
        "You are about to delete the selected location.  Do you want to proceed?";

signals:
    // The file was rewritten: the map's locations must be read again.
    void databaseChanged();
    // "Insert as Next Waypoint": a waypoint at (lat, lon) with these notes (single-byte text).
    void waypointRequested(double lat, double lon, const std::string& notes);

protected:
    void showEvent(QShowEvent* e) override;
    // However it closes (Escape, the close button, the program), its place and layout stay.
    void hideEvent(QHideEvent* e) override;

private:
    QTableView* MakeView(const QString& name);
    void StoreLayout(QTableView* view);
    void ApplyLayout(QTableView* view);
    bool SaveAll();

    // Prompts whose dialogs belong to this window (the given ones when they show none).
    std::unique_ptr<tsr2::app::UiPrompts> ownPrompts_;
    tsr2::app::UiPrompts& prompts_;
    std::string path_;
    LocationTableModel* model_ = nullptr;
    LocationFilterModel* filter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTableView* basic_ = nullptr;
    QTableView* detail_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer* searchDelay_ = nullptr;
    QByteArray basicDesign_, detailDesign_;
};

}  // namespace tsr2::locations
