// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SafeSave.h"

#include "fileio/FileIO.h"

#include <QFile>

namespace tsr2 {

// QFile::encodeName gives the name in the system's local 8-bit encoding.
std::string NativeFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString SaveBytesAtomically(const QString& path, const QByteArray& data)
{
    std::string why;
    // The view spans the array's own bytes and size, so zero bytes are written too; success
    // returns an empty string.
    if (WriteFileAtomically(NativeFileName(path), std::string_view(data.constData(), std::size_t(data.size())), why))
        return {};
    return QString::fromStdString(why);
}

QString CheckFileToRead(const QString& path)
{
    std::string why;
    if (CheckReadableFile(NativeFileName(path), why)) return {};
    return QString::fromStdString(why);
}

}  // namespace tsr2
