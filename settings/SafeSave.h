// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and reading outside files from Qt code through the same checks as the core:
// a save target must be a regular file (or absent), a link is followed to its target,
// the file is replaced through a temporary file and a rename and keeps its permissions.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace tsr2 {

// The bytes of a file name as the system sees them (names need not be UTF-8).
std::string NativeFileName(const QString& path);

// Writes `data` as the whole new contents of `path`. "" when saved, otherwise why not
// (without the file name); any previous file is then left as it was.
QString SaveBytesAtomically(const QString& path, const QByteArray& data);

// "" when `path` is a regular file that can be read, otherwise why not ("it is a
// directory", "the file does not exist", ...). Call before opening an outside file
// with QFile, which would wait forever on a named pipe.
QString CheckFileToRead(const QString& path);

}  // namespace tsr2
