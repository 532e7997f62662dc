// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Gui.h"

#include "app/MainWindow.h"
#include "app/PassageAutosave.h"
#include "app/SingleInstance.h"
#include "app/SplashScreen.h"
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"
#include "climate/PassageSimulator.h"
#include "climate/PilotChart.h"
#include "settings/Folders.h"
#include "settings/SafeSave.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// A resource in a static library is linked in only when something asks for it.
static void InitDesktopIconResource() { Q_INIT_RESOURCE(DesktopIcon); }

namespace tsr2::app {

namespace {

// Milliseconds since this process started, from the kernel's record of its start.
double MsSinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    // Fields after the command name start at number 3; the start time is number 22.
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) start = std::stoull(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (now.tv_sec + now.tv_nsec / 1e9 - start / ticks) * 1000.0;
}

struct GuiArgs {
    bool startupTime = false;
    QString screenshot;
    std::vector<std::string> files;
    bool bad = false;
};

GuiArgs ParseArgs(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    GuiArgs g;
    if (!tsr2::TakeConfigOption(args)) {
        std::fprintf(stderr, "tsr2: --config needs a settings file\n");
        g.bad = true;
        return g;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--startup-time") {
            g.startupTime = true;
        } else if (args[i] == "--screenshot" || args[i].rfind("--screenshot=", 0) == 0) {
            const bool joined = args[i].size() > 12;
            const std::string name = joined ? args[i].substr(13) : i + 1 < args.size() ? args[++i] : std::string();
            if (name.empty()) {
                std::fprintf(stderr, "tsr2: --screenshot needs an image file name\n");
                g.bad = true;
                return g;
            }
            g.screenshot = QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).absoluteFilePath();
        } else {
            g.files.push_back(args[i]);
        }
    }
    return g;
}

// Why the window cannot be shown, or "" when a display is there. Qt ends the process
// inside its platform plugin when it finds no display, so this is said first, in one line.
std::string NoDisplayReason()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) {
        if (x11 || wayland) return {};
        return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // A list of platforms to try in turn ("wayland;xcb"), each possibly with options ("xcb:...").
    std::istringstream list(platform);
    std::string entry;
    while (std::getline(list, entry, ';')) {
        const std::string name = entry.substr(0, entry.find(':'));
        if (name.rfind("xcb", 0) == 0) {
            if (x11) return {};
        } else if (name.rfind("wayland", 0) == 0) {
            if (wayland) return {};
        } else if (!name.empty()) {
            return {};  // offscreen, minimal, vnc, eglfs, linuxfb ... need no display server
        }
    }
    return "no display to open the window on (QT_QPA_PLATFORM is \"" + std::string(platform) +
           "\" but " + (x11 || wayland ? "its display is not set)" : "neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

// A name for the terminal: control characters (which could drive it) shown as "?".
std::string ForTerminal(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) c = QLatin1Char('?');
    return shown.toStdString();
}

// The passages' cyclone risk needs the climatology; without it the reports leave the
// risk out, and a damaged file is said once on the terminal.
void LoadCycloneClimatology()
{
    static std::unique_ptr<CycloneClimatology> climatology;
    try {
        climatology = std::make_unique<CycloneClimatology>(
            CycloneClimatology::Load(ProgramPath("Tropical Cyclones/climatology.bin")));
        ProgramSimulator().SetCycloneClimatology(climatology.get());
    } catch (const CycloneDataError& e) {
        if (e.GetKind() == CycloneDataError::Kind::DamagedFile)
            std::cerr << "tsr2: warning: " << e.what() << "; cyclone risks are not shown\n";
    }
}

}  // namespace

int RunGui(int argc, char** argv)
{
    const GuiArgs args = ParseArgs(argc, argv);
    if (args.bad) return 2;
    if (const std::string why = NoDisplayReason(); !why.empty()) {
        std::cerr << "tsr2: " << why << "; the commands work without one, see 'tsr2 --help'\n";
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tsr2"));
    QApplication::setApplicationVersion(ProgramVersion());
    // The desktop matches the window to its launcher and file types by this name.
    QApplication::setDesktopFileName(QStringLiteral("org.tessaroute.tsr2"));
    InitDesktopIconResource();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.tessaroute.tsr2.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    LoadCycloneClimatology();

    SplashScreen splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    QApplication::setApplicationDisplayName(QString::fromLatin1(MainWindow::kCaption));

    const QString file = args.files.empty() ? QString() : QString::fromLocal8Bit(args.files.front().c_str());
    SingleInstance instance;
    if (!instance.Listen()) {
        // The running window takes the file (only when exactly one was named) and comes
        // forward; the terminal is told which window that was, since it may be elsewhere.
        const QString handed = args.files.size() == 1 ? file : QString();
        QString running;
        if (!SingleInstance::SendToRunning(SingleInstance::DefaultKey(), handed, 3000, &running)) {
            std::cerr << "tsr2: a Tessaroute 2 window is already running in this session but did not answer; "
                         "nothing was opened\n";
            return 1;
        }
        if (args.files.size() > 1)
            std::cerr << "tsr2: only one passage file can be handed to a running window; none of the "
                      << args.files.size() << " was opened\n";
        if (!handed.isEmpty())
            std::cerr << "tsr2: handed \"" << ForTerminal(QFileInfo(handed).absoluteFilePath())
                      << "\" to the Tessaroute 2 window already running (" << ForTerminal(running) << ")\n";
        else
            std::cerr << "tsr2: brought the Tessaroute 2 window already running forward (" << ForTerminal(running) << ")\n";
        if (!args.startupTime && args.screenshot.isEmpty()) return 0;
    }

    // A settings file that can not be used is said once, on the error stream and in a
    // message box over the window.
    QPointer<QWidget> window;
    SetSettingsWarningHandler([&window](const std::string& text) {
        std::cerr << "tsr2: warning: " << text << "\n";
        const QString message = QString::fromStdString(text);
        QTimer::singleShot(0, qApp, [&window, message]() {
            auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                        message.left(1).toUpper() + message.mid(1), QMessageBox::Ok, window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    });

    // A damaged pilot chart cell is read as no data: said on the error stream for each
    // cell, and once per chart file in a message box (the sweeps read from other threads).
    auto damagedCharts = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    SetPilotChartWarningHandler([&window, damagedCharts](const PilotChartCellWarning& w) {
        std::cerr << "tsr2: warning: " << ForTerminal(QString::fromStdString(w.Message())) << "\n";
        {
            const std::lock_guard<std::mutex> lock(damagedCharts->first);
            if (!damagedCharts->second.insert(w.Path).second) return;
        }
        const QString message = QString::fromStdString(w.Message()) +
                                QStringLiteral("\n\nOther damaged cells of this file are read as no data as well.");
        QMetaObject::invokeMethod(qApp, [&window, message]() {
            auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), message,
                                        QMessageBox::Ok, window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }, Qt::QueuedConnection);
    });

    MainWindow::Options opts;
    opts.commandLineFile = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    opts.autosaveFolder = PassageAutosave::DefaultFolder();
    MainWindow w(opts);
    window = &w;
    QObject::connect(&instance, &SingleInstance::fileReceived, &w, &MainWindow::OpenFromOtherInstance);
    QObject::connect(&instance, &SingleInstance::activateRequested, &w, [&w]() {
        if (w.isMinimized()) w.showNormal();
        w.show();
        w.raise();
        w.activateWindow();
    });
    QObject::connect(&w, &MainWindow::closed, &app, &QApplication::quit);

    if (args.startupTime || !args.screenshot.isEmpty()) {
        QObject::connect(&w, &MainWindow::mapShown, &app, [&]() {
            const double ms = MsSinceProcessStart();
            // The picture shows the instant report beside the map as well.
            if (!args.screenshot.isEmpty()) w.Command(QStringLiteral("tbInstantReport"))->setChecked(true);
            // Let the start-up steps and the first paint settle before the picture is taken.
            QTimer::singleShot(args.screenshot.isEmpty() ? 0 : 800, &app, [&, ms]() {
                if (args.startupTime) std::printf("startup: %.0f ms\n", ms);
                if (!args.screenshot.isEmpty()) {
                    // The whole screen where there is one, so the instant report is in the picture.
                    QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") && w.screen()
                                       ? w.screen()->grabWindow(0)
                                       : w.grab();
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    const QByteArray format = QFileInfo(args.screenshot).suffix().toLatin1().toUpper();
                    QString why = shot.save(&buffer, format.isEmpty() ? "PNG" : format.constData())
                                      ? SaveBytesAtomically(args.screenshot, bytes)
                                      : QStringLiteral("the picture could not be encoded");
                    if (!why.isEmpty()) {
                        std::fprintf(stderr, "tsr2: could not write %s: %s\n", qPrintable(args.screenshot),
                                     qPrintable(why));
                        std::fflush(stdout);
                        QApplication::exit(1);
                        return;
                    }
                }
                std::fflush(stdout);
                QApplication::exit(0);
            });
        });
    }

    w.show();
    splash.close();
    const int status = QApplication::exec();
    SetSettingsWarningHandler([](const std::string& text) { std::cerr << "tsr2: warning: " << text << "\n"; });
    SetPilotChartWarningHandler([](const PilotChartCellWarning& w) {
        std::cerr << "tsr2: warning: " << ForTerminal(QString::fromStdString(w.Message())) << "\n";
    });
    return status;
}

}  // namespace tsr2::app
