// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <optional>

namespace tsr2::app {

namespace {

// No remembered size is taken below this (a damaged or hand-edited value).
constexpr int kSmallestRemembered = 100;

QRect AvailableArea(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return QRect(0, 0, 1024, 768);
    const QScreen* best = nullptr;
    long long bestArea = -1;
    for (const QScreen* s : screens) {
        const QRect common = s->availableGeometry().intersected(frame);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > bestArea) best = s, bestArea = area;
    }
    if (bestArea <= 0) {
        // On no screen at all: the nearest one.
        long long nearest = LLONG_MAX;
        for (const QScreen* s : screens) {
            const QPoint d = s->availableGeometry().center() - frame.center();
            const long long dist = 1LL * d.x() * d.x() + 1LL * d.y() * d.y();
            if (dist < nearest) best = s, nearest = dist;
        }
    }
    return best->availableGeometry();
}

// The main window: the largest visible top-level window.
QWidget* MainProgramWindow(const QWidget* besides)
{
    QWidget* found = nullptr;
    long long largest = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == besides || !w->isVisible() || w->isMinimized()) continue;
        if (!(w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) continue;
        const long long area = 1LL * w->width() * w->height();
        if (area > largest) found = w, largest = area;
    }
    return found;
}

}  // namespace

QWidget* ServedWindow(const QWidget* window)
{
    if (QWidget* parent = window->parentWidget()) {
        if (QWidget* top = parent->window(); top && top->isVisible()) return top;
    }
    return MainProgramWindow(window);
}

QSize ExpectedFrameSize(const QWidget* window)
{
    if (window->isVisible()) return window->frameGeometry().size();
    QSize size = window->size();
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup) return size;
    // Not shown yet: the decorations of the window it serves.
    if (const QWidget* served = ServedWindow(window)) {
        const QRect outer = served->frameGeometry(), inner = served->geometry();
        size += QSize(outer.width() - inner.width(), outer.height() - inner.height());
    }
    return size;
}

QRect KeptOnScreen(const QRect& frame)
{
    const QRect area = AvailableArea(frame);
    QRect r = frame;
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

void MoveFrameTo(QWidget* window, QPoint frameTopLeft)
{
    // A window not shown yet takes the size it will show with, so that it is kept on
    // the screen whole.
    window->ensurePolished();
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QRect kept = KeptOnScreen(QRect(frameTopLeft, ExpectedFrameSize(window)));
    // For a top-level window Qt's position is the frame's; but once the native window
    // exists, a window not shown yet (or hidden again) would be placed by its contents,
    // a title bar higher each time. The window manager is told the frame's place.
    window->move(kept.topLeft());
    if (QWindow* native = window->windowHandle()) native->setFramePosition(kept.topLeft());
}

void PlaceOver(QWidget* window, QWidget* over)
{
    window->ensurePolished();
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QWidget* target = over ? over->window() : ServedWindow(window);
    QRect area;
    if (target && target->isVisible()) {
        area = target->frameGeometry();
    } else {
        const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    QRect frame(QPoint(0, 0), ExpectedFrameSize(window));
    frame.moveCenter(area.center());
    MoveFrameTo(window, frame.topLeft());
}

bool RestoreWindowPlace(QWidget* window, const WindowPlaceNames& names, QWidget* over)
{
    const std::string* order[4] = {&names.top, &names.left, &names.width, &names.height};
    std::optional<int> v[4];
    for (int i = 0; i < 4; ++i) {
        if (order[i]->empty()) continue;  // not remembered for this window
        v[i] = tsr2::ReadSettingInteger(*order[i]);
        if (!v[i]) break;
    }
    if (!v[0] || !v[1]) {
        PlaceOver(window, over);
        return false;
    }
    if (v[2] || v[3]) {
        // Never larger than the screen, never smaller than the window can be.
        const QRect area = AvailableArea(QRect(QPoint(*v[1], *v[0]), window->size()));
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize()).expandedTo(
            QSize(kSmallestRemembered, kSmallestRemembered));
        QSize size(v[2] ? *v[2] : window->width(), v[3] ? *v[3] : window->height());
        size = size.boundedTo(area.size()).expandedTo(least);
        window->resize(size);
    }
    MoveFrameTo(window, QPoint(*v[1], *v[0]));
    return true;
}

std::vector<tsr2::SettingValue> WindowPlaceValues(const QWidget* window, const WindowPlaceNames& names)
{
    // pos() of a top-level window is its frame's top-left.
    const QPoint frame = window->pos();
    std::vector<tsr2::SettingValue> out = {{names.top, frame.y()}, {names.left, frame.x()}};
    if (!names.width.empty()) out.push_back({names.width, window->width()});
    if (!names.height.empty()) out.push_back({names.height, window->height()});
    return out;
}

bool SaveWindowPlace(const QWidget* window, const WindowPlaceNames& names)
{
    return tsr2::WriteSettings(WindowPlaceValues(window, names));
}

}  // namespace tsr2::app
