#include "reports/ReportLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

namespace tsr2 {

namespace {

constexpr double kTwipsPerInch = 1440;
// Qt's text layout measures fixed lengths in pixels of a 96-dpi screen and scales
// them to its device: one such pixel is 15 twips on the 1440-dpi layout device.
constexpr double kTwipsPerLayoutPixel = kTwipsPerInch / 96;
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

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A font sized in twips, so that it prints at its point size whatever painter scale is used.
QFont TwipsFont(double points, bool bold, bool italic, bool underline = false)
{
    QFont f(QString::fromLatin1(kFontFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qRound(points * 20));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QTextCharFormat CharFormat(const TextStyle& s)
{
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(kFontFamily)});
    f.setFontPointSize(s.Points);
    f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italic);
    f.setFontUnderline(false);
    return f;
}

Qt::Alignment Align(ColumnAlign a)
{
    return a == ColumnAlign::Centre ? Qt::AlignHCenter : a == ColumnAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

struct ReportLayout::Overlay {
    int page = 0;
    bool picture = false;
    QImage image;
    QString text;
    TextStyle style;
};

ReportLayout::ReportLayout(const ReportDocument& doc) : doc_(doc), text_(std::make_unique<QTextDocument>())
{
    const PageSetup& page = doc.Page;
    text_->documentLayout()->setPaintDevice(TwipsDevice());
    text_->setDocumentMargin(0);
    text_->setUndoRedoEnabled(false);
    QFont base(QString::fromLatin1(kFontFamily));
    base.setStyleHint(QFont::SansSerif);
    base.setPointSizeF(10);
    text_->setDefaultFont(base);
    text_->setPageSize(QSizeF(page.BodyWidth(), page.BodyHeight()));

    // Where each block starts, resolved to pages once everything is in.
    struct Anchor {
        int block = -1;        // paragraph: block number
        QTextTable* table = nullptr;
        int fixedPage = -1;    // overlays and page breaks: by count of breaks
    };
    std::vector<Anchor> anchors;
    anchors.reserve(doc.Blocks().size());

    QTextCursor c(text_.get());
    // One edit block: the layout runs once at its end, not again for every cell.
    c.beginEditBlock();
    bool emptyBlock = true;   // the cursor's block is still empty and unused
    bool breakBefore = false;
    int breaks = 0;
    for (const ReportBlock& b : doc.Blocks()) {
        Anchor a;
        if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            if (!emptyBlock) c.insertBlock();
            QTextBlockFormat bf;
            bf.setTopMargin(0);
            bf.setBottomMargin(0);
            if (breakBefore) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            breakBefore = false;
            const QTextCharFormat cf = CharFormat(p->Style);
            c.setBlockFormat(bf);
            c.setBlockCharFormat(cf);
            c.setCharFormat(cf);
            if (!p->Text.empty()) c.insertText(Q(p->Text), cf);
            a.block = c.block().blockNumber();
            emptyBlock = false;
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            QTextTableFormat tf;
            QList<QTextLength> widths;
            for (const TableColumn& col : t->Columns)
                widths.append(QTextLength(QTextLength::FixedLength, col.WidthTwips / kTwipsPerLayoutPixel));
            tf.setColumnWidthConstraints(widths);
            tf.setBorder(1);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            tf.setBorderBrush(Qt::black);
            tf.setBorderCollapse(true);
            tf.setCellSpacing(0);
            tf.setCellPadding(3);
            tf.setHeaderRowCount(1);
            tf.setAlignment(Qt::AlignLeft);
            if (breakBefore) tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            breakBefore = false;
            const int rows = static_cast<int>(t->Rows.size()) + 1;
            const int cols = static_cast<int>(t->Columns.size());
            QTextTable* table = c.insertTable(rows, cols, tf);
            TextStyle body = BodyStyle, head = BodyStyle;
            head.Bold = true;
            const QTextCharFormat bodyFormat = CharFormat(body), headFormat = CharFormat(head);
            for (int r = 0; r < rows; ++r) {
                const std::vector<std::string>& cells = r == 0 ? t->Header : t->Rows[static_cast<std::size_t>(r - 1)];
                for (int k = 0; k < cols; ++k) {
                    QTextTableCell cell = table->cellAt(r, k);
                    if (r == 0) {
                        QTextCharFormat shade = cell.format();
                        shade.setBackground(QColor(0xE0, 0xE0, 0xE0));
                        cell.setFormat(shade);
                    }
                    QTextCursor cc = cell.firstCursorPosition();
                    QTextBlockFormat bf;
                    bf.setAlignment(Align(t->Columns[static_cast<std::size_t>(k)].Align));
                    cc.setBlockFormat(bf);
                    cc.setBlockCharFormat(r == 0 ? headFormat : bodyFormat);
                    cc.insertText(Q(cells[static_cast<std::size_t>(k)]), r == 0 ? headFormat : bodyFormat);
                }
            }
            a.table = table;
            c.movePosition(QTextCursor::End);
            emptyBlock = true;
        } else if (std::holds_alternative<ReportPageBreak>(b)) {
            breakBefore = true;
            ++breaks;
            a.fixedPage = breaks;
        } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            Overlay o;
            o.page = breaks;
            o.picture = true;
            o.image.loadFromData(reinterpret_cast<const uchar*>(pic->Png.data()), static_cast<int>(pic->Png.size()));
            overlays_.push_back(std::move(o));
            a.fixedPage = breaks;
        } else if (const auto* cap = std::get_if<ReportBottomCaption>(&b)) {
            Overlay o;
            o.page = breaks;
            o.text = Q(cap->Text);
            o.style = cap->Style;
            overlays_.push_back(std::move(o));
            a.fixedPage = breaks;
        }
        anchors.push_back(a);
    }

    c.endEditBlock();
    QAbstractTextDocumentLayout* layout = text_->documentLayout();
    const double pageHeight = page.BodyHeight();
    pageCount_ = std::max(1, text_->pageCount());
    blockPages_.reserve(anchors.size());
    for (const Anchor& a : anchors) {
        int p = 0;
        if (a.fixedPage >= 0) {
            p = a.fixedPage;
        } else {
            const double top = a.table ? layout->frameBoundingRect(a.table).top()
                                       : layout->blockBoundingRect(text_->findBlockByNumber(a.block)).top();
            p = static_cast<int>(std::floor(top / pageHeight + 1e-9));
        }
        blockPages_.push_back(p);
        pageCount_ = std::max(pageCount_, p + 1);
    }
}

ReportLayout::~ReportLayout() = default;

QSizeF ReportLayout::PageSizePoints() const
{
    return QSizeF(doc_.Page.WidthTwips / 20.0, doc_.Page.HeightTwips / 20.0);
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
        painter.drawText(band, Qt::AlignLeft | v, Q(t.Left));
        painter.drawText(band, Qt::AlignHCenter | v, Q(t.Centre));
        painter.drawText(band, Qt::AlignRight | v, Q(t.Right));
    };
    const double bodyLeft = page.LeftMargin, bodyWidth = page.BodyWidth();
    running(doc_.Header().ForPage(pageIndex + 1), QRectF(bodyLeft, page.TopMargin * 0.25, bodyWidth, page.TopMargin * 0.6),
            TwipsFont(doc_.HeaderPoints, doc_.HeaderBold, false, doc_.HeaderUnderline));
    running(doc_.Footer().ForPage(pageIndex + 1),
            QRectF(bodyLeft, page.HeightTwips - page.BottomMargin * 0.75, bodyWidth, page.BottomMargin * 0.5),
            TwipsFont(10, false, false));

    // The body: this page's slice of the laid-out text.
    const double bodyHeight = page.BodyHeight();
    painter.save();
    painter.translate(page.LeftMargin, page.TopMargin - pageIndex * bodyHeight);
    const QRectF clip(0, pageIndex * bodyHeight, bodyWidth, bodyHeight);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // A line that starts exactly where the next page begins belongs to that page only
    // (the painter's clip would hide it, but a PDF's text would still hold it).
    ctx.clip = clip.adjusted(0, 0, 0, -1);
    ctx.palette.setColor(QPalette::Text, Qt::black);
    text_->documentLayout()->draw(&painter, ctx);
    painter.restore();

    for (const Overlay& o : overlays_) {
        if (o.page != pageIndex) continue;
        if (o.picture && !o.image.isNull()) {
            // The box: the page less twice the left and twice the top margin; the picture keeps its shape.
            const QSizeF box(page.WidthTwips - 2.0 * page.LeftMargin, page.HeightTwips - 2.0 * page.TopMargin);
            const QSizeF size = QSizeF(o.image.size()).scaled(box, Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(page.LeftMargin, page.TopMargin), size), o.image);
        } else if (!o.picture) {
            const QFont f = TwipsFont(o.style.Points, o.style.Bold, o.style.Italic);
            painter.setFont(f);
            const double line = QFontMetricsF(f).height();
            painter.drawText(QRectF(page.LeftMargin, page.HeightTwips - page.BottomMargin - line, bodyWidth, line),
                             Qt::AlignLeft | Qt::AlignVCenter, o.text);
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
    if (page < 0 || page >= pageCount_) return false;
    const PageSetup& s = doc_.Page;
    const QPointF t = inches * kTwipsPerInch;
    if (t.x() < s.LeftMargin || t.x() > s.WidthTwips - s.RightMargin || t.y() < s.TopMargin ||
        t.y() > s.HeightTwips - s.BottomMargin)
        return false;
    const QPointF inDoc(t.x() - s.LeftMargin, t.y() - s.TopMargin + page * double(s.BodyHeight()));
    const int pos = text_->documentLayout()->hitTest(inDoc, Qt::ExactHit);
    if (pos < 0) return false;
    const QChar ch = text_->characterAt(pos);
    return !ch.isSpace() && ch != QChar::ParagraphSeparator && ch != QChar::Null;
}

bool ReportLayout::Print(QPagedPaintDevice& device) const
{
    QPainter p;
    if (!p.begin(&device)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < pageCount_; ++i) {
        if (i > 0 && !device.newPage()) return false;
        PaintPage(p, i, device.logicalDpiX());
    }
    return p.end();
}

QByteArray ReportLayout::Pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(PageSizePoints(), QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        writer.setTitle(Q(doc_.Title()));
        writer.setCreator(QStringLiteral("Tessaroute 2"));
        if (!Print(writer)) return {};
    }
    return bytes;
}

}  // namespace tsr2
