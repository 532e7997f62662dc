// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The tool-bar pictures, drawn rather than shipped.
#pragma once

#include <QIcon>

namespace tsr2::app {

// Names: "new", "open", "save", "reports", "add", "stop", "overlays", "windrose",
// "currentrose", "locations", "grid", "texture", "noon", "instant", "gps",
// "spherical", "mercator", "cartesian", "zoomin", "zoomout", "zoomall".
QIcon ToolIcon(const QString& name);

}  // namespace tsr2::app
