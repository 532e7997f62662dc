// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's actions, menus and tool bars (see MainWindow.cpp for the rest).
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/CursorReadout.h"
#include "app/DropHandler.h"
#include "app/DateChooser.h"
#include "app/ExchangeCommands.h"
#include "app/WaypointCommands.h"
#include "app/FileCommands.h"
#include "app/FirstRun.h"
#include "ui/HelpController.h"
#include "app/MainMapHost.h"
#include "locations/LocationCommands.h"
#include "map/MapModes.h"
#include "map/MapImageExport.h"
#include "app/MapDirectEditing.h"
#include "map/MapNavigation.h"
#include "map/MapView.h"
#include "app/PassageAutosave.h"
#include "app/PassageDocumentMarks.h"
#include "map/PassageLayers.h"
#include "ui/MainIcons.h"
#include "app/MonthControl.h"
#include "app/PassageTabs.h"
#include "app/PassageUndo.h"
#include "app/PlanningCommands.h"
#include "gps/GpsController.h"
#include "ui/UiPrompts.h"
#include "app/WeatherOverlayCommands.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "climate/PassageSimulator.h"
#include "dialogs/ChartPalettes.h"
#include "dialogs/OptimiserDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "passage/PassageFile.h"
#include "reports/InstantReportWindow.h"
#include "reports/ReportCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QUndoGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tsr2::app {

namespace {

// Report captions, in menu order. Each one is both the caption of action miReport0 to miReport6
// and the name passed to ReportCommands::Run. BuildActions and BuildMenus both loop over exactly
// seven entries, so the count here must stay in step with those loops. lastReport_ starts as entry
// 0.
const char* const kReportNames[] = {"Passage Summary",      "Great Circle Route", "Weather Conditions",
                                    "Vessel Performance",   "Vessel Speed Profile", "Excel Based Data",
                                    "Screen Shot"};

// One entry of the weather overlay menu.
struct OverlayItem {
    // Becomes the menu action's object name, so the entry can be found by it.
    const char* name;  // the item's identifier
    const char* text;
    // Stored as the action's data. The entry whose parameter is 1 starts checked.
    int parameter;
};
// Parameters 1 to 9 run in table order; the cyclone entry uses the shared constant instead of a
// literal. The order of this table is the order of the menu.
const OverlayItem kOverlayItems[] = {
    {"Mwind", "Mean Wind Speed", 1}, {"Gale", "% Occurence of Gales", 2}, {"Wave", "Wave Height", 3},
    {"Seat", "Sea Temperature", 4},  {"Airt", "Air Temperature", 5},      {"Dewp", "Dew Point", 6},
    {"Pres", "Atmospheric Pressure", 7}, {"Hvy", "% Heavy Icing", 8},     {"Lgt", "% Light Icing", 9},
    {"Cycl", "Tropical Cyclone Chance", tsr2::kCycloneChanceParameter},
};

}  // namespace

// Creates an action owned by the window and registers it in actions_ under `name`, so
// Command(name) and the actions_[...] lookups in the builders find it. An empty key or icon leaves
// that property unset. The icon comes from ToolIcon by its short name. Reusing a name replaces the
// earlier hash entry, but the earlier action still exists as a child of the window.
QAction* MainWindow::Add(const QString& name, const QString& text, const QKeySequence& key, const QString& icon)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    if (!icon.isEmpty()) a->setIcon(ToolIcon(icon));
    actions_.insert(name, a);
    return a;
}

// Names missing from actions_ give a null from value() and are skipped, so a misspelt name
// disables nothing and raises no error.
void MainWindow::Disable(const QStringList& names)
{
    for (const QString& n : names)
        if (QAction* a = actions_.value(n)) a->setEnabled(false);
}

// Fills actions_ and must run before BuildMenus and BuildToolBars, which look actions up by name.
// Most lambdas dereference their controller only when triggered. The undo and redo actions,
// however, call undo_->group() right away, so undo_ must already exist when this runs.
void MainWindow::BuildActions()
{
    // File
    connect(Add("miNewPassage", "&New Passage", QKeySequence("Ctrl+N"), "new"), &QAction::triggered, this,
            [this]() { files_->NewPassage(); });
    connect(Add("miOpenPassage", "&Open Passage", QKeySequence("Ctrl+O"), "open"), &QAction::triggered, this,
            [this]() { files_->Open(); });
    connect(Add("miImportTable", "Table"), &QAction::triggered, this, [this]() { exchange_->ImportTable(); });
    connect(Add("miImportMaxSea", "MaxSea WPT File"), &QAction::triggered, this,
            [this]() { exchange_->ImportMaxSea(); });
    connect(Add("miImportGPX", "GPX"), &QAction::triggered, this, [this]() { exchange_->ImportGpx(); });
    connect(Add("miClosePassage", "&Close Passage"), &QAction::triggered, this, [this]() { files_->Close(); });
    connect(Add("miSavePassage", "&Save Passage", QKeySequence("Ctrl+S"), "save"), &QAction::triggered, this,
            [this]() { files_->Save(); });
    connect(Add("miSavePassageAs", "Save Passage &As...", QKeySequence("Ctrl+A")), &QAction::triggered, this,
            [this]() { files_->SaveAs(); });
    connect(Add("miExportGPX", "&GPX", QKeySequence("Ctrl+G")), &QAction::triggered, this,
            [this]() { exchange_->Export(tsr2::ExportFormat::Gpx); });
    connect(Add("miExportKML", "&KML", QKeySequence("Ctrl+K")), &QAction::triggered, this,
            [this]() { exchange_->Export(tsr2::ExportFormat::Kml); });
    // Seven actions named miReport0 to miReport6. Each captures its index and calls Run with the
    // matching caption. Afterwards it copies whatever ReportCommands recorded as the last report,
    // so LastReport() follows ReportCommands rather than the caption that was clicked.
    for (int i = 0; i < 7; ++i)
        connect(Add(QStringLiteral("miReport%1").arg(i), QString::fromLatin1(kReportNames[i])), &QAction::triggered, this,
                [this, i]() {
                    reports_->Run(QString::fromLatin1(kReportNames[i]));
                    lastReport_ = reports_->LastReport();
                });
    connect(Add("miSaveMapImage", "Save &Map Image"), &QAction::triggered, this, [this]() { SaveMapImageCommand(); });
    connect(Add("miSaveMapImageAtSize", "Save Map Image at Si&ze..."), &QAction::triggered, this,
            [this]() { SaveMapImageCommand(true); });
    connect(Add("miExit", "&Exit"), &QAction::triggered, this, &MainWindow::ExitCommand);
    // Edit
    for (const bool redo : {false, true}) {
        // The undo and redo actions come from the QUndoGroup, so their text and enabled state
        // follow the group's active stack, not actions_.
        QAction* a = redo ? undo_->group()->createRedoAction(this, QStringLiteral("&Redo"))
                          : undo_->group()->createUndoAction(this, QStringLiteral("&Undo"));
        a->setObjectName(redo ? QStringLiteral("miRedo") : QStringLiteral("miUndo"));
        // Redo answers both Ctrl+Shift+Z and Ctrl+Y. Undo has only Ctrl+Z.
        a->setShortcuts(redo ? QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}
                             : QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
        a->setIcon(QIcon::fromTheme(redo ? QStringLiteral("edit-redo") : QStringLiteral("edit-undo")));
        // Adding each action to the window makes its shortcuts live anywhere in the window,
        // whether or not the action sits in a menu.
        addAction(a);
        // Registered under its object name, the same as actions made by Add, so Command("miUndo")
        // works.
        actions_.insert(a->objectName(), a);
    }
    // No trigger is connected for these two here, and both are disabled at the end of this method.
    Add("miDeleteWaypoint", "&Delete Waypoint", QKeySequence("Ctrl+D"));
    Add("miInsertWaypoint", "&Insert Waypoint", QKeySequence("Ctrl+I"));
    connect(Add("miReversePassage", "&Reverse Passage", QKeySequence("Ctrl+R")), &QAction::triggered, this,
            &MainWindow::ReversePassageCommand);
    connect(Add("miWaypointList", "Waypoint List", QKeySequence(Qt::Key_F2)), &QAction::triggered, this, [this]() {
        // If the selected map object is a waypoint, its title is parsed as a number and that
        // number is handed to the editor. With no selection, another kind of object, or a
        // non-numeric title, 0 is passed.
        const tsr2::MapObjectRef sel = map_->selected();
        const bool wp = sel.isValid() && sel.object()->tag == tsr2::kWaypointTag;
        waypoints_->EditWaypoints(wp ? sel.object()->title.toInt() : 0);
    });
    Add("miVesselProfile", "&Vessel Speed Profile", QKeySequence(Qt::Key_F3));
    Add("miLocations", "&Locations", QKeySequence("Ctrl+L"));
    // Tools
    Add("miZoomIn", "&In", {}, "zoomin");
    Add("miZoomOut", "&Out", {}, "zoomout");
    Add("miZoomAll", "&All", {}, "zoomall");
    Add("miZoomToPassage", "Zoom to &Passage", QKeySequence("Ctrl+0"));
    Add("miGPS", "GPS Interface");
    connect(Add("miFindRoute", "Find &Route..."), &QAction::triggered, this, [this]() {
        // Each planning command first leaves add-waypoint mode so map clicks stop adding points
        // before the dialog opens.
        LeaveAddMode();
        planning_->OpenRouteFinder();
    });
    connect(Add("miDeparturePlanner", "&Departure Planner..."), &QAction::triggered, this, [this]() {
        LeaveAddMode();
        planning_->OpenDeparturePlanner();
    });
    connect(Add("miCheckLand", "Check Passage for &Land"), &QAction::triggered, this, [this]() {
        LeaveAddMode();
        planning_->ShowLandCheck();
    });
    Add("miImportV1Locations", "Import TSR1.x Locations");
    // Options
    Add("miPreferences", "&Preferences", QKeySequence("Ctrl+P"));
    // QActionGroup is exclusive by default, so only one projection menu item can be checked at a
    // time.
    projectionMenuGroup_ = new QActionGroup(this);
    for (const auto& [n, t] : {std::pair{"miSpherical", "&Spherical"}, std::pair{"miMercator", "&Mercator"},
                               std::pair{"miCartesian", "&Cartesian"}}) {
        QAction* a = Add(QString::fromLatin1(n), QString::fromLatin1(t));
        a->setCheckable(true);
        projectionMenuGroup_->addAction(a);
    }
    // Help
    connect(Add("miHelpContents", "Contents...", QKeySequence::HelpContents), &QAction::triggered, this,
            &MainWindow::HelpContents);
    connect(Add("miAreaWeather", "Area Weather Summaries..."), &QAction::triggered, help_,
            [this]() { help_->ShowContext(helpcontext::AreaWeatherSummaries); });
    Add("miCheckUpdate", "Check Web For TSR2 Update...");
    connect(Add("miWeb", "Kelpforge on the &Web"), &QAction::triggered, this, &MainWindow::OpenWebSite);
    connect(Add("miAbout", "&About"), &QAction::triggered, this, &MainWindow::About);

    // Tool buttons of their own.
    connect(Add("tbReports", "Reports", {}, "reports"), &QAction::triggered, this, [this]() { reports_->RunLast(); });
    // Exclusive pair: checking one unchecks the other. Having Stop checked at start means the
    // window begins outside add mode.
    addGroup_ = new QActionGroup(this);
    for (const auto& [n, t, i] : {std::tuple{"tbAddWaypoints", "Add Waypoints", "add"},
                                  std::tuple{"tbStopAddingWaypoints", "Stop Adding Waypoints", "stop"}}) {
        QAction* a = Add(QString::fromLatin1(n), QString::fromLatin1(t), {}, QString::fromLatin1(i));
        a->setCheckable(true);
        addGroup_->addAction(a);
    }
    actions_["tbStopAddingWaypoints"]->setChecked(true);
    Add("tbWeatherOverlays", "Weather Overlays", {}, "overlays");
    for (const auto& [n, t, i] : {std::tuple{"tbWindRose", "Show/Hide Wind Rose Overlay", "windrose"},
                                  std::tuple{"tbCurrentRose", "Show/Hide Current Rose Overlay", "currentrose"},
                                  std::tuple{"tbCycloneTracks", "Show/Hide Tropical Cyclones Overlay", "cyclones"},
                                  std::tuple{"tbGrid", "Show/Hide Map Grid", "grid"},
                                  std::tuple{"tbTexture", "Show/Hide Texture Map", "texture"},
                                  std::tuple{"tbDisplayNoonPositions", "Show/Hide Noon Positions", "noon"},
                                  std::tuple{"tbInstantReport", "Show/Hide Instant Reports", "instant"},
                                  std::tuple{"tbGPS", "Show/Hide GPS Location", "gps"}}) {
        // Each of these is a plain on/off toggle. Of them, only tbGrid starts checked.
        Add(QString::fromLatin1(n), QString::fromLatin1(t), {}, QString::fromLatin1(i))->setCheckable(true);
    }
    actions_["tbGrid"]->setChecked(true);
    Add("tbLocations", "Show/Hide Locations", {}, "locations");
    // toggled fires for programmatic setChecked as well as clicks, so setting this state in code
    // also runs NoonPositionsAction.
    connect(actions_["tbDisplayNoonPositions"], &QAction::toggled, this, [this]() { NoonPositionsAction(); });

    // The tool buttons and the menu items form two separate exclusive groups. They are kept in
    // agreement through SetProjectionIndex, not by sharing actions.
    projectionGroup_ = new QActionGroup(this);
    for (const auto& [n, t, i] : {std::tuple{"tbSpherical", "Spherical", "spherical"},
                                  std::tuple{"tbMercator", "Mercator", "mercator"},
                                  std::tuple{"tbCartesian", "Cartesian", "cartesian"}}) {
        QAction* a = Add(QString::fromLatin1(n), QString::fromLatin1(t), {}, QString::fromLatin1(i));
        a->setCheckable(true);
        projectionGroup_->addAction(a);
    }
    actions_["tbSpherical"]->setChecked(true);
    actions_["miSpherical"]->setChecked(true);
    // Menu and buttons show the same projection.
    const QStringList tb = {"tbSpherical", "tbMercator", "tbCartesian"};
    const QStringList mi = {"miSpherical", "miMercator", "miCartesian"};
    for (int i = 0; i < 3; ++i) {
        // Index 0, 1 and 2 mean spherical, Mercator and Cartesian, the same numbering
        // ProjectionIndex uses. triggered fires only on user activation, so the initial setChecked
        // calls above do not call SetProjectionIndex.
        connect(actions_[tb[i]], &QAction::triggered, this, [this, i]() { SetProjectionIndex(i); });
        connect(actions_[mi[i]], &QAction::triggered, this, [this, i]() { SetProjectionIndex(i); });
    }
    for (const char* z : {"ZoomIn", "ZoomOut", "ZoomAll"}) {
        // z + 4 skips the "Zoom" prefix. For "ZoomIn" this gives tbZoomIn, caption "Zoom In" and
        // icon "zoomin".
        QAction* a = Add(QStringLiteral("tb%1").arg(QLatin1String(z)),
                         QStringLiteral("Zoom %1").arg(QLatin1String(z + 4)), {},
                         QLatin1String(z).toString().toLower());
        // Each zoom button forwards to the menu action of the same name. The menu actions were
        // created earlier in this method, so the lookup finds them.
        connect(a, &QAction::triggered, actions_[QStringLiteral("mi%1").arg(QLatin1String(z))], &QAction::trigger);
    }
    // QAction's default tool tip is its text with '&' removed. Comparing against that picks out
    // the tb actions with no tool tip of their own and sets the text as an explicit tool tip.
    // text() returns a copy, so remove() does not change the caption.
    for (QAction* a : actions_) {
        if (a->objectName().startsWith(QLatin1String("tb")) && a->toolTip() == a->text().remove('&'))
            a->setToolTip(a->text());
    }
    // The Reports button alone gets a tool tip different from its caption.
    actions_["tbReports"]->setToolTip(QStringLiteral("Run Reports"));

    // Not built yet: visible, not usable.
    Disable({"miDeleteWaypoint", "miInsertWaypoint", "miZoomIn", "miZoomOut", "miZoomAll", "miAreaWeather",
             "miCheckUpdate", "tbAddWaypoints", "tbStopAddingWaypoints", "tbWeatherOverlays", "tbWindRose",
             "tbCurrentRose", "tbCycloneTracks", "tbGrid", "tbTexture", "tbDisplayNoonPositions", "tbInstantReport",
             "tbZoomIn", "tbZoomOut", "tbZoomAll", "miSpherical", "miMercator", "miCartesian",
             "tbSpherical", "tbMercator", "tbCartesian"});
    // miAreaWeather is in the list above and is enabled again here, so it ends up enabled.
    actions_["miAreaWeather"]->setEnabled(true);
}

// Must run after BuildActions. QHash::operator[] inserts a null entry for any unknown key, so
// every name used here must match one that BuildActions added. recent_ must also exist, since the
// File menu is handed to it.
void MainWindow::BuildMenus()
{
    QMenuBar* mb = menuBar();
    fileMenu_ = mb->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("mnuFile"));
    fileMenu_->addAction(actions_["miNewPassage"]);
    fileMenu_->addAction(actions_["miOpenPassage"]);
    QMenu* imp = fileMenu_->addMenu(QStringLiteral("&Import Passage From..."));
    imp->setObjectName(QStringLiteral("mnuImport"));
    imp->addAction(actions_["miImportTable"]);
    imp->addAction(actions_["miImportMaxSea"]);
    imp->addAction(actions_["miImportGPX"]);
    fileMenu_->addAction(actions_["miClosePassage"]);
    fileMenu_->addSeparator();
    fileMenu_->addAction(actions_["miSavePassage"]);
    fileMenu_->addAction(actions_["miSavePassageAs"]);
    // Ctrl+X belongs to this submenu too, but a Qt submenu cannot carry a shortcut;
    // Alt+F, X opens it, and Ctrl+G / Ctrl+K reach its items directly.
    QMenu* exp = fileMenu_->addMenu(QStringLiteral("E&xport Passage As..."));
    exp->setObjectName(QStringLiteral("mnuExport"));
    exp->addAction(actions_["miExportGPX"]);
    exp->addAction(actions_["miExportKML"]);
    fileMenu_->addSeparator();
    reportsMenu_ = fileMenu_->addMenu(QStringLiteral("&Reports"));
    reportsMenu_->setObjectName(QStringLiteral("mnuReports"));
    for (int i = 0; i < 7; ++i) reportsMenu_->addAction(actions_[QStringLiteral("miReport%1").arg(i)]);
    fileMenu_->addAction(actions_["miSaveMapImage"]);
    fileMenu_->addAction(actions_["miSaveMapImageAtSize"]);
    fileMenu_->addSeparator();
    // This second separator is the anchor passed to RecentFiles::AttachToMenu as its place in the
    // File menu, just above Exit.
    exitSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addAction(actions_["miExit"]);
    recent_->AttachToMenu(fileMenu_, exitSeparator_);

    QMenu* edit = mb->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->addAction(actions_["miUndo"]);
    edit->addAction(actions_["miRedo"]);
    edit->addSeparator();
    for (const char* n : {"miDeleteWaypoint", "miInsertWaypoint", "miReversePassage"}) edit->addAction(actions_[n]);
    edit->addSeparator();
    for (const char* n : {"miWaypointList", "miVesselProfile", "miLocations"}) edit->addAction(actions_[n]);

    QMenu* tools = mb->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    QMenu* zoom = tools->addMenu(QStringLiteral("&Zoom"));
    for (const char* n : {"miZoomIn", "miZoomOut", "miZoomAll", "miZoomToPassage"}) zoom->addAction(actions_[n]);
    tools->addAction(actions_["miGPS"]);
    tools->addAction(actions_["miImportV1Locations"]);
    tools->addSeparator();
    tools->addAction(actions_["miFindRoute"]);
    tools->addAction(actions_["miDeparturePlanner"]);
    tools->addAction(actions_["miCheckLand"]);

    QMenu* opts = mb->addMenu(QStringLiteral("&Options"));
    opts->setObjectName(QStringLiteral("mnuOptions"));
    opts->addAction(actions_["miPreferences"]);
    QMenu* proj = opts->addMenu(QStringLiteral("&Map Projection"));
    for (const char* n : {"miSpherical", "miMercator", "miCartesian"}) proj->addAction(actions_[n]);

    QMenu* help = mb->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actions_["miHelpContents"]);
    help->addAction(actions_["miAreaWeather"]);
    help->addSeparator();
    help->addAction(actions_["miCheckUpdate"]);
    help->addAction(actions_["miWeb"]);
    help->addSeparator();
    help->addAction(actions_["miAbout"]);

    // The passage menu of the tab strip.
    passageMenu_ = new QMenu(this);
    passageMenu_->setObjectName(QStringLiteral("pmPassage"));
    auto* pmClose = passageMenu_->addAction(QStringLiteral("&Close Passage"));
    pmClose->setObjectName(QStringLiteral("pmClosePassage"));
    connect(pmClose, &QAction::triggered, actions_["miClosePassage"], &QAction::trigger);
    auto* pmSave = passageMenu_->addAction(QStringLiteral("&Save Passage"));
    pmSave->setObjectName(QStringLiteral("pmSavePassage"));
    pmSave->setShortcut(QKeySequence("Ctrl+S"));
    // WidgetShortcut limits these duplicated Ctrl+S and Ctrl+A keys to the menu widget itself.
    // Elsewhere in the window the main menu actions answer those keys.
    pmSave->setShortcutContext(Qt::WidgetShortcut);
    connect(pmSave, &QAction::triggered, actions_["miSavePassage"], &QAction::trigger);
    auto* pmSaveAs = passageMenu_->addAction(QStringLiteral("Save Passage &As ..."));
    pmSaveAs->setObjectName(QStringLiteral("pmSavePassageAs"));
    pmSaveAs->setShortcut(QKeySequence("Ctrl+A"));
    pmSaveAs->setShortcutContext(Qt::WidgetShortcut);
    connect(pmSaveAs, &QAction::triggered, actions_["miSavePassageAs"], &QAction::trigger);
    auto* pmProfile = passageMenu_->addAction(QStringLiteral("&Vessel Speed Profile"));
    pmProfile->setObjectName(QStringLiteral("pmVesselProfile"));
    connect(pmProfile, &QAction::triggered, actions_["miVesselProfile"], &QAction::trigger);
    // Starts with the same enabled state as miVesselProfile. Every later change to that action is
    // copied across through its changed signal.
    pmProfile->setEnabled(actions_["miVesselProfile"]->isEnabled());
    connect(actions_["miVesselProfile"], &QAction::changed, pmProfile,
            [pmProfile, this]() { pmProfile->setEnabled(actions_["miVesselProfile"]->isEnabled()); });

    // The weather overlay parameters.
    overlayMenu_ = new QMenu(this);
    overlayMenu_->setObjectName(QStringLiteral("pmOverlay"));
    auto* og = new QActionGroup(this);
    for (const OverlayItem& it : kOverlayItems) {
        QAction* a = overlayMenu_->addAction(QString::fromLatin1(it.text));
        a->setObjectName(QString::fromLatin1(it.name));
        a->setData(it.parameter);
        a->setCheckable(true);
        a->setChecked(it.parameter == 1);
        og->addAction(a);
    }
    overlayMenu_->setEnabled(false);
}

// Needs reportsMenu_ and overlayMenu_ from BuildMenus, so it must run after that method. It also
// creates month_ and tabs_.
void MainWindow::BuildToolBars()
{
    topBar_ = addToolBar(QStringLiteral("Tools"));
    topBar_->setObjectName(QStringLiteral("tbTop"));
    topBar_->setMovable(false);
    topBar_->setIconSize(QSize(22, 22));
    // Adds the action, then attaches the menu to its tool button in MenuButtonPopup mode: clicking
    // the button runs the action and its arrow opens the menu. The button is renamed, for example
    // to tbReportsButton. If the widget is not a QToolButton, no menu is attached.
    auto dropDown = [this](const char* name, QMenu* menu) {
        topBar_->addAction(actions_[name]);
        auto* b = qobject_cast<QToolButton*>(topBar_->widgetForAction(actions_[name]));
        if (b) {
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
            b->setObjectName(QString::fromLatin1(name) + QLatin1String("Button"));
        }
    };
    dropDown("tbReports", reportsMenu_);
    topBar_->addSeparator();
    topBar_->addAction(actions_["miNewPassage"]);
    topBar_->addAction(actions_["miOpenPassage"]);
    topBar_->addAction(actions_["miSavePassage"]);
    topBar_->addSeparator();
    topBar_->addAction(actions_["tbAddWaypoints"]);
    topBar_->addAction(actions_["tbStopAddingWaypoints"]);
    topBar_->addSeparator();
    dropDown("tbWeatherOverlays", overlayMenu_);
    topBar_->addAction(actions_["tbWindRose"]);
    topBar_->addAction(actions_["tbCurrentRose"]);
    topBar_->addAction(actions_["tbCycloneTracks"]);
    // The menu is created empty and parented to the window.
    auto* locMenu = new QMenu(this);  // its arrow opens the location class selector (BuildMap)
    locMenu->setObjectName(QStringLiteral("pmLocationClasses"));
    dropDown("tbLocations", locMenu);
    topBar_->addAction(actions_["tbGrid"]);
    topBar_->addAction(actions_["tbTexture"]);
    topBar_->addAction(actions_["tbDisplayNoonPositions"]);
    topBar_->addSeparator();
    topBar_->addAction(actions_["tbInstantReport"]);
    topBar_->addAction(actions_["tbGPS"]);
    topBar_->addSeparator();
    topBar_->addAction(actions_["miUndo"]);
    topBar_->addAction(actions_["miRedo"]);
    // The three file buttons carry the names of the buttons, not the menu captions.
    for (const auto& [n, hint] : {std::pair{"miNewPassage", "New Passage"}, std::pair{"miOpenPassage", "Open Passage"},
                                  std::pair{"miSavePassage", "Save Passage"}})
        if (QWidget* w = topBar_->widgetForAction(actions_[n])) w->setToolTip(QString::fromLatin1(hint));

    // Created with only a parent; this method does not place it in a tool bar area.
    bottomBar_ = new QToolBar(this);
    bottomBar_->setObjectName(QStringLiteral("tbBottom"));
    bottomBar_->setMovable(false);
    bottomBar_->setIconSize(QSize(20, 20));
    bottomBar_->addAction(actions_["tbSpherical"]);
    bottomBar_->addAction(actions_["tbMercator"]);
    bottomBar_->addAction(actions_["tbCartesian"]);
    bottomBar_->addSeparator();
    bottomBar_->addAction(actions_["tbZoomIn"]);
    bottomBar_->addAction(actions_["tbZoomOut"]);
    bottomBar_->addAction(actions_["tbZoomAll"]);
    bottomBar_->addSeparator();
    // The month control and the passage tab strip live on the bottom bar. The tabs expand to take
    // the width left over after the buttons.
    month_ = new MonthControl(bottomBar_);
    bottomBar_->addWidget(month_);
    tabs_ = new PassageTabs(bottomBar_);
    tabs_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bottomBar_->addWidget(tabs_);
}

}  // namespace tsr2::app
