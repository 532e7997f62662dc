// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The look of every window of the program: the desktop's own, or the night look that
// keeps night vision at the chart table (dark, dim and red, like the Night map
// colours). The night look is a dark palette on the whole application, so every
// window and dialog opened later follows it, a style sheet for what a palette does not
// reach (frames, tool tips, menus), and the tool bars' pictures tinted red. Going back
// restores the desktop's palette, style sheet and pictures.
#pragma once

#include <QIcon>
#include <QPalette>

namespace tsr2::app {

enum class WindowLook { Desktop, Night };

void ApplyWindowLook(WindowLook look);
WindowLook CurrentWindowLook();

// The night look's palette and style sheet.
QPalette NightPalette();
QString NightStyleSheet();
// A picture in the night look: its brightness kept as a dim red, its transparency kept.
QIcon NightIcon(const QIcon& icon);

}  // namespace tsr2::app
