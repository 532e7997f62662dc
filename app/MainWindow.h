// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window (MainWindow): the workspace with the world map, the overview globe
// and weather panel, the passage tab strip, the menus, tool bars and status bar.
// The commands live in their controllers; this class builds the window and wires them.
#pragma once

#include "map/MapImageExport.h"
#include "passage/Passage.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace tsr2 {
class GpsController;
class MapModes;
class MapNavigation;
class MapDirectEditing;
class MapView;
class PlanningCommands;
}  // namespace tsr2

namespace tsr2::locations {
class LocationCommands;
}

namespace tsr2::app {

class CursorReadout;
class DropHandler;
class ExchangeCommands;
class PassageAutosave;
class PassageDocumentMarks;
class PassageUndo;
class WaypointCommands;
class FileCommands;
class HelpController;
class MainMapHost;
class MonthControl;
class PassageTabs;
class ProfilePreferenceCommands;
class RecentFiles;
class ReportCommands;
class InstantReportWindow;
class UiPrompts;
class WeatherOverlayCommands;
class WidgetPrompts;

// The labels of the weather panel, filled by the cursor read-outs.
struct WeatherPanel {
    QLabel* windRoseCaption = nullptr;     // "Wind Rose:"
    QLabel* windRosePicture = nullptr;
    QLabel* windWeighted = nullptr;        // "Weighted Avg:" line
    QLabel* windHighest = nullptr;         // "Highest %:" line
    QLabel* currentRoseCaption = nullptr;  // "Current Rose:"
    QLabel* currentRosePicture = nullptr;
    QLabel* currentWeighted = nullptr;
    QLabel* currentHighest = nullptr;
    // "Mean Wind Speed:", "% Gales:", "Wave Height:", "Sea Temperature:", "Air Temperature:",
    // "Dew Point:", "Atmospheric Press:", "% Heavy Icing:", "% Light Icing:" and their values.
    QList<QLabel*> captions;
    QList<QLabel*> values;
    // "Tropical cyclones: 12 % chance within 150 NM in September (1968–2011)".
    QLabel* cyclones = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        UiPrompts* prompts = nullptr;  // null: real message boxes and dialogs
        QString commandLineFile;       // the passage named on the command line
        // Where unsaved passages are autosaved (PassageAutosave::DefaultFolder() for the
        // program); "" keeps none and offers nothing to restore.
        QString autosaveFolder;
    };
    MainWindow();
    explicit MainWindow(const Options& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr const char* kCaption = "Tessaroute 2";

    tsr2::PassageWorkspace& Workspace() { return ws_; }
    UiPrompts& Prompts() { return *prompts_; }
    FileCommands& Files() { return *files_; }
    ExchangeCommands& Exchange() { return *exchange_; }
    ReportCommands& Reports() { return *reports_; }
    tsr2::locations::LocationCommands& Locations() { return *locations_; }
    WaypointCommands& Waypoints() { return *waypoints_; }
    ProfilePreferenceCommands& Editors() { return *editors_; }
    RecentFiles& Recent() { return *recent_; }
    PassageTabs* Tabs() const { return tabs_; }
    MonthControl* Months() const { return month_; }
    QWidget* MapArea() const;
    tsr2::MapView* Map() const { return map_; }
    tsr2::MapView* Globe() const { return globe_; }
    tsr2::MapModes* Modes() const { return modes_; }
    tsr2::MapDirectEditing* DirectEditing() const { return directEditing_; }
    QMenu* WaypointMenu() const { return waypointMenu_; }
    const WeatherPanel& Weather() const { return weather_; }
    QLabel* StatusPanel(int i) const { return status_[i]; }
    // A command by its object name ("miOpenPassage", "tbAddWaypoints", ...).
    QAction* Command(const QString& name) const { return actions_.value(name); }
    QMenu* PassageMenu() const { return passageMenu_; }
    InstantReportWindow* InstantReport() const { return ir_; }
    WeatherOverlayCommands* WeatherOverlays() const { return weatherOverlays_; }
    CursorReadout* Readout() const { return readout_; }
    PassageAutosave* Autosave() const { return autosave_; }

    // The start-up steps run when the window is first shown (runs once).
    void StartUp();
    bool StartedUp() const { return startedUp_; }

    // A second start handed over this file.
    void OpenFromOtherInstance(const QString& path);

    // Writes "Projection", "ShowGrid", "Month", "ShowMagVar", "ShowWeatherBar" and
    // "ShowCycloneTracks".
    void WriteWindowSettings();

    // Re-simulates the active passage when results are stale and something shows them.
    void RefreshInstantReport();

    // The map drawn into an image file, in the format of its extension (a Windows bitmap
    // for any other name) or the one given; false with the reason in `error`.
    bool SaveMapImage(const QString& path, QString* error = nullptr, QSize size = {});
    bool SaveMapImage(const QString& path, tsr2::MapImageFormat format, QString* error = nullptr, QSize size = {});

    QDate MagVarDate() const { return magVarDate_; }
    void SetMagVarDate(const QDate& d) { magVarDate_ = d; }
    // "Choose a Date..." at a global position; modal.
    void ChooseMagVarDate(const QPoint& globalPos);

    // 0 spherical, 1 Mercator, 2 Cartesian, as stored in "Projection".
    int ProjectionIndex() const;
    void SetProjectionIndex(int index);

    QString LastReport() const { return lastReport_; }
    bool OverlayOn() const { return overlayOn_; }
    bool LocationsShown() const { return locationsShown_; }
    QTimer& ButtonTimer() { return buttonTimer_; }
    QTimer& NPTimer() { return npTimer_; }

signals:
    // The window has been shown and the map painted for the first time.
    void mapShown();
    // The window closed (after the exit check agreed).
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void BuildLeftPanel();
    void BuildStatusBar();
    // Each status panel as wide as the widest text it can show in its font.
    void FitStatusPanels();
    QAction* Add(const QString& name, const QString& text, const QKeySequence& key = {},
                 const QString& icon = {});
    void Disable(const QStringList& names);

    void OnWorkspaceEvent(const tsr2::PassageEvent& ev);
    void SyncTabs(int skipIndex = -1);
    void OnMonthChanged(int month);
    void ApplyWeatherPanelSettings();
    void LeaveAddMode();
    void PressAddWaypoints();
    void NoonPositionsAction();
    void ButtonTimerTick();
    bool HandleKey(QKeyEvent* ke);
    void SaveMapImageCommand(bool chooseSize = false);
    void ExitCommand();
    void ReversePassageCommand();
    void DeleteWaypointCommand();
    void PanByKey(int dLat, int dLon);
    void BuildMap();
    void TearDownViews();
    void About();
    void OpenWebSite();
    void HelpContents();

    // Outlive every child that refers to them; TearDownViews() deletes those first.
    tsr2::PassageWorkspace ws_;
    std::unique_ptr<WidgetPrompts> ownPrompts_;
    UiPrompts* prompts_ = nullptr;
    RecentFiles* recent_ = nullptr;
    FileCommands* files_ = nullptr;
    ExchangeCommands* exchange_ = nullptr;
    ReportCommands* reports_ = nullptr;
    tsr2::locations::LocationCommands* locations_ = nullptr;
    WaypointCommands* waypoints_ = nullptr;
    ProfilePreferenceCommands* editors_ = nullptr;
    tsr2::PlanningCommands* planning_ = nullptr;
    InstantReportWindow* ir_ = nullptr;
    WeatherOverlayCommands* weatherOverlays_ = nullptr;
    CursorReadout* readout_ = nullptr;

    QHash<QString, QAction*> actions_;
    QActionGroup* addGroup_ = nullptr;
    QActionGroup* projectionGroup_ = nullptr;
    QActionGroup* projectionMenuGroup_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* exitSeparator_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    QMenu* overlayMenu_ = nullptr;
    QMenu* passageMenu_ = nullptr;
    QToolBar* topBar_ = nullptr;
    QToolBar* bottomBar_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    tsr2::MapView* globe_ = nullptr;
    tsr2::MapView* map_ = nullptr;
    tsr2::GpsController* gps_ = nullptr;
    tsr2::MapModes* modes_ = nullptr;
    tsr2::MapNavigation* navigation_ = nullptr;
    tsr2::MapDirectEditing* directEditing_ = nullptr;
    std::unique_ptr<MainMapHost> host_;
    QMenu* waypointMenu_ = nullptr;
    MonthControl* month_ = nullptr;
    PassageTabs* tabs_ = nullptr;
    PassageDocumentMarks* marks_ = nullptr;
    DropHandler* drops_ = nullptr;
    PassageUndo* undo_ = nullptr;
    PassageAutosave* autosave_ = nullptr;
    QLabel* status_[3] = {nullptr, nullptr, nullptr};
    WeatherPanel weather_;

    QTimer buttonTimer_;
    QTimer npTimer_;
    QDate magVarDate_;
    QString commandLineFile_;
    QString helpFile_;
    HelpController* help_ = nullptr;
    QString lastReport_ = QStringLiteral("Passage Summary");
    bool overlayOn_ = false;
    bool locationsShown_ = false;
    bool startedUp_ = false;
    bool mapShownSent_ = false;
    int observerId_ = 0;
};

}  // namespace tsr2::app
