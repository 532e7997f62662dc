// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/DropHandler.h"

#include "ui/UiPrompts.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace tsr2::app {

DroppedFileKind KindOfDroppedFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("tr2") || ext == QLatin1String("psg")) return DroppedFileKind::Passage;
    if (ext == QLatin1String("vp")) return DroppedFileKind::Profile;
    if (ext == QLatin1String("wpt")) return DroppedFileKind::MaxSea;
    if (ext == QLatin1String("gpx")) return DroppedFileKind::Gpx;
    return DroppedFileKind::Other;
}

DropHandler::DropHandler(QWidget* window, tsr2::PassageWorkspace& ws, UiPrompts& prompts, QObject* parent)
    : QObject(parent), window_(window), ws_(ws), prompts_(prompts)
{
    loadProfile = [this](const QString& path) { return LoadProfile(path); };
    if (window_) {
        window_->setAcceptDrops(true);
        window_->installEventFilter(this);
    }
}

DropHandler::~DropHandler()
{
    if (window_) window_->removeEventFilter(this);
}

bool DropHandler::Handles(DroppedFileKind kind) const
{
    switch (kind) {
    case DroppedFileKind::Passage: return bool(openPassage);
    case DroppedFileKind::Profile: return bool(loadProfile);
    case DroppedFileKind::MaxSea: return bool(importMaxSea);
    case DroppedFileKind::Gpx: return bool(importGpx);
    case DroppedFileKind::Other: return false;
    }
    return false;
}

QStringList DropHandler::acceptableFiles(const QMimeData* data) const
{
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        if (Handles(KindOfDroppedFile(path))) files << path;
    }
    return files;
}

int DropHandler::handleFiles(const QStringList& paths)
{
    int done = 0;
    for (const QString& path : paths) {
        bool ok = false;
        switch (KindOfDroppedFile(path)) {
        case DroppedFileKind::Passage: ok = openPassage && openPassage(path); break;
        case DroppedFileKind::Profile: ok = loadProfile && loadProfile(path); break;
        case DroppedFileKind::MaxSea: ok = importMaxSea && importMaxSea(path); break;
        case DroppedFileKind::Gpx: ok = importGpx && importGpx(path); break;
        case DroppedFileKind::Other: break;
        }
        if (ok) ++done;
    }
    return done;
}

bool DropHandler::LoadProfile(const QString& path)
{
    // The same checks as the profile window's Open: a damaged file or an impossible
    // table is refused before the passage is touched.
    const std::string file = path.toStdString();
    std::string data, error;
    tsr2::VesselProfile probe;
    tsr2::SetDefaultVesselProfile(probe);
    tsr2::ProfileDecode decoded = tsr2::ProfileDecode::Damaged;
    if (tsr2::ReadWholeFile(file, 16u << 20, data, error)) decoded = tsr2::DecodeVesselProfile(data, probe, error);
    if (decoded == tsr2::ProfileDecode::Damaged) {
        prompts_.Error("The vessel profile \"" + file + "\" can not be read: " + error + ".");
        return false;
    }
    if (decoded == tsr2::ProfileDecode::Ok) {
        const std::string bad = tsr2::CheckSpeedTable(probe);
        if (!bad.empty()) {
            prompts_.Error("The vessel profile \"" + file + "\" can not be used: " + bad);
            return false;
        }
    }
    tsr2::PassageData* passage = ws_.Active();
    if (!passage) passage = &ws_.NewPassage();
    ws_.LoadVesselProfile(file, *passage);
    ws_.SetSaved(*passage, false);
    return true;
}

bool DropHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!acceptableFiles(e->mimeData()).isEmpty()) {
            e->acceptProposedAction();
            return true;
        }
        e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = acceptableFiles(e->mimeData());
        if (files.isEmpty()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        // Opening may ask questions; the drag source is released first.
        QTimer::singleShot(0, this, [this, files]() { handleFiles(files); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace tsr2::app
