// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The world map as an image file: PNG, JPEG, SVG or Windows bitmap, at the map's own
// size or another (the same area drawn with more or fewer pixels). Files are written
// through a temporary file, so a failure leaves an earlier file as it was. Used by
// File > Save Map Image and by `tsr2 map-image`.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tsr2 {

class MapView;

enum class MapImageFormat { Png, Jpeg, Svg, Bmp };

// By the file name's extension (.png, .jpg/.jpeg, .svg, .bmp, any case); nullopt otherwise.
std::optional<MapImageFormat> MapImageFormatOfFile(const QString& path);

// The format the save dialog proposes: the "MapImageFormat" value ("bmp", "png", "jpg"
// or "svg"); a Windows bitmap when it is missing or unknown.
inline constexpr const char* kMapImageFormatSetting = "MapImageFormat";
MapImageFormat PreferredMapImageFormat();
// "png", "jpg", "svg", "bmp".
const char* MapImageExtension(MapImageFormat format);
// The save dialog's filter with the given format first, then the others.
std::string MapImageFilter(MapImageFormat first);
// The formats of that filter's entries, in order.
std::vector<MapImageFormat> MapImageFilterFormats(MapImageFormat first);

// Asks for the size of an image (starting from `current`); nullopt when cancelled.
std::optional<QSize> AskMapImageSize(QWidget* parent, QSize current);

// Writes what `view` shows into `path`. An empty `size` takes the view's own; another
// size shows the same area (the view is resized for the drawing and put back).
// Returns an error text, empty on success.
QString SaveMapImageFile(MapView& view, const QString& path, MapImageFormat format, QSize size = {});
// The same for a file named by its bytes (a name given on the command line need not be UTF-8).
QString SaveMapImageFile(MapView& view, const std::string& nativePath, MapImageFormat format, QSize size = {});

}  // namespace tsr2
