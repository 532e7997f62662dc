// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/LocationCommands.h"

#include "map/MapModes.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "locations/LocationClassSelector.h"
#include "locations/LocationEditorDialog.h"
#include "locations/LocationsBrowser.h"
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "passage/Passage.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QGuiApplication>

namespace tsr2::locations {

namespace {

constexpr const char* kAlreadyImported =
    "It appears that you have already imported a locations file from TSR 1.x.  If you perform the import you will "
    "get duplicate values.  Proceed with the import anyway?";
constexpr const char* kLocateLegacy =
    "In the following Open Dialog, please locate the file 'loc.bin' which will be located in the directory in which "
    "you originally installed Tessaroute version 1.x (usually ~/tsr/)";
constexpr const char* kNotLegacy =
    "Either the file does not exist in the location you specified, or you did not select the 'loc.bin' file.  "
    "Please try again.";
constexpr const char* kImported = "Locations import has been completed succesfully.";

// Sets a wait cursor for its lifetime. It does so only when the application is a QGuiApplication,
// which a console run lacks, and restores the cursor only when it set one.
struct BusyCursor {
    bool on = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    BusyCursor()
    {
        if (on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (on) QGuiApplication::restoreOverrideCursor();
    }
};

}  // namespace

LocationCommands::LocationCommands(tsr2::PassageWorkspace& ws, tsr2::app::UiPrompts& prompts, QWidget* window)
    : QObject(window), ws_(ws), prompts_(prompts), window_(window)
{
    // databasePath and runEditor are replaceable hooks. By default they give the database file in
    // the application data folder, and a modal run that counts only when the dialog was accepted
    // and reports it saved.
    databasePath = []() { return tsr2::AppDataPath() + "LOC2.BIN"; };
    runEditor = [](LocationEditorDialog& d) { return d.exec() == QDialog::Accepted && d.saved(); };
}

LocationCommands::~LocationCommands()
{
    delete browser_;
    delete selector_;
}

void LocationCommands::attach(tsr2::MapModes* modes, QMenu* locationMenu, QAction* browse, QAction* importAction,
                              QAction* showHide, QToolButton* showHideButton)
{
    modes_ = modes;
    using Sender = tsr2::MapModes::LocationSender;
    // Three context-menu actions each call a member with menuRecord_. fn is init-captured because
    // a structured binding cannot be captured by name before C++20.
    for (const auto& [text, name, fn] :
         {std::tuple{"&Edit Location", "pmEditLocation", &LocationCommands::editOnMap},
          std::tuple{"&Add Location to Passage", "pmAddLocation", &LocationCommands::addToPassage},
          std::tuple{"&Hide This Location", "pmHideLocation", &LocationCommands::hideOnMap}}) {
        QAction* a = locationMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, fn = fn]() { (this->*fn)(menuRecord_); });
    }
    // The first action, "&Edit Location", is the menu's default.
    locationMenu->setDefaultAction(locationMenu->actions().front());
    connect(modes, &tsr2::MapModes::locationMenuRequested, this, [this, locationMenu](const QPoint& pos, int record) {
        // The record is stored before the popup, because the actions read menuRecord_ only when
        // triggered.
        menuRecord_ = record;
        locationMenu->popup(pos);
    });
    // Reloads the overlay from the database; editing, hiding, importing and the browser all go
    // through this signal.
    connect(this, &LocationCommands::overlayReloadRequested, this, [this]() {
        if (modes_) modes_->showLocations(Sender::Other, true);
    });
    connect(this, &LocationCommands::classesChosen, this, [this]() {
        if (!modes_) return;
        modes_->showLocations(Sender::Selector, false);
        if (shownChanged) shownChanged(modes_->locationsShown());
    });
    connect(browse, &QAction::triggered, this, &LocationCommands::openBrowser);
    connect(importAction, &QAction::triggered, this, &LocationCommands::importLegacy);
    connect(showHide, &QAction::triggered, this, [this]() {
        if (!modes_) return;
        modes_->showLocations(Sender::Button, false);
        LeaveAddMode();
        if (shownChanged) shownChanged(modes_->locationsShown());
    });
    if (showHideButton && showHideButton->menu()) {
        // The arrow shows the selector instead of a menu, just below the button.
        connect(showHideButton->menu(), &QMenu::aboutToShow, this, [this, showHideButton]() {
            // Deferred to the event loop so that the menu has finished opening before it is
            // closed. The arrow then shows the selector rather than an empty menu.
            QMetaObject::invokeMethod(
                this,
                [this, showHideButton]() {
                    showHideButton->menu()->close();
                    chooseClasses(showHideButton->mapToGlobal(QPoint(0, showHideButton->height())));
                },
                Qt::QueuedConnection);
        });
    }
}

std::string LocationCommands::Path() const
{
    return databasePath();
}

void LocationCommands::LeaveAddMode()
{
    if (leaveAddMode) leaveAddMode();
}

// Creates the browser once and reuses it, bringing it to the front each time. The browser's editor
// goes through this object's runEditor, so a replaced hook applies there too.
LocationsBrowser* LocationCommands::openBrowser()
{
    LeaveAddMode();
    if (!browser_) {
        browser_ = new LocationsBrowser(prompts_, Path(), window_);
        browser_->setAttribute(Qt::WA_DeleteOnClose);
        browser_->runEditor = [this](LocationEditorDialog& d) { return runEditor(d); };
        connect(browser_, &LocationsBrowser::databaseChanged, this, &LocationCommands::overlayReloadRequested);
        connect(browser_, &LocationsBrowser::waypointRequested, this,
                [this](double lat, double lon, const std::string& notes) { ws_.AddWaypoint(lat, lon, true, notes); });
        if (!browser_->load()) {
            delete browser_;
            return nullptr;
        }
    }
    browser_->show();
    browser_->raise();
    browser_->activateWindow();
    return browser_;
}

LocationsBrowser* LocationCommands::browser() const
{
    return browser_;
}

bool LocationCommands::browserVisible() const
{
    return browser_ && browser_->isVisible();
}

// Writes back only when the editor reports a save. A failed read reports the error and returns
// without a reload; otherwise the overlay reloads even after Cancel.
void LocationCommands::editOnMap(int index)
{
    Location loc;
    std::string error;
    if (!ReadLocation(Path(), index, loc, error)) {
        prompts_.Error(error);
        return;
    }
    LocationEditorDialog editor(prompts_, window_);
    editor.setLocation(loc);
    if (runEditor(editor) && !WriteLocation(Path(), index, editor.location(), error)) prompts_.Error(error);
    emit overlayReloadRequested();
}

void LocationCommands::addToPassage(int index)
{
    Location loc;
    std::string error;
    if (!ReadLocation(Path(), index, loc, error)) {
        prompts_.Error(error);
        return;
    }
    // The database is unchanged here, so no overlay reload is requested.
    ws_.AddWaypoint(loc.Lat, loc.Lon, true, loc.Notes);
}

void LocationCommands::hideOnMap(int index)
{
    std::string error;
    // The reload is requested even when hiding failed.
    if (!HideLocation(Path(), index, error)) prompts_.Error(error);
    emit overlayReloadRequested();
}

void LocationCommands::importLegacy()
{
    LeaveAddMode();
    // After a previous import, only a Yes answer continues, since importing again would duplicate
    // records.
    if (tsr2::ReadBool("ImportedV1Locations", false) &&
        prompts_.Question(tsr2::MessageKind::Warning, kAlreadyImported, tsr2::Buttons::YesNo) != tsr2::Answer::Yes)
        return;
    prompts_.Information(kLocateLegacy);
    tsr2::FileDialogRequest req;
    req.title = "Import TSR 1.x Locations";
    req.fileName = "loc.bin";
    req.defaultExt = "bin";
    req.filter = "TSR 1.x Locations|*.BIN|Binary Files(*.bin)|*.bin";
    req.initialDir = tsr2::DocumentsFolder();
    const std::vector<std::string> chosen = prompts_.OpenFiles(req);
    if (chosen.empty()) return;
    // Only the first chosen file is used, made absolute before it is checked and read.
    const std::string path = QFileInfo(QString::fromStdString(chosen.front())).absoluteFilePath().toStdString();
    if (!QFileInfo(QString::fromStdString(path)).isFile() || !LooksLikeLegacyLocationFile(path)) {
        prompts_.Information(kNotLegacy);
        return;
    }
    std::vector<Location> records;
    std::string error;
    {
        // The block ends the wait cursor before the completion message. The flag is set only after
        // both reading and appending have succeeded.
        BusyCursor busy;
        if (!ReadLegacyLocations(path, records, error) || !AppendLocations(Path(), records, error)) {
            prompts_.Error(error);
            return;
        }
    }
    prompts_.Information(kImported);
    tsr2::WriteBool("ImportedV1Locations", true);
    emit overlayReloadRequested();
}

LocationClassSelector* LocationCommands::selector()
{
    // Created on first use and kept, so its boxes keep their state between openings; the
    // destructor deletes it.
    if (!selector_) selector_ = new LocationClassSelector(window_);
    return selector_;
}

std::vector<bool> LocationCommands::wantedClasses()
{
    return selector()->wanted();
}

bool LocationCommands::chooseClasses(const QPoint& globalPos)
{
    LeaveAddMode();
    // classesChosen is emitted only after OK, so Cancel leaves the map untouched.
    if (!selector()->showBelow(globalPos)) return false;
    emit classesChosen();
    return true;
}

// Skipped records keep their file position as index, so the menu actions reach the right record. A
// missing file asked for at each redraw is reported once, until a load succeeds or the error text
// changes.
std::vector<tsr2::LocationMark> LocationCommands::readMarks()
{
    LocationLoad db = LoadLocations(Path());
    if (!db.ok()) {
        // Said once: the map asks again at every redraw of the overlay.
        if (db.error != lastReadError_) prompts_.Error(db.error);
        lastReadError_ = db.error;
        return {};
    }
    lastReadError_.clear();
    std::vector<tsr2::LocationMark> marks;
    marks.reserve(db.records.size());
    for (std::size_t i = 0; i < db.records.size(); ++i) {
        const Location& l = db.records[i];
        if (!l.IsSound()) continue;
        tsr2::LocationMark m;
        m.index = int(i);
        m.classCode = l.WPType;
        m.lat = l.Lat;
        m.lon = l.Lon;
        // The name is decoded as Latin-1 over the field's full array size.
        m.name = QString::fromLatin1(l.Name.data(), qsizetype(l.Name.size()));
        m.display = l.Display_Flag == 1;
        m.labelRank = tsr2::LocationLabelRank(l);
        marks.push_back(std::move(m));
    }
    return marks;
}

}  // namespace tsr2::locations
