// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A report document laid out on pages: what the preview shows, the printer prints and
// the PDF and HTML pages hold. The layout is in twips (1/1440 inch), so that the
// tables' twip widths are exact and the pages break the same way on every device;
// Qt's text layout breaks the lines. Paragraphs may break between lines at a page's
// foot, table rows never do (a table that runs on repeats its header row on the next
// page), a heading stays with what follows it, and a page break starts a new page.
//
// Only the plan of the pages is kept (where each page starts): a page's lines are laid
// out again when it is painted or hit-tested (the last one is kept), so the memory a
// layout takes stays small however many pages the report has.
#pragma once

#include "reports/ReportDocument.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPagedPaintDevice;

namespace tsr2 {

// The part of one block that lies on a page: table rows [Begin, End) (the header row
// is repeated on every page the table is on), or the characters [Begin, End) of a
// paragraph (UTF-16 code units of its text). Other blocks lie whole on one page (0, 0).
struct ReportPiece {
    std::size_t Block = 0;
    int Begin = 0;
    int End = 0;
};

// A paragraph's or a cell's text as the layout holds it (a line break in the user's
// notes breaks the line); the offsets of a ReportPiece count in this text.
QString ReportLayoutText(const std::string& text);

class ReportLayout {
public:
    // Lays out the document's pages. The document must outlive the layout. The
    // footers number the pages from `firstPageNumber` (a part of a longer report).
    explicit ReportLayout(const ReportDocument& doc, int firstPageNumber = 1);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    const ReportDocument& Document() const { return doc_; }
    int PageCount() const { return static_cast<int>(starts_.size()); }
    int FirstPageNumber() const { return firstPageNumber_; }
    // Page (0-based) on which each block of the document starts (page breaks and
    // pictures included).
    const std::vector<int>& BlockPages() const { return blockPages_; }
    // What lies on a page (0-based), in order.
    std::vector<ReportPiece> PagePieces(int page) const;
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
    // layout has been set to the report's page size with no margins, through a painter
    // already begun on it. `newPageFirst`: the device has a page painted already.
    bool PaintPages(QPainter& painter, QPagedPaintDevice& device, bool newPageFirst = false) const;
    // Writes the whole document as a PDF file into `out`, page by page.
    bool WritePdf(QIODevice& out) const;

private:
    struct Position {
        std::size_t Block = 0;
        int Offset = 0;
    };
    struct Page;
    class Measure;
    std::unique_ptr<Page> Compose(int page) const;
    const Page& Composed(int page) const;

    const ReportDocument& doc_;
    int firstPageNumber_ = 1;
    std::unique_ptr<Measure> measure_;
    std::vector<Position> starts_;   // where each page begins
    std::vector<int> blockPages_;
    mutable std::unique_ptr<Page> last_;  // the page painted or hit-tested last
    mutable int lastPage_ = -1;
};

}  // namespace tsr2
