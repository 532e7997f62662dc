// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include "settings/MapSettings.h"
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

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Absolute folder of a path with a trailing slash, e.g. "/maps/out/chart.png" gives "/maps/out/";
// the trailing slash is how the remembered image folder is stored.
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

}  // namespace

// Default options: the window makes its own prompts, opens no command-line file, and, with an
// empty autosave folder, creates no autosave controller.
MainWindow::MainWindow() : MainWindow(Options{}) {}

MainWindow::MainWindow(const Options& options, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setMinimumSize(200, 200);

    // Prompts given in the options are borrowed and must outlive the window; otherwise the window
    // owns them through ownPrompts_. prompts_ is set before any controller below, since each takes
    // *prompts_.
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<WidgetPrompts>(this);
        prompts_ = ownPrompts_.get();
    }
    ws_.SetPrompts(prompts_);
    tsr2::AttachWorkspace(ws_);
    commandLineFile_ = options.commandLineFile;

    // Main window creation: size, folders, magnetic variation date.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // 90% of the screen's available area, centred: for 1920×1040 available the window becomes
        // 1728×936 and is moved so its centre meets the area's centre.
        resize(qRound(g.width() * 0.9), qRound(g.height() * 0.9));
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
    // The magnetic variation date starts as today; ChooseMagVarDate replaces it, and the cursor
    // read-out reads it back through its magVarDate callback.
    magVarDate_ = QDate::currentDate();
    help_ = new HelpController(*prompts_, this);
    HelpController::SetInstance(help_);
    helpFile_ = HelpController::HelpFilePath();
    help_->HelpFileFound();

    recent_ = new RecentFiles(this);
    files_ = new FileCommands(ws_, *prompts_, *recent_, this);
    files_->leaveAddMode = [this]() { LeaveAddMode(); };
    files_->pressAddWaypoints = [this]() { PressAddWaypoints(); };
    // Noon refreshes go through a 100 ms timer that stops itself on timeout, so several requests
    // in quick succession lead to one NoonPositionsAction.
    files_->noonRefresh = [this]() { npTimer_.start(); };
    // Clears the simulator's shared current flag, which is what MainMapHost::resultsCurrent
    // reports to the map.
    files_->resultsStale = []() { tsr2::ProgramSimulator().SimulationCurrent = false; };
    exchange_ = new ExchangeCommands(ws_, *prompts_, this);
    exchange_->leaveAddMode = [this]() { LeaveAddMode(); };
    waypoints_ = new WaypointCommands(ws_, *prompts_, this);
    waypoints_->leaveAddMode = [this]() { LeaveAddMode(); };
    // These callbacks read month_ when they are called, not now, so they work as long as month_
    // exists by the time they run.
    waypoints_->month = [this]() { return month_->Month(); };
    waypoints_->resultsChanged = [this]() { RefreshInstantReport(); map_->update(); };
    planning_ = new tsr2::PlanningCommands(ws_, *prompts_, this);
    // Autosaves of unsaved work, written at each undo step (it hears each change first).
    if (!options.autosaveFolder.isEmpty()) autosave_ = new PassageAutosave(ws_, options.autosaveFolder, this);
    // Undo and redo of passage changes, for the passage in view.
    undo_ = new PassageUndo(ws_, this);
    // Connected before any change can happen, so the autosave hears every undo step.
    if (autosave_) connect(undo_, &PassageUndo::stepTaken, autosave_, &PassageAutosave::stepTaken);
    reports_ = new ReportCommands(ws_, *prompts_, this);
    reports_->leaveAddMode = [this]() { LeaveAddMode(); };
    reports_->month = [this]() { return month_->Month(); };
    reports_->mapPicture = [this]() { return map_->renderToImage(); };
    reports_->help = [this]() { HelpContents(); };
    // The simulator keeps whether its last run failed; the map reads that when it repaints.
    reports_->simulated = [this](bool) { map_->update(); };
    connect(recent_, &RecentFiles::openRequested, this, [this](const QString& path) {
        LeaveAddMode();
        files_->OpenFile(path);
    });

    // Order matters: the actions must exist before anything below looks them up in actions_; the
    // left panel makes globe_ and the weather labels, and the status bar makes status_, all of
    // which BuildMap and the cursor read-out use.
    BuildActions();
    BuildMenus();
    BuildToolBars();
    BuildLeftPanel();
    BuildStatusBar();

    // The map's events pass through this window's eventFilter, which uses its first paint after
    // start-up to emit mapShown.
    map_ = new tsr2::MapView(this);
    map_->setObjectName(QStringLiteral("gLarge"));
    map_->installEventFilter(this);
    planning_->AttachMap(map_);
    connect(planning_, &tsr2::PlanningCommands::landWarningsChanged, this,
            [this](const QStringList& w) { if (ir_) ir_->SetLandWarnings(w); });
    gps_ = new tsr2::GpsController(map_, this);
    gps_->speedInKnots = [] { return tsr2::Settings.Units.SpeedUnits == 0; };
    connect(actions_["miGPS"], &QAction::triggered, this, [this]() {
        LeaveAddMode();
        gps_->OpenInterface();
    });
    // When the GPS controller releases the location button, it is unchecked with its signals
    // blocked, so this toggled handler does not call SetLocationShown(false) back.
    connect(actions_["tbGPS"], &QAction::toggled, this, [this](bool down) { gps_->SetLocationShown(down); });
    connect(gps_, &tsr2::GpsController::locationButtonReleased, this, [this]() {
        const QSignalBlocker block(actions_["tbGPS"]);
        actions_["tbGPS"]->setChecked(false);
    });

    auto* central = new QWidget(this);
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(leftPanel_);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(map_, 1);
    right->addWidget(bottomBar_);
    h->addLayout(right, 1);
    setCentralWidget(central);

    // Repeats every 100 ms until ButtonTimerTick stops it; the noon timer below fires only once
    // per start.
    buttonTimer_.setInterval(100);
    connect(&buttonTimer_, &QTimer::timeout, this, &MainWindow::ButtonTimerTick);
    npTimer_.setInterval(100);
    connect(&npTimer_, &QTimer::timeout, this, [this]() {
        npTimer_.stop();
        NoonPositionsAction();
    });

    // Made before BuildMap because the map host holds a reference to it; the repaintMap set here
    // is replaced in BuildMap by one that also updates the legend labels.
    ir_ = new InstantReportWindow(ws_, *prompts_, this);
    ir_->month = [this]() { return month_->Month(); };
    ir_->otherViewers = [this]() {
        return actions_["tbDisplayNoonPositions"]->isChecked() || waypoints_->EditorOpen();
    };
    ir_->repaintMap = [this]() { map_->update(); };
    // Unchecks the toolbar button with signals blocked, so its toggled handler does not call
    // setVisible on a window that is already hiding.
    ir_->hidden = [this]() {
        const QSignalBlocker block(actions_["tbInstantReport"]);
        actions_["tbInstantReport"]->setChecked(false);
    };
    actions_["tbInstantReport"]->setEnabled(true);
    connect(actions_["tbInstantReport"], &QAction::toggled, this, [this](bool on) {
        ir_->setVisible(on);
        map_->update();
    });
    BuildMap();

    editors_ = new ProfilePreferenceCommands(ws_, *prompts_, this, this);
    editors_->leaveAddMode = [this]() { LeaveAddMode(); };
    editors_->resultsStale = []() { tsr2::ProgramSimulator().SimulationCurrent = false; };
    editors_->refreshInstantReport = [this]() { RefreshInstantReport(); };
    editors_->settingsApplied = [this]() {
        ApplyWeatherPanelSettings();
        navigation_->setWheelStep(tsr2::ReadInteger(tsr2::kWheelZoomStepSetting, tsr2::kDefaultWheelZoomStep));
        map_->update();
        globe_->update();
    };
    // modes_ exists only once BuildMap has run, which is why the editors are built after it.
    editors_->modes = modes_;
    connect(actions_["miVesselProfile"], &QAction::triggered, editors_, &ProfilePreferenceCommands::VesselProfile);
    connect(actions_["miPreferences"], &QAction::triggered, editors_, &ProfilePreferenceCommands::Preferences);

    // The id is kept so the destructor can unsubscribe before the members go.
    observerId_ = ws_.Subscribe([this](const tsr2::PassageEvent& ev) { OnWorkspaceEvent(ev); });
    // An index with no passage gives an empty hint.
    tabs_->SetHintProvider([this](int i) -> QString {
        const tsr2::PassageData* p = ws_.Passage(i);
        return p ? PassageTabs::PassageHint(Q(p->FileName), Q(p->Profile.FileName)) : QString();
    });
    connect(tabs_, &PassageTabs::tabActivated, this, [this](int i) {
        LeaveAddMode();
        ws_.ActivatePassage(i);
    });
    connect(tabs_, &PassageTabs::tabMenuRequested, this,
            [this](int, const QPoint& pos) { passageMenu_->popup(pos); });
    connect(month_, &MonthControl::monthChanged, this, &MainWindow::OnMonthChanged);

    marks_ = new PassageDocumentMarks(this, tabs_, ws_, QString::fromLatin1(kCaption), this);
    bottomBar_->addWidget(marks_->passageListButton());
    marks_->closeRequested = [this](int i) { files_->CloseTab(i); };
    // Releasing the mouse on the map ends the current undo gesture.
    connect(map_, &tsr2::MapView::mouseUp, undo_, &PassageUndo::endGesture);
    drops_ = new DropHandler(this, ws_, *prompts_, this);
    drops_->openPassage = [this](const QString& path) { return files_->OpenFile(path); };
    drops_->importMaxSea = [this](const QString& path) { return exchange_->ImportMaxSeaFile(path.toStdString()); };
    drops_->importGpx = [this](const QString& path) { return exchange_->ImportGpxFile(path.toStdString()); };

    // Keys are the window's before its controls'.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Removed first, so no key reaches this window's filter while it is being torn down.
    qApp->removeEventFilter(this);
    delete planning_;  // it listens to the workspace, a member that goes before the children
    planning_ = nullptr;
    ws_.Unsubscribe(observerId_);
    // Lambdas stored in the command controllers and Qt connections check these pointers for null
    // (RefreshInstantReport checks ir_, LeaveAddMode checks modes_), so each is reset once
    // deleted.
    TearDownViews();
}

void MainWindow::TearDownViews()
{
    // Who outlives whom: the workspace, the prompts and the map host are this window's
    // own members and outlive everything that refers to them. Those users are Qt
    // children, which Qt would delete only after the members are gone, so they are
    // deleted here first, users before what they use: the map controller (it calls the
    // map host and observes the workspace; the maps themselves outlive it), then the
    // map host (it reads the instant report), then the instant report and the command
    // controllers.
    delete directEditing_;  // it uses the map controller
    directEditing_ = nullptr;
    // After this, LeaveAddMode, PressAddWaypoints and SetProjectionIndex skip the map controller.
    delete modes_;
    modes_ = nullptr;
    host_.reset();
    delete ir_;
    ir_ = nullptr;
    delete exchange_;
    exchange_ = nullptr;
    delete files_;
    files_ = nullptr;
    // The undo stacks, the autosaves and the title marks observe the workspace too.
    delete undo_;
    undo_ = nullptr;
    delete autosave_;
    autosave_ = nullptr;
    delete marks_;
    marks_ = nullptr;
}

void MainWindow::BuildLeftPanel()
{
    leftPanel_ = new QWidget(this);
    leftPanel_->setObjectName(QStringLiteral("pnlLeft"));
    // 113 is only the starting width; the end of this function widens the panel when its contents
    // need more.
    leftPanel_->setFixedWidth(113);
    auto* v = new QVBoxLayout(leftPanel_);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(2);
    globe_ = new tsr2::MapView(leftPanel_);
    globe_->setObjectName(QStringLiteral("gSmall"));
    globe_->setFixedSize(111, 112);
    globe_->setProjection(tsr2::MapProjectionKind::Spherical);
    globe_->setInteractive(false);
    globe_->setFocusPolicy(Qt::NoFocus);
    v->addWidget(globe_, 0, Qt::AlignHCenter);

    auto* scroll = new QScrollArea(leftPanel_);
    scroll->setObjectName(QStringLiteral("sbWeather"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlWeather"));
    // A narrow panel: an 11-pixel face keeps the longest caption on one line.
    QFont small = panel->font();
    small.setPixelSize(11);
    panel->setFont(small);
    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(3, 2, 3, 2);
    pv->setSpacing(1);
    // Never squeezed below its lines: a short window scrolls the panel instead of cutting them.
    pv->setSizeConstraint(QLayout::SetMinimumSize);
    // These helpers add labels to the panel's layout in call order, so the order of the calls
    // below is the panel's top-to-bottom order.
    auto caption = [panel, pv](const QString& text, const QString& name) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        pv->addWidget(l);
        return l;
    };
    auto value = [panel, pv](const QString& name) {
        auto* l = new QLabel(panel);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pv->addWidget(l);
        return l;
    };
    auto picture = [panel, pv](const QString& name) {
        auto* l = new QLabel(panel);
        l->setObjectName(name);
        l->setFixedSize(100, 100);
        l->setAlignment(Qt::AlignCenter);
        pv->addWidget(l, 0, Qt::AlignHCenter);
        return l;
    };
    weather_.windRoseCaption = caption(QStringLiteral("Wind Rose:"), QStringLiteral("lblWindRose"));
    weather_.windRosePicture = picture(QStringLiteral("imgWindRose"));
    weather_.windWeighted = value(QStringLiteral("lblWindWeightedAvg"));
    weather_.windWeighted->setText(QStringLiteral("Weighted Avg:"));
    weather_.windHighest = value(QStringLiteral("lblWindHighest"));
    weather_.windHighest->setText(QStringLiteral("Highest %:"));
    weather_.currentRoseCaption = caption(QStringLiteral("Current Rose:"), QStringLiteral("lblCurrentRose"));
    weather_.currentRosePicture = picture(QStringLiteral("imgCurrentRose"));
    weather_.currentWeighted = value(QStringLiteral("lblCurrentWeightedAvg"));
    weather_.currentWeighted->setText(QStringLiteral("Weighted Avg:"));
    weather_.currentHighest = value(QStringLiteral("lblCurrentHighest"));
    weather_.currentHighest->setText(QStringLiteral("Highest %:"));
    // Rose pictures or text lines, as the settings say; pictures until the settings are read.
    for (QLabel* l : {weather_.windWeighted, weather_.windHighest, weather_.currentWeighted, weather_.currentHighest}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->hide();
    }
    // Each row is a caption and an object name stem: {"% Gales:", "Gales"} makes lblGales and
    // lblGalesValue. Captions and values are appended together, so index i pairs a caption with
    // its value label.
    const char* const items[][2] = {
        {"Mean Wind Speed:", "MeanWindSpeed"}, {"% Gales:", "Gales"},
        {"Wave Height:", "WaveHeight"},        {"Sea Temperature:", "SeaTemperature"},
        {"Air Temperature:", "AirTemperature"}, {"Dew Point:", "DewPoint"},
        {"Atmospheric Press:", "Pressure"},    {"% Heavy Icing:", "HeavyIcing"},
        {"% Light Icing:", "LightIcing"}};
    for (const auto& it : items) {
        weather_.captions << caption(QString::fromLatin1(it[0]), QStringLiteral("lbl%1").arg(QLatin1String(it[1])));
        weather_.values << value(QStringLiteral("lbl%1Value").arg(QLatin1String(it[1])));
    }
    // The month's tropical cyclone chance at the cursor; hidden without the climatology.
    weather_.cyclones = new QLabel(panel);
    weather_.cyclones->setObjectName(QStringLiteral("lblTropicalCyclones"));
    weather_.cyclones->setWordWrap(true);
    weather_.cyclones->hide();
    pv->addWidget(weather_.cyclones);
    pv->addStretch();
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    v->addWidget(scroll, 1);
    // Wide enough for the longest line beside the scroll bar a short window brings.
    const int needed = panel->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 2;
    leftPanel_->setFixedWidth(std::max(113, needed));
}

void MainWindow::BuildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar"));
    sb->setSizeGripEnabled(false);
    // Three sunken panels: position, magnetic variation and a blank third; the second gets the
    // event filter, so a click on it opens the date chooser.
    const char* texts[3] = {"Lat/Lon:", "Magnetic Variation:", ""};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(QString::fromLatin1(texts[i]), sb);
        status_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status_[i]->setFrameShape(QFrame::Panel);
        status_[i]->setFrameShadow(QFrame::Sunken);
        sb->addWidget(status_[i]);
    }
    FitStatusPanels();
    status_[1]->installEventFilter(this);
}

void MainWindow::FitStatusPanels()
{
    // The designed widths at least; wider where the font needs it.
    FitReadoutPanel(status_[0], PositionReadoutSamples(), 170);
    FitReadoutPanel(status_[1], MagneticVariationSamples(), 300);
    FitReadoutPanel(status_[2], {}, 50);
}

QWidget* MainWindow::MapArea() const
{
    return map_;
}

void MainWindow::BuildMap()
{
    // The host is built first because MapModes takes it, direct editing needs modes_, and the
    // cursor read-out needs the passage layers, the weather labels and the status panels.
    host_ = std::make_unique<MainMapHost>(ws_, *ir_, *prompts_);
    host_->month = [this]() { return month_->Month(); };
    modes_ = new tsr2::MapModes(map_, globe_, &ws_, host_.get(), this);
    navigation_ = new tsr2::MapNavigation(map_, this);
    navigation_->setWheelStep(tsr2::ReadInteger(tsr2::kWheelZoomStepSetting, tsr2::kDefaultWheelZoomStep));
    // The small globe repaints whenever the main map's view changes.
    connect(navigation_, &tsr2::MapNavigation::viewChanged, globe_, qOverload<>(&QWidget::update));
    directEditing_ = new tsr2::MapDirectEditing(map_, modes_, &ws_, this);
    auto* hint = new QLabel(statusBar());
    hint->setObjectName(QStringLiteral("StatusHint"));
    statusBar()->addWidget(hint, 1);
    connect(directEditing_, &tsr2::MapDirectEditing::hintChanged, hint, &QLabel::setText);
    connect(actions_["miZoomToPassage"], &QAction::triggered, this, [this]() {
        if (ws_.Active()) navigation_->zoomToPassage(*ws_.Active());
    });
    // The legend bar's end values are the track's scale, so they follow every computation.
    ir_->repaintMap = [this]() {
        // The labels change only when results are current and there are at least two points;
        // otherwise they keep their previous text, while the map is repainted in every case.
        if (tsr2::ProgramSimulator().SimulationCurrent &&
            tsr2::ProgramSimulator().Count() >= 2) {
            const tsr2::TrackColours tc = tsr2::ComputeTrackColours(host_->trackPoints(), host_->trackScale());
            ir_->lblMinValue->setText(tc.bottomLabel);
            ir_->lblMaxValue->setText(tc.topLabel);
        }
        map_->update();
    };

    auto* add = actions_["tbAddWaypoints"];
    auto* stop = actions_["tbStopAddingWaypoints"];
    connect(add, &QAction::triggered, modes_, &tsr2::MapModes::addWaypoints);
    connect(stop, &QAction::triggered, modes_, &tsr2::MapModes::stopAddingWaypoints);
    // Entering add mode checks the add button and leaving it checks the stop button.
    connect(modes_, &tsr2::MapModes::addingModeChanged, this, [add, stop](bool adding) {
        (adding ? add : stop)->setChecked(true);
    });
    connect(actions_["miZoomIn"], &QAction::triggered, modes_, &tsr2::MapModes::zoomIn);
    connect(actions_["miZoomOut"], &QAction::triggered, modes_, &tsr2::MapModes::zoomOut);
    connect(actions_["miZoomAll"], &QAction::triggered, modes_, &tsr2::MapModes::zoomAll);
    connect(modes_, &tsr2::MapModes::projectionChanged, this,
            [this](tsr2::MapProjectionKind k) { SetProjectionIndex(static_cast<int>(k)); });
    connect(actions_["tbGrid"], &QAction::toggled, modes_, &tsr2::MapModes::setGridShown);
    connect(actions_["tbTexture"], &QAction::toggled, modes_, &tsr2::MapModes::setTextureShown);
    connect(actions_["miDeleteWaypoint"], &QAction::triggered, this, &MainWindow::DeleteWaypointCommand);
    connect(actions_["miInsertWaypoint"], &QAction::triggered, modes_, &tsr2::MapModes::insertCommand);
    // The weather overlays and the cursor read-outs live in their own controllers.
    weatherOverlays_ = new WeatherOverlayCommands(map_, *prompts_, this, [this]() { return month_->Month(); },
                                                  Q(tsr2::ProgramFolder()), this);
    host_->overlays = [this](QPainter& p, tsr2::MapView& m) { weatherOverlays_->drawOverlays(p, m); };
    connect(actions_["tbWindRose"], &QAction::toggled, weatherOverlays_, &WeatherOverlayCommands::setWindShown);
    connect(actions_["tbCurrentRose"], &QAction::toggled, weatherOverlays_, &WeatherOverlayCommands::setCurrentShown);
    connect(actions_["tbCycloneTracks"], &QAction::toggled, this, [this](bool on) {
        // Without the track file the button springs back (the overlay has said why).
        if (!weatherOverlays_->setCyclonesShown(on) && on) {
            const QSignalBlocker block(actions_["tbCycloneTracks"]);
            actions_["tbCycloneTracks"]->setChecked(false);
        }
    });
    connect(actions_["tbWeatherOverlays"], &QAction::triggered, this, [this]() {
        LeaveAddMode();
        weatherOverlays_->toggleOverlay();
    });
    // Each overlay menu action carries its parameter number in its data.
    for (QAction* a : overlayMenu_->actions())
        connect(a, &QAction::triggered, this, [this, a]() { weatherOverlays_->chooseParameter(a->data().toInt()); });
    // The flag is stored and the button held down; while the overlay is on, the timer presses the
    // button again if it pops up.
    connect(weatherOverlays_, &WeatherOverlayCommands::overlayChanged, this, [this](bool on) {
        overlayOn_ = on;
        if (auto* b = qobject_cast<QToolButton*>(topBar_->widgetForAction(actions_["tbWeatherOverlays"]))) b->setDown(on);
        if (on) buttonTimer_.start();
    });
    overlayMenu_->setEnabled(true);
    readout_ = new CursorReadout(map_, &ws_, modes_->passageLayers(), weather_, status_[0], status_[1],
                                 tsr2::ProgramPath("WMM.COF"), this);
    readout_->month = [this]() { return month_->Month(); };
    readout_->magVarDate = [this]() { return magVarDate_; };

    // The waypoint menu of the map.
    waypointMenu_ = new QMenu(this);
    waypointMenu_->setObjectName(QStringLiteral("pmWaypoint"));
    // Each menu item mirrors a main action: triggering it triggers the target, and its enabled
    // state follows the target's changed signal. An item with no target starts disabled.
    auto item = [this](const char* text, const char* name, QAction* target) {
        QAction* a = waypointMenu_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        if (target) {
            connect(a, &QAction::triggered, target, &QAction::trigger);
            a->setEnabled(target->isEnabled());
            connect(target, &QAction::changed, a, [a, target]() { a->setEnabled(target->isEnabled()); });
        } else {
            a->setEnabled(false);
        }
        return a;
    };
    item("Delete Waypoint", "pmDeleteWaypoint", actions_["miDeleteWaypoint"]);
    item("Insert Waypoint", "pmInsertWaypoint", actions_["miInsertWaypoint"]);
    QAction* stopItem = item("Stop Adding Waypoints", "pmStopAdding", nullptr);
    stopItem->setEnabled(true);
    connect(stopItem, &QAction::triggered, this, [this]() {
        LeaveAddMode();
        map_->update();
    });
    item("Close Passage", "pmWPClosePassage", actions_["miClosePassage"]);
    item("Reverse Passage", "pmWPReversePassage", actions_["miReversePassage"]);
    item("Edit Waypoint", "pmEditWaypoint", actions_["miWaypointList"]);
    item("Vessel Speed Profile", "pmWPVesselProfile", actions_["miVesselProfile"]);
    QAction* optimise = item("Optimize Following Leg", "pmOptimize", nullptr);
    optimise->setEnabled(true);
    connect(optimise, &QAction::triggered, this, [this]() {
        // The optimiser dialog is created once as a child and found again later; its callbacks
        // read the settings and the month each time they run, not at creation.
        auto* dialog = findChild<tsr2::OptimiserDialog*>();
        if (!dialog)
            dialog = new tsr2::OptimiserDialog(
                {&ws_, prompts_, [] { return tsr2::MakePilotChartSource(tsr2::ProgramPath("Pilot Chart Data/")); },
                 [this] { return tsr2::SimulationSettingsFrom(tsr2::Settings, month_->Month()); },
                 [] { return tsr2::Settings.Units; }, [] { return tsr2::MapColours::FromSettings(tsr2::Settings).gcLines; },
                 map_},
                this);
        const tsr2::MapObjectRef sel = map_->selected();
        // The waypoint number is taken from the selected object's title; with no waypoint selected
        // n is 0.
        const int n = sel.isValid() && sel.object()->tag == tsr2::kWaypointTag ? sel.object()->title.toInt() : 0;
        tsr2::OptimiseFollowingLeg(*dialog, ws_, *prompts_, n);
    });
    // The location menu of the map; its commands come with the locations database.
    auto* locationMenu = new QMenu(this);
    locationMenu->setObjectName(QStringLiteral("pmLocation"));
    locations_ = new tsr2::locations::LocationCommands(ws_, *prompts_, this);
    locations_->leaveAddMode = [this]() { LeaveAddMode(); };
    locations_->shownChanged = [this](bool shown) {
        locationsShown_ = shown;
        buttonTimer_.start();
    };
    // Until this point the host's locations pointer is null, so the host's location methods return
    // empty results.
    host_->locations = locations_;
    locations_->attach(modes_, locationMenu, actions_["miLocations"], actions_["miImportV1Locations"],
                       actions_["tbLocations"], topBar_->findChild<QToolButton*>(QStringLiteral("tbLocationsButton")));
    connect(modes_, &tsr2::MapModes::waypointMenuRequested, this,
            [this](const QPoint& pos) { waypointMenu_->popup(pos); });

    // These are enabled only here, once their handlers on the map controller and overlays are
    // connected.
    for (const char* n : {"tbAddWaypoints", "tbStopAddingWaypoints", "miDeleteWaypoint", "miInsertWaypoint",
                          "miZoomIn", "miZoomOut", "miZoomAll", "tbZoomIn", "tbZoomOut", "tbZoomAll", "tbGrid",
                          "tbTexture", "tbDisplayNoonPositions", "miSpherical", "miMercator", "miCartesian",
                          "tbSpherical", "tbMercator", "tbCartesian", "tbWeatherOverlays", "tbWindRose", "tbCurrentRose",
                          "tbCycloneTracks"})
        actions_[n]->setEnabled(true);
}

void MainWindow::DeleteWaypointCommand()
{
    const tsr2::MapObjectRef sel = map_->selected();
    bool ok = false;
    // A waypoint whose title is not a number leaves ok false, and numbers of 0 or less are
    // refused; both cases show the message instead of deleting.
    const int n = sel.isValid() && sel.object()->tag == tsr2::kWaypointTag ? sel.object()->title.toInt(&ok) : 0;
    if (!ok || n <= 0) {
        prompts_->Information(tsr2::msg::NoWaypointToDelete);
        return;
    }
    LeaveAddMode();
    ws_.DeleteWaypoint(n);
}

void MainWindow::PanByKey(int dLat, int dLon)
{
    navigation_->panByKey(dLat, dLon);
}

void MainWindow::StartUp()
{
    // Runs once, whether called from showEvent's zero-delay timer or directly.
    if (startedUp_) return;
    startedUp_ = true;

    // Window values, then the settings record.
    const int projection = tsr2::ReadInteger("Projection", 0);
    // A stored projection outside 0 to 2 falls back to 0; a stored 5 gives spherical.
    SetProjectionIndex(projection >= 0 && projection <= 2 ? projection : 0);
    actions_["tbGrid"]->setChecked(tsr2::ReadBool("ShowGrid", true));
    const int month = tsr2::ReadInteger("Month", 1);
    const bool firstRun = IsFirstRun();
    // Whether this is the first run is decided before the settings are loaded, and picks which
    // data path the first-run setup is given.
    const std::string userData = firstRun ? tsr2::DefaultAppDataPath() : tsr2::AppDataPath();
    tsr2::LoadSettings();

    ApplyWeatherPanelSettings();

    // Map colours, both globes whole, then the world layer.
    modes_->setColours(tsr2::MapColours::FromSettings(tsr2::Settings));
    modes_->setLocationStyles(tsr2::Settings.LocationStyles);
    map_->setAltitudeValue(0);
    globe_->setAltitudeValue(0);
    // The error text is shown only after projection and grid are applied, so the map is set up
    // even when its start-up reported a problem.
    const QString mapError = modes_->startUp(Q(tsr2::ProgramFolder()));
    modes_->setProjection(static_cast<tsr2::MapProjectionKind>(ProjectionIndex()));
    modes_->setGridShown(actions_["tbGrid"]->isChecked());
    if (!mapError.isEmpty()) prompts_->Err(mapError);

    tsr2::SetPilotChartFolder(tsr2::ProgramPath("Pilot Chart Data/"));
    month_->SetMonth(month);
    actions_["tbCycloneTracks"]->setChecked(
        tsr2::ReadBool(tsr2::kShowCycloneTracksSetting, tsr2::kDefaultShowCycloneTracks));

    // The command-line file is opened before the first-run setup, so the sample passage opens only
    // when nothing else did.
    if (!commandLineFile_.isEmpty()) files_->OpenFile(commandLineFile_);

    if (firstRun) {
        FirstRunFolders f;
        f.programFolder = tsr2::ProgramFolder();
        f.documentsFolder = tsr2::DocumentsFolder();
        f.userDataFolder = userData;
        const std::string sample = RunFirstRunSetup(*prompts_, f);
        // The message has just spoken of the samples: show one rather than an empty map.
        if (!sample.empty() && ws_.PassageCount() == 0) files_->OpenFile(Q(sample));
    }
    // Unsaved work left by a window that did not close normally.
    if (autosave_) OfferAutosaveRestore(*autosave_, *prompts_, this);

    // "MS Sans Serif" is not on this system; the nearest sans face at the same pixel height.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(14);
    statusBar()->setFont(f);
    // Refitted because the panel widths depend on the font just set.
    FitStatusPanels();
    // A night palette darkens the windows as well as the map.
    ApplyWindowLookOf(StoredChartPalette());
    map_->update();
}

void MainWindow::ApplyWeatherPanelSettings()
{
    // Per rose, the picture is shown and its two text lines hidden, or the reverse.
    const bool roses[2] = {tsr2::Settings.DisplayWindRose, tsr2::Settings.DisplayCurrentRose};
    weather_.windRosePicture->setVisible(roses[0]);
    weather_.windWeighted->setVisible(!roses[0]);
    weather_.windHighest->setVisible(!roses[0]);
    weather_.currentRosePicture->setVisible(roses[1]);
    weather_.currentWeighted->setVisible(!roses[1]);
    weather_.currentHighest->setVisible(!roses[1]);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // StartUp is deferred to the event loop so it runs after the window is first shown.
    if (!startedUp_) QTimer::singleShot(0, this, &MainWindow::StartUp);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    LeaveAddMode();
    // When ExitCheck returns false the close is refused and no settings are written.
    if (!files_->ExitCheck()) {
        e->ignore();
        return;
    }
    WriteWindowSettings();
    gps_->Shutdown();
    files_->ExitCheck();  // nothing is left by now; kept for passages opened meanwhile
    if (autosave_) autosave_->finish();
    e->accept();
    emit closed();
}

void MainWindow::WriteWindowSettings()
{
    // One write of the settings file: each write is made safe on disk, and at closing
    // time five of them kept the program waiting on the disk for a second or more.
    tsr2::WriteSettings({{"Projection", ProjectionIndex()},
                         {"ShowGrid", actions_["tbGrid"]->isChecked() ? 1 : 0},
                         {"Month", month_->Month()},
                         {"ShowMagVar", 1},
                         {"ShowWeatherBar", 1},
                         {tsr2::kShowCycloneTracksSetting, actions_["tbCycloneTracks"]->isChecked() ? 1 : 0}});
}

void MainWindow::ExitCommand()
{
    // Exit goes through the same close as the window's close box, so changed
    // passages are offered for saving rather than dropped.
    LeaveAddMode();
    close();
}

int MainWindow::ProjectionIndex() const
{
    // The checked toolbar action gives the index: Cartesian 2, Mercator 1, anything else 0; the
    // same numbers are cast to MapProjectionKind.
    if (actions_["tbCartesian"]->isChecked()) return 2;
    if (actions_["tbMercator"]->isChecked()) return 1;
    return 0;
}

void MainWindow::SetProjectionIndex(int index)
{
    const char* tb[] = {"tbSpherical", "tbMercator", "tbCartesian"};
    const char* mi[] = {"miSpherical", "miMercator", "miCartesian"};
    if (index < 0 || index > 2) index = 0;
    actions_[tb[index]]->setChecked(true);
    actions_[mi[index]]->setChecked(true);
    // The projectionChanged signal calls back into this method with the map's own projection, and
    // the comparison stops that from setting it again.
    if (modes_ && static_cast<int>(map_->projection()) != index) {
        LeaveAddMode();
        modes_->setProjection(static_cast<tsr2::MapProjectionKind>(index));
    }
}

void MainWindow::OnWorkspaceEvent(const tsr2::PassageEvent& ev)
{
    switch (ev.change) {
    case tsr2::PassageChange::Closing:
        // The closing passage is still in the workspace, so its tab is left out by index.
        SyncTabs(ev.tabIndex);
        break;
    case tsr2::PassageChange::Opened:
        // Opening zooms to the new passage, then falls through to rebuild the tabs.
        if (navigation_ && ev.passage) navigation_->zoomToPassage(*ev.passage);
        [[fallthrough]];
    case tsr2::PassageChange::Activated:
    case tsr2::PassageChange::FileChanged:
        SyncTabs();
        break;
    default:
        break;
    }
    // These two flags are acted on for every kind of change, including the ones the switch
    // ignores.
    if (ev.resultsStale) tsr2::ProgramSimulator().SimulationCurrent = false;
    if (ev.refreshReport) RefreshInstantReport();
}

void MainWindow::SyncTabs(int skipIndex)
{
    QStringList captions;
    int active = ws_.ActiveIndex();
    for (int i = 0; i < ws_.PassageCount(); ++i) {
        if (i == skipIndex) continue;
        captions << Q(tsr2::PassageCaption(*ws_.Passage(i)));
    }
    // With three passages and index 1 closing, the captions are those of 0 and 2, and no tab is
    // marked active.
    if (skipIndex >= 0) active = -1;  // the workspace names the new active passage next
    tabs_->Sync(captions, active);
}

void MainWindow::OnMonthChanged(int month)
{
    // The month goes to the simulator, whose results become out of date, before the report and
    // overlays refresh and the map repaints.
    tsr2::ProgramSimulator().SetMonth(month);
    tsr2::ProgramSimulator().SimulationCurrent = false;
    RefreshInstantReport();
    if (weatherOverlays_) weatherOverlays_->monthChanged();
    map_->update();
}

void MainWindow::RefreshInstantReport()
{
    if (ir_) ir_->RefreshInstantReport();
}

void MainWindow::LeaveAddMode()
{
    if (modes_) modes_->leaveAddingMode();
    // The stop button is checked whether or not the map controller still exists.
    if (QAction* stop = actions_.value("tbStopAddingWaypoints")) stop->setChecked(true);
}

void MainWindow::PressAddWaypoints()
{
    if (modes_) modes_->addWaypoints();
}

void MainWindow::NoonPositionsAction()
{
    // The map refreshes the report and rebuilds its noon layer unless a rebuild is under way.
    if (modes_)
        modes_->setNoonPositionsShown(actions_["tbDisplayNoonPositions"]->isChecked());
    else
        RefreshInstantReport();
}

void MainWindow::ButtonTimerTick()
{
    auto down = [this](const char* name) {
        auto* b = qobject_cast<QToolButton*>(topBar_->widgetForAction(actions_[name]));
        return b && b->isDown();
    };
    auto press = [this](const char* name) {
        if (auto* b = qobject_cast<QToolButton*>(topBar_->widgetForAction(actions_[name]))) b->setDown(true);
    };
    // A button that has popped up is pressed again and the timer stops; the timer keeps running
    // only while both flags are on and neither button needed pressing.
    if (overlayOn_ && !down("tbWeatherOverlays")) {
        press("tbWeatherOverlays");
        buttonTimer_.stop();
    }
    if (locationsShown_ && !down("tbLocations")) {
        press("tbLocations");
        buttonTimer_.stop();
    }
    if (!overlayOn_) buttonTimer_.stop();
    if (!locationsShown_) buttonTimer_.stop();
}

void MainWindow::ReversePassageCommand()
{
    LeaveAddMode();
    ws_.ReversePassage();
}

void MainWindow::OpenFromOtherInstance(const QString& path)
{
    files_->OpenFile(path);
    // The simulator's results are marked out of date after opening.
    tsr2::ProgramSimulator().SimulationCurrent = false;
}

bool MainWindow::SaveMapImage(const QString& path, QString* error, QSize size)
{
    // The format follows the extension; any other name is written as a bitmap, as always.
    return SaveMapImage(path, tsr2::MapImageFormatOfFile(path).value_or(tsr2::MapImageFormat::Bmp), error, size);
}

bool MainWindow::SaveMapImage(const QString& path, tsr2::MapImageFormat format, QString* error, QSize size)
{
    const QString failure = tsr2::SaveMapImageFile(*map_, path, format, size);
    if (error) *error = failure;
    // An empty failure text means success; the text is passed out only when error is given.
    return failure.isEmpty();
}

void MainWindow::SaveMapImageCommand(bool chooseSize)
{
    LeaveAddMode();
    QSize size;
    if (chooseSize) {
        const auto chosenSize = tsr2::AskMapImageSize(this, map_->size());
        // Cancelling the size question ends the command before the file dialog appears.
        if (!chosenSize) return;
        size = *chosenSize;
    }
    tsr2::FileDialogRequest req;
    req.title = "Save Map Image";
    const tsr2::MapImageFormat preferred = tsr2::PreferredMapImageFormat();
    req.defaultExt = tsr2::MapImageExtension(preferred);
    req.initialDir = tsr2::RememberedFolder("LastImageDirectory");
    req.overwritePrompt = true;
    req.filter = tsr2::MapImageFilter(preferred);
    int chosenFilter = -1;
    req.chosenFilter = &chosenFilter;
    const auto chosen = prompts_->SaveFile(req);
    if (!chosen || chosen->empty()) return;
    // The filter chosen decides the format, and the extension of a name given without
    // one; a name with an image extension of its own keeps that format.
    QString path = Q(*chosen);
    const std::vector<tsr2::MapImageFormat> formats = tsr2::MapImageFilterFormats(preferred);
    // The chosen filter's index picks the format from the filter list, e.g. filter 1 picks
    // formats[1]; an index outside the list, including -1 when none is reported, gives the
    // preferred format.
    tsr2::MapImageFormat format = chosenFilter >= 0 && chosenFilter < int(formats.size())
                                      ? formats[std::size_t(chosenFilter)]
                                      : preferred;
    // A known image extension in the name wins over the filter; a name with no suffix gets the
    // format's extension; any other suffix is kept and written in the filter's format.
    if (const auto named = tsr2::MapImageFormatOfFile(path)) format = *named;
    else if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(tsr2::MapImageExtension(format));
    QString error;
    if (!SaveMapImage(path, format, &error, size)) {
        prompts_->Err(QStringLiteral("The map image could not be saved to \"%1\": %2").arg(path, error));
        return;
    }
    // The folder and the format are remembered only after a successful save.
    tsr2::RememberFolder("LastImageDirectory", FolderOf(path).toStdString());
    // Proposed first next time.
    tsr2::WriteString(tsr2::kMapImageFormatSetting, tsr2::MapImageExtension(format));
}

void MainWindow::ChooseMagVarDate(const QPoint& globalPos)
{
    DateChooser dlg(magVarDate_, globalPos, this);
    dlg.exec();
    // The chooser's date is taken however the dialog was closed.
    magVarDate_ = dlg.Date();
}

void MainWindow::About()
{
    LeaveAddMode();
    AboutBox box(this);
    box.exec();
}

void MainWindow::OpenWebSite()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebSite)));
    // The busy cursor is restored after 1.5 s whether or not the browser has opened.
    QTimer::singleShot(1500, this, []() { QApplication::restoreOverrideCursor(); });
}

void MainWindow::HelpContents()
{
    help_->ShowContents();
}

bool MainWindow::HandleKey(QKeyEvent* ke)
{
    // Returns true only for keys it consumes; plus and minus change the month only from the
    // keypad.
    const bool keypad = ke->modifiers() & Qt::KeypadModifier;
    switch (ke->key()) {
    case Qt::Key_Escape:
        if (directEditing_ && directEditing_->cancelDrag()) return true;  // a drag first puts its waypoint back
        LeaveAddMode();
        map_->update();
        return true;
    case Qt::Key_Plus:
        if (!keypad) return false;
        month_->NextMonth();
        return true;
    case Qt::Key_Minus:
        if (!keypad) return false;
        month_->PreviousMonth();
        return true;
    case Qt::Key_PageUp:
        // PageUp zooms by 1.25 and PageDown by 0.75; the arrows pan one step north, south, east or
        // west.
        modes_->zoomByKey(1.25);
        return true;
    case Qt::Key_PageDown:
        modes_->zoomByKey(0.75);
        return true;
    case Qt::Key_Left:
        PanByKey(0, -1);
        return true;
    case Qt::Key_Right:
        PanByKey(0, 1);
        return true;
    case Qt::Key_Up:
        PanByKey(1, 0);
        return true;
    case Qt::Key_Down:
        PanByKey(-1, 0);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        // Deletes the selected waypoint of the passage in view (as Edit > Delete Waypoint);
        // a text field keeps its keys, and with nothing selected the key does nothing.
        const QWidget* f = QApplication::focusWidget();
        if (f && (f->inherits("QLineEdit") || f->inherits("QAbstractSpinBox") || f->inherits("QTextEdit") ||
                  f->inherits("QPlainTextEdit") || f->inherits("QComboBox")))
            return false;
        // Delete or Backspace with Ctrl, Alt or Shift is left to other handlers.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) || !modes_) return false;
        const tsr2::MapObjectRef sel = map_->selected();
        // Only a waypoint on the layer of the passage in view is deleted.
        if (!sel.isValid() || sel.object()->tag != tsr2::kWaypointTag ||
            sel.layer != modes_->passageLayers()->activeLayer())
            return false;
        DeleteWaypointCommand();
        return true;
    }
    case Qt::Key_F5:
        LeaveAddMode();
        // F5 is consumed even when the reports action is disabled.
        if (actions_["tbReports"]->isEnabled()) actions_["tbReports"]->trigger();
        return true;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only keys meant for this window; a dialog or pop-up keeps its own.
        if (w && w->window() == this && !QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
            if (HandleKey(static_cast<QKeyEvent*>(e))) return true;
        }
    }
    if (watched == status_[1] && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        // A release on the magnetic variation panel opens the date chooser at the cursor and is
        // consumed.
        ChooseMagVarDate(me->globalPosition().toPoint());
        return true;
    }
    if (watched == map_ && e->type() == QEvent::Paint && startedUp_ && !mapShownSent_) {
        mapShownSent_ = true;
        // Emitted once, through the event loop after the first paint following start-up, so
        // listeners run after the map has drawn.
        QTimer::singleShot(0, this, [this]() { emit mapShown(); });
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace tsr2::app
