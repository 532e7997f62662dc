// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/HelpController.h"

#include "ui/HelpWindow.h"
#include "ui/WindowPlacement.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTextStream>
#include <QWhatsThis>
#include <QWidget>

#include <map>

namespace tsr2::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Help context number -> page of the manual.
const std::map<int, const char*>& ContextTopics()
{
    // Built once, on the first call. std::map keeps the entries ordered by context number.
    static const std::map<int, const char*> topics = {
        {helpcontext::Contents, "index.html"},
        {helpcontext::LocationSelector, "locations.html#selector"},
        {helpcontext::GpsWindow, "gps.html"},
        {helpcontext::Reports, "reports.html"},
        {helpcontext::Preferences, "preferences.html"},
        {helpcontext::VesselProfile, "profiles.html"},
        {helpcontext::Locations, "locations.html"},
        {helpcontext::Optimiser, "optimiser.html"},
        {helpcontext::RouteFinder, "routing.html#window"},
        {helpcontext::WaypointEditor, "waypoints.html#editor"},
        {helpcontext::AreaWeatherSummaries, "areas.html"},
    };
    return topics;
}

// Set only through SetInstance, and cleared by the destructor when it still points at the
// controller being destroyed.
HelpController* g_instance = nullptr;

}  // namespace

HelpController::HelpController(UiPrompts& prompts, QWidget* parentWindow)
    : QObject(parentWindow), prompts_(prompts), parentWindow_(parentWindow)
{
}

HelpController::~HelpController()
{
    if (g_instance == this) g_instance = nullptr;
    // The window is created without a parent, so no Qt parent deletes it; the controller does it
    // here.
    delete window_.data();
}

QString HelpController::HelpFilePath()
{
    return Q(tsr2::ProgramPath("TSR2.qch"));
}

QString HelpController::TopicForContext(int context)
{
    const auto& topics = ContextTopics();
    auto it = topics.find(context);
    // An unknown context gives an empty string, which ShowContext replaces with the contents page.
    return it == topics.end() ? QString() : QString::fromLatin1(it->second);
}

QList<int> HelpController::KnownContexts()
{
    QList<int> out;
    // Comes out in ascending context order, taken from the map.
    for (const auto& [n, page] : ContextTopics()) out << n;
    return out;
}

QHash<QString, QString> HelpController::ReadContextPopups(const QString& path)
{
    QHash<QString, QString> out;
    QFile f(path);
    // A missing or unreadable file yields an empty table, so no What's This text gets set.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    QString name;
    QStringList lines;
    // Stores the collected lines under the current topic, joined with spaces and with whitespace
    // collapsed. A later topic of the same name replaces an earlier one.
    auto flush = [&]() {
        if (!name.isEmpty()) out.insert(name, lines.join(QLatin1Char(' ')).simplified());
        name.clear();
        lines.clear();
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1String(".topic "))) {
            flush();
            // The text after '.topic ' names the entry. Lines before the first topic are dropped.
            name = line.mid(7).trimmed();
        } else if (line.startsWith(QLatin1Char(';'))) {
            continue;  // comment
        } else if (!name.isEmpty()) {
            lines << line.trimmed();
        }
    }
    flush();
    return out;
}

bool HelpController::HelpFileFound()
{
    const QString path = HelpFilePath();
    // On failure the user is told the path that was tried.
    if (QFileInfo::exists(path)) return true;
    prompts_.Plain("Help file not found\r" + path.toStdString());
    return false;
}

HelpWindow* HelpController::Window() const
{
    return window_.data();
}

HelpWindow* HelpController::EnsureWindow()
{
    if (!window_) {
        // A window of its own (not a child of the dialog that asked), so that it stays
        // open beside the program while the user works.
        window_ = new HelpWindow(HelpFilePath(), Q(tsr2::ProgramPath("TSR2.qhc")));
        // Closing then only hides the window, so the next request reuses the same window and its
        // state.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        // It has no parent to be centred over by the window manager: over the main window.
        PlaceOver(window_);
        QString error;
        // When the help file cannot be loaded, the half-built window is deleted and nullptr
        // returned, so a later call tries again.
        if (!window_->IsReady(&error)) {
            prompts_.Error("The help file " + HelpFilePath().toStdString() + " could not be opened: " +
                           error.toStdString());
            delete window_.data();
            return nullptr;
        }
    }
    return window_;
}

bool HelpController::ShowContents()
{
    return ShowContext(helpcontext::Contents);
}

bool HelpController::ShowContext(int context)
{
    if (!HelpFileFound()) return false;
    HelpWindow* w = EnsureWindow();
    if (!w) return false;
    QString page = TopicForContext(context);
    if (page.isEmpty()) page = TopicForContext(helpcontext::Contents);
    w->ShowPage(page);
    // Showing, raising and activating together bring a hidden or covered window to the front as
    // well.
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

HelpController* HelpController::Instance()
{
    return g_instance;
}

void HelpController::SetInstance(HelpController* controller)
{
    g_instance = controller;
}

void ShowHelpContext(QWidget* from, int context)
{
    // When the application installed a controller, that controller handles the request.
    if (HelpController* c = HelpController::Instance()) {
        c->ShowContext(context);
        return;
    }
    // A dialog run on its own (tests, tools): a controller that lives as long as the program.
    // Left to the end of the process on purpose: its window must not outlive the application object.
    static WidgetPrompts prompts;
    static HelpController* own = new HelpController(prompts, nullptr);
    // The prompts are parented to the dialog of the latest request.
    prompts.SetParent(from);
    own->ShowContext(context);
}

void InstallContextHelp(QWidget* dialog, int context)
{
    auto* help = new QAction(dialog);
    help->setObjectName(QStringLiteral("actContextHelp"));
    help->setShortcut(QKeySequence::HelpContents);
    // Both shortcuts act only while focus is inside this dialog, so several open dialogs each show
    // their own page.
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QAction::triggered, dialog, [dialog, context]() { ShowHelpContext(dialog, context); });
    dialog->addAction(help);

    auto* whatsThis = new QAction(dialog);
    whatsThis->setObjectName(QStringLiteral("actWhatsThis"));
    whatsThis->setShortcut(QKeySequence::WhatsThis);
    whatsThis->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(whatsThis, &QAction::triggered, dialog, []() { QWhatsThis::enterWhatsThisMode(); });
    dialog->addAction(whatsThis);

    // Read once for the whole process, when the first dialog is set up.
    static const QHash<QString, QString> popups = HelpController::ReadContextPopups(Q(tsr2::ProgramPath("CSHelp.txt")));
    const QString prefix = dialog->objectName() + QLatin1Char('.');
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (name.isEmpty()) continue;
        // A name qualified by the dialog's object name wins over the bare widget name, so one
        // dialog can override a shared popup.
        auto it = popups.find(prefix + name);
        if (it == popups.end()) it = popups.find(name);
        if (it != popups.end()) child->setWhatsThis(*it);
    }
}

}  // namespace tsr2::app
