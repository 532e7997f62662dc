// A report document laid out on pages with Qt's text document: what the preview shows,
// the printer prints and the PDF holds. The layout works in twips (a 1440-dpi device),
// so that the tables' twip widths are exact and the pages break the same way on every
// device; painting scales to the device.
#pragma once

#include "reports/ReportDocument.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace tsr2 {

class ReportLayout {
public:
    explicit ReportLayout(const ReportDocument& doc);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    const ReportDocument& Document() const { return doc_; }
    int PageCount() const { return pageCount_; }
    // Page (0-based) on which each block of the document starts (page breaks and
    // captions included).
    const std::vector<int>& BlockPages() const { return blockPages_; }
    // The page size in points (1/72 inch).
    QSizeF PageSizePoints() const;

    // Paints one page (0-based) with its header and footer. The painter's coordinates
    // are device pixels of a device of `dpi` dots per inch, the page's top left at 0,0.
    void PaintPage(QPainter& painter, int page, double dpi) const;
    // The page as an image `dpi` dots per inch, white background.
    QImage PageImage(int page, double dpi) const;
    // Whether text lies at a point of a page, given in inches from its top left.
    bool TextAt(int page, QPointF inches) const;

    // Paints every page onto a paged device (a printer or a PDF writer) whose page
    // layout has been set to the report's page size with no margins.
    bool Print(QPagedPaintDevice& device) const;

    // The whole document as a PDF file's bytes.
    QByteArray Pdf() const;

private:
    struct Overlay;
    const ReportDocument& doc_;
    std::unique_ptr<QTextDocument> text_;
    std::vector<Overlay> overlays_;
    std::vector<int> blockPages_;
    int pageCount_ = 1;
};

}  // namespace tsr2
