// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapImageExport.h"

#include "map/MapView.h"
#include "settings/SafeSave.h"
#include "settings/Settings.h"
#include "fileio/SafeFiles.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QImage>
#include <QPainter>
#include <QBuffer>
#include <QSvgGenerator>

#include <algorithm>

namespace tsr2 {

// suffix() is the text after the last dot, compared in lower case. "Chart.JPEG" gives Jpeg; a name
// with no dot gives nullopt.
std::optional<MapImageFormat> MapImageFormatOfFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return MapImageFormat::Png;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return MapImageFormat::Jpeg;
    if (ext == QLatin1String("svg")) return MapImageFormat::Svg;
    if (ext == QLatin1String("bmp")) return MapImageFormat::Bmp;
    return std::nullopt;
}

MapImageFormat PreferredMapImageFormat()
{
    const QString ext = QString::fromStdString(ReadString(kMapImageFormatSetting, "bmp"));
    // Reuses the extension matching by building a placeholder file name. "jpeg" also maps to Jpeg,
    // and any unknown value falls back to Bmp.
    return MapImageFormatOfFile(QStringLiteral("x.") + ext).value_or(MapImageFormat::Bmp);
}

const char* MapImageExtension(MapImageFormat format)
{
    switch (format) {
    case MapImageFormat::Png: return "png";
    case MapImageFormat::Jpeg: return "jpg";
    case MapImageFormat::Svg: return "svg";
    case MapImageFormat::Bmp: return "bmp";
    }
    // Reached only when format holds a value outside the four named formats.
    return "bmp";
}

namespace {

// Each text is a description, a '|', then its patterns. This table order is the order the other
// formats follow the first.
const std::pair<MapImageFormat, const char*> kFilterEntries[] = {
    {MapImageFormat::Bmp, "Bitmap Files (*.bmp)|*.BMP"},
    {MapImageFormat::Png, "PNG Images (*.png)|*.PNG"},
    {MapImageFormat::Jpeg, "JPEG Images (*.jpg)|*.JPG;*.JPEG"},
    {MapImageFormat::Svg, "SVG Drawings (*.svg)|*.SVG"},
};

}  // namespace

std::vector<MapImageFormat> MapImageFilterFormats(MapImageFormat first)
{
    // The chosen format comes first, then the rest in table order. For example, Png gives Png,
    // Bmp, Jpeg, Svg.
    std::vector<MapImageFormat> out{first};
    for (const auto& [f, text] : kFilterEntries)
        if (f != first) out.push_back(f);
    return out;
}

std::string MapImageFilter(MapImageFormat first)
{
    std::string filter;
    for (const MapImageFormat f : MapImageFilterFormats(first))
        for (const auto& [format, text] : kFilterEntries)
            if (format == f) {
                // Entries are joined with '|', so the whole filter alternates descriptions and
                // patterns separated by '|'.
                if (!filter.empty()) filter += '|';
                filter += text;
            }
    return filter;
}

std::optional<QSize> AskMapImageSize(QWidget* parent, QSize current)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Map Image Size"));
    // The layout, spin boxes, label and buttons all end up parented to dlg, so they are destroyed
    // with it when the function returns.
    auto* form = new QFormLayout(&dlg);
    auto spin = [&](int value) {
        auto* s = new QSpinBox;
        // The 16 to 20000 range matches the limits SaveMapImageFile enforces, so a size accepted
        // here is never rejected there.
        s->setRange(16, 20000);
        s->setSuffix(QStringLiteral(" pixels"));
        s->setValue(std::clamp(value, 16, 20000));
        return s;
    };
    QSpinBox* w = spin(current.width());
    QSpinBox* h = spin(current.height());
    w->setObjectName(QStringLiteral("seImageWidth"));
    h->setObjectName(QStringLiteral("seImageHeight"));
    form->addRow(new QLabel(QStringLiteral("The map is drawn over the same area at this size.")));
    form->addRow(QStringLiteral("&Width:"), w);
    form->addRow(QStringLiteral("&Height:"), h);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    // Cancel and closing the window both return nullopt.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return QSize(w->value(), h->value());
}

namespace {

// Resizes the view for one drawing and puts size, scale and centre back afterwards.
class TemporaryViewSize {
public:
    // Captures size, scale and centre before any change so the destructor can put them back.
    TemporaryViewSize(MapView& view, QSize size)
        : view_(view), oldSize_(view.size()), whole_(view.isWholeGlobe()), ppd_(view.pixelsPerDegree()),
          lat_(view.centreLatitude()), lon_(view.centreLongitude())
    {
        // An invalid, empty or unchanged size leaves changed_ false, so neither constructor nor
        // destructor touches the view.
        if (!size.isValid() || size.isEmpty() || size == oldSize_) return;
        changed_ = true;
        // The smaller ratio keeps the old area in view. A 1000x500 view exported at 2000x800 gives
        // min(2.0, 1.6) = 1.6, so pixels per degree grow by 1.6. max(1, …) avoids dividing by zero
        // for a view of zero size.
        const double scale = std::min(double(size.width()) / std::max(1, oldSize_.width()),
                                      double(size.height()) / std::max(1, oldSize_.height()));
        view_.resize(size);
        // A whole-globe view is not scaled by pixels per degree. Its altitude value is set to 0
        // here and again when restoring.
        if (whole_) view_.setAltitudeValue(0);
        else view_.setPixelsPerDegree(ppd_ * scale);
        // The centre is set last so that it ends where it was after the resize and rescale.
        view_.setCentre(lat_, lon_);
    }
    ~TemporaryViewSize()
    {
        // The destructor also runs on every early return of SaveMapImageFile, so the view is
        // restored whether or not the save succeeds.
        if (!changed_) return;
        view_.resize(oldSize_);
        if (whole_) view_.setAltitudeValue(0);
        else view_.setPixelsPerDegree(ppd_);
        view_.setCentre(lat_, lon_);
    }

private:
    MapView& view_;
    QSize oldSize_;
    bool whole_;
    double ppd_, lat_, lon_;
    bool changed_ = false;
};

}  // namespace

QString SaveMapImageFile(MapView& view, const QString& path, MapImageFormat format, QSize size)
{
    // Converts the name to its native bytes and shares the overload below.
    return SaveMapImageFile(view, NativeFileName(path), format, size);
}

QString SaveMapImageFile(MapView& view, const std::string& nativePath, MapImageFormat format, QSize size)
{
    // The default size {} is invalid, so it skips this check and the view's own size is used.
    if (size.isValid() && (size.width() < 16 || size.height() < 16 || size.width() > 20000 || size.height() > 20000))
        return QStringLiteral("the image size must be between 16 and 20000 pixels each way");
    // resized lives until the function returns, so both branches below draw at the requested size.
    TemporaryViewSize resized(view, size);
    // Drawn in memory, then saved through a temporary file and a rename: a failure
    // leaves an earlier image as it was.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    bool written = false;
    if (format == MapImageFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        // view.size() is already the requested size here, because of the resize above.
        svg.setSize(view.size());
        svg.setViewBox(QRect(QPoint(0, 0), view.size()));
        svg.setTitle(QStringLiteral("Map"));
        QPainter p;
        written = p.begin(&svg);
        if (written) {
            view.renderTo(p);
            // The result of end() becomes the success flag, so a failed finish of the SVG counts
            // as a failure.
            written = p.end();
        }
    } else {
        // Converted to 32-bit RGB before saving. JPEG is written at quality 92; the other formats
        // use the writer's default (-1).
        const QImage img = view.renderToImage().convertToFormat(QImage::Format_RGB32);
        const char* kind = format == MapImageFormat::Png ? "PNG" : format == MapImageFormat::Jpeg ? "JPEG" : "BMP";
        written = img.save(&out, kind, format == MapImageFormat::Jpeg ? 92 : -1);
    }
    out.close();
    if (!written) return QStringLiteral("the image could not be drawn");
    std::string why;
    if (!WriteFileAtomically(nativePath, std::string_view(bytes.constData(), std::size_t(bytes.size())), why))
        return QString::fromStdString(why);
    // An empty text means success.
    return {};
}

}  // namespace tsr2
