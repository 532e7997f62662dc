// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tsr2 {

namespace {

constexpr double kTwipsPerInch = 1440;
// Table rules and cell padding: one and three pixels of a 96-dpi screen.
constexpr double kRule = 15;
constexpr double kPadding = 45;
const char* const kFontFamily = "Arial";

// The device the text is laid out on: 1440 dots per inch, so one unit is one twip.
QPaintDevice* TwipsDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kTwipsPerInch / 0.0254));
        img.setDotsPerMeterY(qRound(kTwipsPerInch / 0.0254));
        return img;
    }();
    return &device;
}

// A font sized in twips, so that it prints at its point size whatever painter scale is
// used. No hinting: the lines break the same way on every device.
QFont TwipsFont(double points, bool bold, bool italic, bool underline = false)
{
    QFont f(QString::fromLatin1(kFontFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(std::max(1, qRound(points * 20)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

Qt::Alignment Align(ColumnAlign a)
{
    return a == ColumnAlign::Centre ? Qt::AlignHCenter : a == ColumnAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
}

// One text laid out in lines from y = 0 at a width.
struct LaidText {
    std::shared_ptr<const QTextLayout> layout;
    double height = 0;
};

LaidText LayOut(const QString& text, const QFont& font, double width, Qt::Alignment align)
{
    auto layout = std::make_shared<QTextLayout>(text, font, TwipsDevice());
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    LaidText t;
    t.height = layout->lineCount() > 0 ? y : QFontMetricsF(font, TwipsDevice()).height();
    t.layout = std::move(layout);
    return t;
}

}  // namespace

QString ReportLayoutText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.remove(QLatin1Char('\r'));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

namespace {

// Heights of texts already laid out: a long report repeats its labels, warnings and
// notes leg after leg. Bounded: only texts of up to 1,000 characters, and emptied when
// it holds 4,096 of them (a few megabytes at most).
class HeightCache {
public:
    using Key = std::tuple<int, bool, bool, int, int, QString>;  // font, width, alignment, text
    static bool Keeps(const QString& text) { return text.size() <= 1000; }
    const double* Find(const Key& key) const
    {
        const auto it = heights_.find(key);
        return it == heights_.end() ? nullptr : &it->second;
    }
    void Put(Key key, double height)
    {
        if (heights_.size() >= 4096) heights_.clear();
        heights_.emplace(std::move(key), height);
    }

private:
    std::map<Key, double> heights_;
};

HeightCache& Heights()
{
    thread_local HeightCache cache;
    return cache;
}

// Texts laid out for painting, kept for the next page that holds them again (the
// labels and warnings of every leg): at most 512 short ones.
std::map<HeightCache::Key, LaidText>& Layouts()
{
    thread_local std::map<HeightCache::Key, LaidText> cache;
    return cache;
}

}  // namespace

// The sizes of what the pages hold, with the fonts kept from one text to the next.
class ReportLayout::Measure {
public:
    explicit Measure(const PageSetup& page) : page_(page) {}

    const QFont& Font(const TextStyle& s)
    {
        const auto key = std::make_tuple(qRound(s.Points * 100), s.Bold, s.Italic);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) it = fonts_.emplace(key, TwipsFont(s.Points, s.Bold, s.Italic)).first;
        return it->second;
    }

    LaidText Paragraph(const ReportParagraph& p)
    {
        return Text(ReportLayoutText(p.Text), p.Style, page_.BodyWidth(), Qt::AlignLeft);
    }
    // A text laid out, from the cache when a page held it before.
    LaidText Text(const QString& text, const TextStyle& s, double width, Qt::Alignment align)
    {
        if (!HeightCache::Keeps(text)) return LayOut(text, Font(s), width, align);
        HeightCache::Key key{qRound(s.Points * 100), s.Bold, s.Italic, qRound(width), static_cast<int>(align), text};
        auto& cache = Layouts();
        if (const auto it = cache.find(key); it != cache.end()) return it->second;
        if (cache.size() >= 512) cache.clear();
        LaidText t = LayOut(text, Font(s), width, align);
        cache.emplace(std::move(key), t);
        return t;
    }
    // The height of a text alone, from the cache when it was laid out before.
    double Height(const QString& text, const TextStyle& s, double width, Qt::Alignment align)
    {
        if (!HeightCache::Keeps(text)) return LayOut(text, Font(s), width, align).height;
        HeightCache::Key key{qRound(s.Points * 100), s.Bold, s.Italic, qRound(width), static_cast<int>(align), text};
        if (const double* h = Heights().Find(key)) return *h;
        const double h = LayOut(text, Font(s), width, align).height;
        Heights().Put(std::move(key), h);
        return h;
    }
    double ParagraphHeight(const ReportParagraph& p)
    {
        return Height(ReportLayoutText(p.Text), p.Style, page_.BodyWidth(), Qt::AlignLeft);
    }

    // One table row: its cells' texts, and the height of its box (the rules around it
    // not included).
    struct Row {
        std::vector<LaidText> Cells;
        double Box = 0;
    };
    Row TableRow(const ReportTable& t, const std::vector<std::string>& cells, bool header)
    {
        TextStyle s = BodyStyle;
        s.Bold = header;
        Row r;
        double content = 0;
        for (std::size_t k = 0; k < t.Columns.size(); ++k) {
            const double width = t.Columns[k].WidthTwips - kRule - 2 * kPadding;
            LaidText c = Text(k < cells.size() ? ReportLayoutText(cells[k]) : QString(), s, width, Align(t.Columns[k].Align));
            content = std::max(content, c.height);
            r.Cells.push_back(std::move(c));
        }
        r.Box = content + 2 * kPadding;
        return r;
    }
    double RowBox(const ReportTable& t, const std::vector<std::string>& cells, bool header)
    {
        TextStyle s = BodyStyle;
        s.Bold = header;
        double content = 0;
        for (std::size_t k = 0; k < t.Columns.size(); ++k)
            content = std::max(content, Height(k < cells.size() ? ReportLayoutText(cells[k]) : QString(), s,
                                               t.Columns[k].WidthTwips - kRule - 2 * kPadding,
                                               Align(t.Columns[k].Align)));
        return content + 2 * kPadding;
    }
    // The height a table's start takes: its top rule, the header row and the rule under it.
    double HeaderStep(const ReportTable& t) { return kRule + RowBox(t, t.Header, true) + kRule; }
    double RowStep(const ReportTable& t, std::size_t r) { return RowBox(t, t.Rows[r], false) + kRule; }

private:
    PageSetup page_;
    std::map<std::tuple<int, bool, bool>, QFont> fonts_;
};

// One page laid out: the texts with the place of their first line, the shaded header
// rows and the table rules, all in twips from the body's top left; and the blocks
// drawn over the page (the picture and the caption at its foot).
struct ReportLayout::Page {
    struct Text {
        std::shared_ptr<const QTextLayout> layout;
        int firstLine = 0, endLine = 0;
        QPointF origin;  // add to a line's own position
    };
    std::vector<Text> texts;
    std::vector<QRectF> shades;
    std::vector<QRectF> rules;
    std::vector<std::size_t> overlays;
};

namespace {

// Whether a block is a heading, or a note heading a table: it is not left at a page's
// foot without what follows it.
bool KeepsWithNext(const std::vector<ReportBlock>& blocks, std::size_t i)
{
    if (i + 1 >= blocks.size()) return false;
    const auto* p = std::get_if<ReportParagraph>(&blocks[i]);
    if (!p || p->Text.empty()) return false;
    const ReportBlock& next = blocks[i + 1];
    if (p->Style == HeadingStyle) return std::holds_alternative<ReportParagraph>(next) || std::holds_alternative<ReportTable>(next);
    return p->Style.Italic && std::holds_alternative<ReportTable>(next);
}

// An empty paragraph right after a table takes no room: the table's last rule already
// sets it off from what follows.
bool Collapses(const std::vector<ReportBlock>& blocks, std::size_t i)
{
    const auto* p = std::get_if<ReportParagraph>(&blocks[i]);
    return p && p->Text.empty() && i > 0 && std::holds_alternative<ReportTable>(blocks[i - 1]);
}

}  // namespace

ReportLayout::ReportLayout(const ReportDocument& doc, int firstPageNumber)
    : doc_(doc), firstPageNumber_(firstPageNumber), measure_(std::make_unique<Measure>(doc.Page))
{
    const auto& blocks = doc.Blocks();
    const double capacity = doc.Page.BodyHeight();
    blockPages_.assign(blocks.size(), 0);
    starts_.push_back({0, 0});
    double y = 0;
    bool used = false;  // something lies on the current page
    auto newPage = [&](std::size_t block, int offset) {
        starts_.push_back({block, offset});
        y = 0;
        used = false;
    };
    auto page = [&] { return static_cast<int>(starts_.size()) - 1; };

    // The height that must fit below a block kept with the next: the next block's
    // first line or its table's start and first row (and so on down a chain).
    auto firstStep = [&](std::size_t j, auto&& self) -> double {
        if (j >= blocks.size()) return 0;
        if (Collapses(blocks, j)) return self(j + 1, self);
        if (const auto* p = std::get_if<ReportParagraph>(&blocks[j])) {
            if (KeepsWithNext(blocks, j)) return measure_->ParagraphHeight(*p) + self(j + 1, self);
            const LaidText t = measure_->Paragraph(*p);
            return t.layout->lineCount() > 0 ? t.layout->lineAt(0).height() : t.height;
        }
        if (const auto* t = std::get_if<ReportTable>(&blocks[j]))
            return measure_->HeaderStep(*t) + (t->Rows.empty() ? 0 : measure_->RowStep(*t, 0));
        return 0;
    };

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ReportBlock& b = blocks[i];
        if (std::holds_alternative<ReportPageBreak>(b)) {
            if (used && i + 1 < blocks.size()) newPage(i + 1, 0);
            blockPages_[i] = page();
        } else if (Collapses(blocks, i)) {
            blockPages_[i] = page();
        } else if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            const double height = measure_->ParagraphHeight(*p);
            if (used && KeepsWithNext(blocks, i) && y + height + firstStep(i + 1, firstStep) > capacity) newPage(i, 0);
            if (y + height <= capacity) {  // the whole paragraph fits
                blockPages_[i] = page();
                y += height;
                used = true;
                continue;
            }
            // Lines go down the page; one that does not fit starts the next.
            const LaidText t = measure_->Paragraph(*p);
            for (int k = 0; k < t.layout->lineCount(); ++k) {
                const QTextLine line = t.layout->lineAt(k);
                if (used && y + line.height() > capacity) newPage(i, line.textStart());
                if (k == 0) blockPages_[i] = page();
                y += line.height();
                used = true;
            }
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            // The header never stands alone at a page's foot; a row is never split.
            const double header = measure_->HeaderStep(*t);
            double row = t->Rows.empty() ? 0 : measure_->RowStep(*t, 0);
            if (used && y + header + row > capacity) newPage(i, 0);
            blockPages_[i] = page();
            y += header;
            used = true;
            int rowsHere = 0;
            for (std::size_t r = 0; r < t->Rows.size(); ++r) {
                if (r > 0) row = measure_->RowStep(*t, r);
                if (rowsHere > 0 && y + row > capacity) {
                    newPage(i, static_cast<int>(r));
                    y = header;  // the header row again
                    used = true;
                    rowsHere = 0;
                }
                y += row;
                ++rowsHere;
            }
        } else {
            // The picture and the caption are drawn over the page they fall on.
            blockPages_[i] = page();
            used = true;
        }
    }
}

ReportLayout::~ReportLayout() = default;

QSizeF ReportLayout::PageSizePoints() const
{
    return QSizeF(doc_.Page.WidthTwips / 20.0, doc_.Page.HeightTwips / 20.0);
}

std::vector<ReportPiece> ReportLayout::PagePieces(int page) const
{
    std::vector<ReportPiece> pieces;
    if (page < 0 || page >= PageCount()) return pieces;
    const auto& blocks = doc_.Blocks();
    const Position from = starts_[static_cast<std::size_t>(page)];
    const Position to = page + 1 < PageCount() ? starts_[static_cast<std::size_t>(page) + 1] : Position{blocks.size(), 0};
    for (std::size_t b = from.Block; b < blocks.size() && b <= to.Block; ++b) {
        if (b == to.Block && to.Offset == 0) break;
        int full = 0;
        if (const auto* p = std::get_if<ReportParagraph>(&blocks[b])) full = static_cast<int>(ReportLayoutText(p->Text).size());
        if (const auto* t = std::get_if<ReportTable>(&blocks[b])) full = static_cast<int>(t->Rows.size());
        pieces.push_back({b, b == from.Block ? from.Offset : 0, b == to.Block ? to.Offset : full});
    }
    return pieces;
}

std::unique_ptr<ReportLayout::Page> ReportLayout::Compose(int page) const
{
    auto out = std::make_unique<Page>();
    const auto& blocks = doc_.Blocks();
    double y = 0;
    for (const ReportPiece& piece : PagePieces(page)) {
        const ReportBlock& b = blocks[piece.Block];
        if (Collapses(blocks, piece.Block)) continue;
        if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            LaidText t = measure_->Paragraph(*p);
            // The lines that begin within the piece (an empty paragraph has one line).
            int first = -1, end = -1;
            for (int k = 0; k < t.layout->lineCount(); ++k) {
                const int start = t.layout->lineAt(k).textStart();
                const bool in = start >= piece.Begin && (start < piece.End || (k == 0 && piece.End == 0));
                if (!in) continue;
                if (first < 0) first = k;
                end = k + 1;
            }
            if (first < 0) continue;
            const double top = t.layout->lineAt(first).y();
            const double bottom = t.layout->lineAt(end - 1).y() + t.layout->lineAt(end - 1).height();
            out->texts.push_back({std::move(t.layout), first, end, QPointF(0, y - top)});
            y += bottom - top;
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            std::vector<double> edges{0};  // column edges
            for (const TableColumn& c : t->Columns) edges.push_back(edges.back() + c.WidthTwips);
            const double width = edges.back() + kRule;
            auto row = [&](const std::vector<std::string>& cells, bool header) {
                Measure::Row r = measure_->TableRow(*t, cells, header);
                if (header) out->shades.emplace_back(0, y, width, r.Box);
                for (std::size_t k = 0; k < r.Cells.size(); ++k) {
                    const int lines = r.Cells[k].layout->lineCount();
                    out->texts.push_back({std::move(r.Cells[k].layout), 0, lines,
                                          QPointF(edges[k] + kRule + kPadding, y + kPadding)});
                }
                for (double x : edges) out->rules.emplace_back(x, y, kRule, r.Box);
                y += r.Box;
                out->rules.emplace_back(0, y, width, kRule);
                y += kRule;
            };
            out->rules.emplace_back(0, y, width, kRule);
            y += kRule;
            row(t->Header, true);
            for (int r = piece.Begin; r < piece.End && r < static_cast<int>(t->Rows.size()); ++r)
                row(t->Rows[static_cast<std::size_t>(r)], false);
        } else if (std::holds_alternative<ReportPicture>(b) || std::holds_alternative<ReportBottomCaption>(b)) {
            out->overlays.push_back(piece.Block);
        }
    }
    return out;
}

const ReportLayout::Page& ReportLayout::Composed(int page) const
{
    if (!last_ || lastPage_ != page) {
        last_ = Compose(page);
        lastPage_ = page;
    }
    return *last_;
}

void ReportLayout::PaintPage(QPainter& painter, int pageIndex, double dpi) const
{
    const PageSetup& page = doc_.Page;
    painter.save();
    painter.scale(dpi / kTwipsPerInch, dpi / kTwipsPerInch);
    painter.setPen(Qt::black);

    // Running header in the top margin, footer in the bottom margin.
    auto running = [&](const RunningText& t, const QRectF& band, const QFont& font) {
        painter.setFont(font);
        const Qt::Alignment v = Qt::AlignVCenter;
        painter.drawText(band, Qt::AlignLeft | v, QString::fromStdString(t.Left));
        painter.drawText(band, Qt::AlignHCenter | v, QString::fromStdString(t.Centre));
        painter.drawText(band, Qt::AlignRight | v, QString::fromStdString(t.Right));
    };
    const double bodyLeft = page.LeftMargin, bodyWidth = page.BodyWidth();
    const int number = pageIndex + firstPageNumber_;
    running(doc_.Header().ForPage(number), QRectF(bodyLeft, page.TopMargin * 0.25, bodyWidth, page.TopMargin * 0.6),
            TwipsFont(doc_.HeaderPoints, doc_.HeaderBold, false, doc_.HeaderUnderline));
    running(doc_.Footer().ForPage(number),
            QRectF(bodyLeft, page.HeightTwips - page.BottomMargin * 0.75, bodyWidth, page.BottomMargin * 0.5),
            TwipsFont(10, false, false));
    if (pageIndex < 0 || pageIndex >= PageCount()) {
        painter.restore();
        return;
    }

    // The body: shades under the text, rules over it.
    const Page& c = Composed(pageIndex);
    painter.save();
    painter.translate(page.LeftMargin, page.TopMargin);
    painter.setClipRect(QRectF(-kRule, 0, bodyWidth + 2 * kRule, page.BodyHeight() + kRule));
    for (const QRectF& r : c.shades) painter.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    for (const Page::Text& t : c.texts)
        for (int k = t.firstLine; k < t.endLine; ++k) t.layout->lineAt(k).draw(&painter, t.origin);
    for (const QRectF& r : c.rules) painter.fillRect(r, Qt::black);
    painter.restore();

    for (std::size_t block : c.overlays) {
        const ReportBlock& b = doc_.Blocks()[block];
        if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            QImage image;
            image.loadFromData(reinterpret_cast<const uchar*>(pic->Png.data()), static_cast<int>(pic->Png.size()));
            if (image.isNull()) continue;
            // The box: the page less twice the left and twice the top margin; the picture keeps its shape.
            const QSizeF box(page.WidthTwips - 2.0 * page.LeftMargin, page.HeightTwips - 2.0 * page.TopMargin);
            const QSizeF size = QSizeF(image.size()).scaled(box, Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(page.LeftMargin, page.TopMargin), size), image);
        } else if (const auto* cap = std::get_if<ReportBottomCaption>(&b)) {
            const QFont f = TwipsFont(cap->Style.Points, cap->Style.Bold, cap->Style.Italic);
            painter.setFont(f);
            const double line = QFontMetricsF(f, TwipsDevice()).height();
            painter.drawText(QRectF(page.LeftMargin, page.HeightTwips - page.BottomMargin - line, bodyWidth, line),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(cap->Text));
        }
    }
    painter.restore();
}

QImage ReportLayout::PageImage(int page, double dpi) const
{
    const QSize px(qRound(doc_.Page.WidthTwips * dpi / kTwipsPerInch), qRound(doc_.Page.HeightTwips * dpi / kTwipsPerInch));
    QImage img(px, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(p, page, dpi);
    return img;
}

bool ReportLayout::TextAt(int page, QPointF inches) const
{
    if (page < 0 || page >= PageCount()) return false;
    const PageSetup& s = doc_.Page;
    const QPointF t = inches * kTwipsPerInch;
    if (t.x() < s.LeftMargin || t.x() > s.WidthTwips - s.RightMargin || t.y() < s.TopMargin ||
        t.y() > s.HeightTwips - s.BottomMargin)
        return false;
    const QPointF at = t - QPointF(s.LeftMargin, s.TopMargin);
    for (const Page::Text& text : Composed(page).texts) {
        for (int k = text.firstLine; k < text.endLine; ++k) {
            const QTextLine line = text.layout->lineAt(k);
            if (!line.naturalTextRect().translated(text.origin).contains(at)) continue;
            const int cursor = line.xToCursor(at.x() - text.origin.x(), QTextLine::CursorOnCharacter);
            const QString& str = text.layout->text();
            if (cursor < 0 || cursor >= str.size()) return false;
            return !str.at(cursor).isSpace();
        }
    }
    return false;
}

bool ReportLayout::PaintPages(QPainter& painter, QPagedPaintDevice& device, bool newPageFirst) const
{
    for (int i = 0; i < PageCount(); ++i) {
        if ((i > 0 || newPageFirst) && !device.newPage()) return false;
        PaintPage(painter, i, device.logicalDpiX());
    }
    return true;
}

bool ReportLayout::WritePdf(QIODevice& out) const
{
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(PageSizePoints(), QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QString::fromStdString(doc_.Title()));
    writer.setCreator(QStringLiteral("Tessaroute 2"));
    QPainter p;
    if (!p.begin(&writer)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    const bool painted = PaintPages(p, writer);
    return p.end() && painted;
}

}  // namespace tsr2
