// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help: the manual (a Qt help file "TSR2.qch" with its collection
// "TSR2.qhc" in the program folder), its topics by help context number, and the
// context pop-ups ("What's This?") of dialog controls from "CSHelp.txt".
//
// Dialogs open their topic with ShowHelpContext(this, number) and get F1,
// Shift+F1 and their controls' pop-up texts with InstallContextHelp(this, number).
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tsr2::app {

class HelpWindow;
class UiPrompts;

// The help context numbers the windows carry.
namespace helpcontext {
constexpr int Contents = 0;
constexpr int LocationSelector = 1020;
constexpr int GpsWindow = 1090;
constexpr int Reports = 3010;
constexpr int Preferences = 4010;
constexpr int VesselProfile = 5010;
constexpr int Locations = 7010;
constexpr int Optimiser = 8010;
constexpr int RouteFinder = 8030;
constexpr int WaypointEditor = 11010;
constexpr int AreaWeatherSummaries = 11032;
}  // namespace helpcontext

class HelpController : public QObject {
    Q_OBJECT
public:
    // prompts shows "Help file not found"; it must outlive the controller.
    HelpController(UiPrompts& prompts, QWidget* parentWindow);
    ~HelpController() override;

    // program folder + "TSR2.qch": the help file whose absence the user is told of.
    static QString HelpFilePath();
    // The page (and anchor) of a help context number, e.g. 11010 -> "waypoints.html#editor";
    // empty for a number the help does not know.
    static QString TopicForContext(int context);
    // Every help context number the help knows, in ascending order.
    static QList<int> KnownContexts();
    // The pop-up texts of "CSHelp.txt": ".topic NAME" lines, each followed by its text.
    // NAME is a control's object name, optionally prefixed by its dialog's ("Dialog.control").
    static QHash<QString, QString> ReadContextPopups(const QString& path);

    // False (after telling the user) when the help file is missing.
    bool HelpFileFound();
    bool ShowContents();
    // Opens the topic of a context number; unknown numbers open the contents.
    bool ShowContext(int context);
    // The help window, created on first use; null before.
    HelpWindow* Window() const;

    // The one controller the program's dialogs reach; set by the main window.
    static HelpController* Instance();
    static void SetInstance(HelpController* controller);

private:
    HelpWindow* EnsureWindow();

    UiPrompts& prompts_;
    QPointer<QWidget> parentWindow_;
    QPointer<HelpWindow> window_;
};

// Opens the help at a context number from any window (the help button or menu of a
// dialog). Without the main window's controller, one of its own is made.
void ShowHelpContext(QWidget* from, int context);

// F1 opens the dialog's topic, Shift+F1 enters "What's This?" mode, and every child
// whose object name has a pop-up text in "CSHelp.txt" gets it as its What's This text.
void InstallContextHelp(QWidget* dialog, int context);

}  // namespace tsr2::app
