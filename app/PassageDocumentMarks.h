// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of unsaved work and of many open passages: the window title
// names the active passage's file and carries the modified mark ("[*]" with
// setWindowModified), each tab shows a modified mark and a close button, and a menu
// button lists every open passage for when the tabs no longer fit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMainWindow;
class QToolButton;

namespace tsr2 {
class PassageWorkspace;
struct PassageData;
}

namespace tsr2::app {

class PassageTabs;

class PassageDocumentMarks : public QObject {
    Q_OBJECT
public:
    // The marks follow the workspace from now on; `programCaption` ends every title.
    PassageDocumentMarks(QMainWindow* window, PassageTabs* tabs, tsr2::PassageWorkspace& ws,
                         QString programCaption, QObject* parent = nullptr);
    ~PassageDocumentMarks() override;

    // Runs when a tab's close button is pressed, with the passage's tab index (the
    // window activates it and runs its Close command).
    std::function<void(int)> closeRequested;

    // The button with the menu of open passages (the window places it beside the tabs).
    QToolButton* passageListButton() const { return listButton_; }

    // "Atlantic[*] - Tessaroute 2", or the program caption alone with no passage open.
    static QString TitleFor(const tsr2::PassageData* active, const QString& programCaption);
    // The tab's mark of a passage with unsaved changes.
    static constexpr const char* kModifiedMark = "\u25CF";  // a filled circle

    // Brings title, marks and the list in step now (also done after every workspace event).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleRefresh();
    void UpdateListButton();
    void FillListMenu();

    QPointer<QMainWindow> window_;
    QPointer<PassageTabs> tabs_;
    tsr2::PassageWorkspace& ws_;
    QString caption_;
    int observer_ = 0;
    bool pending_ = false;
    QToolButton* listButton_ = nullptr;
};

}  // namespace tsr2::app
