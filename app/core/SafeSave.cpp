#include "app/core/SafeSave.h"

#include "passage/FileIO.h"

#include <QFile>

namespace tsr2 {

std::string NativeFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString SaveBytesAtomically(const QString& path, const QByteArray& data)
{
    std::string why;
    if (WriteFileAtomically(NativeFileName(path), std::string_view(data.constData(), std::size_t(data.size())), why))
        return {};
    return QString::fromStdString(why);
}

QString SaveThroughTemporaryFile(const QString& path, const std::function<QString(const QString& tempPath)>& produce)
{
    std::string why;
    const bool saved = WriteFileAtomicallyWith(
        NativeFileName(path),
        [&](const std::string& temp, std::string& error) {
            const QString failure = produce(QFile::decodeName(QByteArray::fromStdString(temp)));
            error = failure.toStdString();
            return failure.isEmpty();
        },
        why);
    return saved ? QString() : QString::fromStdString(why);
}

QString CheckFileToRead(const QString& path)
{
    std::string why;
    if (CheckReadableFile(NativeFileName(path), why)) return {};
    return QString::fromStdString(why);
}

}  // namespace tsr2
