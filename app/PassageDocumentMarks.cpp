// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PassageDocumentMarks.h"

#include "app/PassageTabs.h"
#include "passage/Passage.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace tsr2::app {

PassageDocumentMarks::PassageDocumentMarks(QMainWindow* window, PassageTabs* tabs, tsr2::PassageWorkspace& ws,
                                           QString programCaption, QObject* parent)
    : QObject(parent), window_(window), tabs_(tabs), ws_(ws), caption_(std::move(programCaption))
{
    observer_ = ws_.Subscribe([this](const tsr2::PassageEvent&) { ScheduleRefresh(); });
    if (tabs_) {
        tabs_->setTabsClosable(true);
        connect(tabs_, &QTabBar::tabCloseRequested, this, [this](int index) {
            if (closeRequested) closeRequested(index);
        });
        listButton_ = new QToolButton(tabs_->parentWidget());
        listButton_->setObjectName(QStringLiteral("btnPassageList"));
        listButton_->setText(QStringLiteral("\u25BE"));  // a small triangle pointing down
        listButton_->setToolTip(QStringLiteral("All open passages"));
        listButton_->setAutoRaise(true);
        listButton_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(listButton_);
        menu->setObjectName(QStringLiteral("mnuOpenPassages"));
        listButton_->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, &PassageDocumentMarks::FillListMenu);
        tabs_->installEventFilter(this);
    }
    refresh();
}

PassageDocumentMarks::~PassageDocumentMarks() { ws_.Unsubscribe(observer_); }

QString PassageDocumentMarks::TitleFor(const tsr2::PassageData* active, const QString& programCaption)
{
    if (!active) return programCaption;
    return QString::fromStdString(tsr2::PassageCaption(*active)) + QStringLiteral("[*] - ") + programCaption;
}

void PassageDocumentMarks::ScheduleRefresh()
{
    // Other observers (the tab strip's) run in the same notification; the marks go on
    // once they are done.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this]() { refresh(); });
}

void PassageDocumentMarks::refresh()
{
    pending_ = false;
    const tsr2::PassageData* active = ws_.Active();
    if (window_) {
        window_->setWindowTitle(TitleFor(active, caption_));
        window_->setWindowModified(active && !active->Saved);
    }
    if (!tabs_) return;
    const bool inStep = tabs_->count() == ws_.PassageCount();
    for (int i = 0; i < tabs_->count(); ++i) {
        const tsr2::PassageData* p = inStep ? ws_.Passage(i) : nullptr;
        auto* mark = qobject_cast<QLabel*>(tabs_->tabButton(i, QTabBar::LeftSide));
        if (!mark) {
            mark = new QLabel(tabs_);
            mark->setObjectName(QStringLiteral("lblModified"));
            tabs_->setTabButton(i, QTabBar::LeftSide, mark);
        }
        const bool modified = p && !p->Saved;
        mark->setText(modified ? QString::fromUtf8(kModifiedMark) : QString());
        mark->setToolTip(modified ? QStringLiteral("Modified") : QString());
        mark->setFixedWidth(mark->fontMetrics().horizontalAdvance(QString::fromUtf8(kModifiedMark)) + 2);
    }
    UpdateListButton();
}

void PassageDocumentMarks::UpdateListButton()
{
    // Shown only when the tabs need more room than the strip has.
    if (listButton_ && tabs_) listButton_->setVisible(tabs_->count() > 1 && tabs_->sizeHint().width() > tabs_->width());
}

bool PassageDocumentMarks::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && watched == tabs_)
        UpdateListButton();
    return QObject::eventFilter(watched, event);
}

void PassageDocumentMarks::FillListMenu()
{
    QMenu* menu = listButton_->menu();
    menu->clear();
    for (int i = 0; i < ws_.PassageCount(); ++i) {
        const tsr2::PassageData* p = ws_.Passage(i);
        QString text = QString::fromStdString(tsr2::PassageCaption(*p));
        if (!p->Saved) text += QStringLiteral(" ") + QString::fromUtf8(kModifiedMark);
        QAction* a = menu->addAction(text);
        a->setCheckable(true);
        a->setChecked(i == ws_.ActiveIndex());
        a->setToolTip(QString::fromStdString(p->FileName));
        connect(a, &QAction::triggered, this, [this, i]() {
            if (i < ws_.PassageCount() && tabs_) emit tabs_->tabActivated(i);
        });
    }
}

}  // namespace tsr2::app
