// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's windows open and the place they remember.
//
// A remembered place is the top and left of the window's frame (title bar included),
// in screen pixels, and for some windows the width and height of their contents, in
// settings named after the window ("PreferencesTop", "PreferencesLeft", ...). Frame
// positions are what a window manager places, so a window opened where it was closed
// stays there however often it is opened. The values are read in the order top,
// left, width, height; the first missing one ends the reading.
//
// A window with no remembered place opens centred over the window it serves (its
// parent's window, else the main window). Either way the whole frame is then kept on
// the screen that holds most of it, so the title bar can always be reached.
#pragma once

#include "settings/Settings.h"

#include <QRect>

#include <string>
#include <vector>

class QWidget;

namespace tsr2::app {

struct WindowPlaceNames {
    std::string top, left;
    std::string width, height;  // empty: the size is not remembered
};

// Places `window` (before it is shown, or again while shown) at its remembered place,
// or over `over` (null: the window it serves) when none is stored. Returns whether a
// remembered place was used.
bool RestoreWindowPlace(QWidget* window, const WindowPlaceNames& names, QWidget* over = nullptr);

// The values of the window's place now, to write alone or with other values in one write.
std::vector<tsr2::SettingValue> WindowPlaceValues(const QWidget* window, const WindowPlaceNames& names);
// Writes them; false when the settings file could not be written.
bool SaveWindowPlace(const QWidget* window, const WindowPlaceNames& names);

// Centres `window` over `over` (null: the window it serves, else the screen's middle)
// and keeps it on a screen.
void PlaceOver(QWidget* window, QWidget* over = nullptr);

// Moves `window`'s frame to `frameTopLeft`, kept on a screen.
void MoveFrameTo(QWidget* window, QPoint frameTopLeft);

// The window a new window serves: the top-level window of `window`'s parent, else the
// program's main window (the widest visible top-level window); null when there is none.
QWidget* ServedWindow(const QWidget* window);

// The frame's size as it will be once shown: the window's own frame when it has one,
// else its size with the decorations the window manager gave the served window.
QSize ExpectedFrameSize(const QWidget* window);

// `frame` moved onto the available area of the screen holding most of it (the nearest
// screen when it is on none), left and top edges last so they stay visible when the
// frame is larger than the screen.
QRect KeptOnScreen(const QRect& frame);

}  // namespace tsr2::app
