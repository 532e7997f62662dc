// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportWriters.h"

#include "fileio/FileIO.h"
#include "reports/ReportLayout.h"

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace tsr2 {

namespace {

// Pairs each report form with its lower-case name, as ReportFormatName gives it out and
// ReportFormatFromName takes it in.
struct FormatName {
    ReportFormat format;
    const char* name;
};
// Searched front to back by both lookups, so each form and each name appears once. The plain text
// is named "txt" here; ReportFormatFromName also takes "text" for it.
constexpr FormatName kFormats[] = {{ReportFormat::Html, "html"},        {ReportFormat::Dhtml, "dhtml"},
                                   {ReportFormat::PagedHtml, "paged-html"}, {ReportFormat::PagedDhtml, "paged-dhtml"},
                                   {ReportFormat::Rtf, "rtf"},          {ReportFormat::Pdf, "pdf"},
                                   {ReportFormat::Text, "txt"}};

// Lowers byte by byte. The cast to unsigned char keeps bytes above 0x7F a valid argument for
// std::tolower, and multi-byte UTF-8 passes through as it stands.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Characters as shown (UTF-8 continuation bytes do not count).
std::size_t Shown(const std::string& s)
{
    // Counts every byte that is not of the form 10xxxxxx. For example, "é" is the two bytes C3 A9
    // and counts as 1.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Pads by shown characters and never cuts: a cell as wide as the column, or wider, comes back
// unchanged. For "ab" in a width of 5, centred, the gap is 3, giving one space before and two
// after.
std::string PadCell(const std::string& s, std::size_t width, ColumnAlign align)
{
    const std::size_t n = Shown(s);
    if (n >= width) return s;
    const std::size_t gap = width - n;
    if (align == ColumnAlign::Right) return std::string(gap, ' ') + s;
    if (align == ColumnAlign::Centre) return std::string(gap / 2, ' ') + s + std::string(gap - gap / 2, ' ');
    return s + std::string(gap, ' ');
}

// A running text on one line. The plain text has no pages: a part that would carry
// the page number is left out, and so are empty parts.
std::string RunningLine(const RunningText& t)
{
    std::string out;
    for (const std::string* part : {&t.Left, &t.Centre, &t.Right}) {
        // For example, Left "Route", empty Centre and Right "Page %d" give just "Route"; two kept
        // parts are joined as "A | B".
        if (part->empty() || part->find("%d") != std::string::npos) continue;
        if (!out.empty()) out += " | ";
        out += *part;
    }
    return out;
}

// --- RTF ---

// Decodes one UTF-8 sequence at `i` (advancing it); invalid bytes come back as U+FFFD.
char32_t NextCodePoint(const std::string& s, std::size_t& i)
{
    // Leaves `i` on the first byte not yet read, so the caller's loop always moves forward, even
    // past a bad byte.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // Picks the count of continuation bytes from the lead byte. A stray continuation byte
    // (0x80..0xBF) as a lead gets -1, so it comes back as U+FFFD having used only that one byte.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 0x1F for two-byte sequences, 0x0F for three and
    // 0x07 for four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A short or broken sequence stops before the offending byte, so the next call reads that
        // byte again as a new lead.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::string RtfText(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = NextCodePoint(s, i);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp < 0x20) {
            // Other control characters are dropped. `i` has already moved past them, so `continue`
            // skips to the next code point.
            continue;
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(cp))) + "?";
        } else {
            // Outside the basic plane: a surrogate pair.
            const char32_t v = cp - 0x10000;
            const int hi = static_cast<int>(0xD800 + (v >> 10)), lo = static_cast<int>(0xDC00 + (v & 0x3FF));
            out += "\\u" + std::to_string(static_cast<std::int16_t>(hi)) + "?\\u" +
                   std::to_string(static_cast<std::int16_t>(lo)) + "?";
        }
    }
    return out;
}

std::string RtfFont(const TextStyle& s)
{
    // \fs counts half-points, rounded to the nearest one: 10pt gives \fs20 and 10.3pt gives 20.6 +
    // 0.5, cut to \fs21.
    std::string f = "\\f0\\fs" + std::to_string(static_cast<int>(s.Points * 2 + 0.5));
    f += s.Bold ? "\\b" : "\\b0";
    f += s.Italic ? "\\i" : "\\i0";
    return f + "\\ul0 ";
}

std::string RtfRunning(const RunningText& t, const PageSetup& page, const std::string& font, bool pageField,
                       bool underline = false)
{
    // A centred tab stop at half the body width and a right tab stop at its full width put Centre
    // and Right in place; Left starts at the margin.
    const int w = page.BodyWidth();
    auto part = [&](const std::string& text) {
        // Underlined text only, not the tabs that place it.
        if (underline && !text.empty()) return "{\\ul " + RtfText(text) + "}";
        // The header passes pageField false, so a "%d" there stays literal. Underlined parts take
        // the branch above and also keep "%d" as text.
        if (!pageField) return RtfText(text);
        // "%d" becomes the page-number field.
        std::string out;
        std::size_t start = 0;
        // Each "%d" becomes a PAGE field whose stored result is "1", for readers that do not
        // update fields. For example, "Page %d of 3" gives "Page ", the field, then " of 3".
        for (std::size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", start)) {
            out += RtfText(text.substr(start, at - start)) + "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
            start = at + 2;
        }
        return out + RtfText(text.substr(start));
    };
    return "\\pard\\plain\\tqc\\tx" + std::to_string(w / 2) + "\\tqr\\tx" + std::to_string(w) + font + part(t.Left) +
           "\\tab " + part(t.Centre) + "\\tab " + part(t.Right) + "\\par";
}

// Writes lower-case hex, two digits per byte, with a newline after every 64 bytes (128 digits).
// The reserve counts those newlines.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        if (i % 64 == 63) out += '\n';
    }
    return out;
}

// The picture box: page less twice the left and top margins; the picture keeps its shape.
std::pair<double, double> PictureBoxTwips(const ReportPicture& pic, const PageSetup& page)
{
    // For example, a 12240 x 15840 page with margins of 1440 gives a 9360 x 12960 box.
    const double bw = page.WidthTwips - 2.0 * page.LeftMargin, bh = page.HeightTwips - 2.0 * page.TopMargin;
    // Without usable pixel sizes the picture fills the whole box, whatever its shape.
    if (pic.PixelWidth <= 0 || pic.PixelHeight <= 0) return {bw, bh};
    // The smaller scale fits both sides. For example, in a 10000 x 14000 box an 800 x 600 picture
    // gets k = min(12.5, 23.3) = 12.5, giving 10000 x 7500 twips.
    const double k = std::min(bw / pic.PixelWidth, bh / pic.PixelHeight);
    return {pic.PixelWidth * k, pic.PixelHeight * k};
}

// --- HTML ---

std::string HtmlText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // Escapes byte by byte. Bytes of multi-byte UTF-8 never equal these four ASCII characters, so
    // they pass unchanged.
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Points(double twips)
{
    char buf[32];
    // 20 twips per point: 1440 twips gives "72.00pt".
    std::snprintf(buf, sizeof buf, "%.2fpt", twips / 20.0);
    return buf;
}

// "s10", "s12b", "s6i": the CSS class of a text style.
std::string StyleClass(const TextStyle& s)
{
    char buf[32];
    // %g drops trailing zeros, so 10pt gives "s10". For 8.5pt bold the result is "s8.5b", and the
    // replace below turns it into "s8_5b", because a '.' would split a CSS class selector.
    std::snprintf(buf, sizeof buf, "s%g%s%s", s.Points, s.Bold ? "b" : "", s.Italic ? "i" : "");
    std::string c = buf;
    std::replace(c.begin(), c.end(), '.', '_');
    return c;
}

// HTML 3.2 font sizes 1..7 for a point size.
int HtmlFontSize(double points)
{
    // Upper bounds are inclusive: 8pt gives size 1, 9pt gives 2, 13pt gives 4, and anything above
    // 24pt gives 7.
    if (points <= 8) return 1;
    if (points <= 10) return 2;
    if (points <= 12) return 3;
    if (points <= 14) return 4;
    if (points <= 18) return 5;
    if (points <= 24) return 6;
    return 7;
}

// Left is also the answer for any alignment other than Centre or Right.
const char* AlignName(ColumnAlign a) { return a == ColumnAlign::Centre ? "center" : a == ColumnAlign::Right ? "right" : "left"; }

std::string Base64(const std::string& bytes)
{
    // fromRawData wraps the bytes without copying. toBase64 builds a new array, and the result is
    // copied out before `bytes` can go away.
    return QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())).toBase64().toStdString();
}

// --- the writers: each takes the report part by part (a part begins on a new page) ---

class PartWriter {
public:
    // Part is called for each part in order, then Finish once. Writers whose Part can return false
    // give their reason in `error`.
    virtual ~PartWriter() = default;
    virtual bool Part(const ReportDocument& part, std::string& error) = 0;
    // `doc` holds the report's settings (it may have no blocks).
    virtual bool Finish(const ReportDocument& doc, std::string& error) = 0;
    // Writers that lay out no pages of their own report 0.
    virtual int Pages() const { return 0; }
};

// Needs the header and every row to hold one cell per column. Each column is as wide as its widest
// shown cell.
void PlainTable(std::ostream& out, const ReportTable& t)
{
    std::vector<std::size_t> w(t.Columns.size(), 0);
    for (std::size_t k = 0; k < w.size(); ++k) {
        w[k] = Shown(t.Header[k]);
        for (const auto& r : t.Rows) w[k] = std::max(w[k], Shown(r[k]));
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string s = "|";
        for (std::size_t k = 0; k < w.size(); ++k) {
            s += ' ';
            s += PadCell(cells[k], w[k], t.Columns[k].Align);
            s += " |";
        }
        out << s << "\n";
    };
    line(t.Header);
    std::string rule = "|";
    // Two extra dashes cover the spaces on either side of each cell. For example, widths 3 and 5
    // give "|-----|-------|".
    for (std::size_t n : w) rule += std::string(n + 2, '-') + "|";
    out << rule << "\n";
    for (const auto& r : t.Rows) line(r);
}

class TextWriter final : public PartWriter {
public:
    explicit TextWriter(std::ostream& out) : out_(out) {}
    bool Part(const ReportDocument& part, std::string&) override
    {
        // The post-increment makes only the first part carry the header and footer lines; each
        // later part starts with a page-break marker.
        out_ << ReportPlainTextPart(part, parts_++ == 0);
        return true;
    }
    bool Finish(const ReportDocument& doc, std::string&) override
    {
        // With no parts at all, the settings document is written as the first part, so the file
        // still shows its running texts.
        if (parts_ == 0) out_ << ReportPlainTextPart(doc, true);
        return true;
    }

private:
    std::ostream& out_;
    int parts_ = 0;
};

class RtfWriter final : public PartWriter {
public:
    explicit RtfWriter(std::ostream& out) : out_(out) {}
    bool Part(const ReportDocument& part, std::string&) override
    {
        // Only the first call writes the preamble, so the page setup of the first part, or of
        // Finish's document when there are no parts, sets the paper for the whole file.
        Start(part);
        const PageSetup& page = part.Page;
        // A part after the first starts on a new page. The break goes on the part's first
        // paragraph only, because pard() clears the flag.
        bool breakBefore = parts_++ > 0;
        auto pard = [&]() {
            std::string s = "\\pard\\plain";
            if (breakBefore) s += "\\pagebb";
            breakBefore = false;
            return s;
        };
        for (const ReportBlock& b : part.Blocks()) {
            if (const auto* p = std::get_if<ReportParagraph>(&b)) {
                out_ << pard() << RtfFont(p->Style) << RtfText(p->Text) << "\\par\n";
            } else if (const auto* c = std::get_if<ReportBottomCaption>(&b)) {
                out_ << pard() << RtfFont(c->Style) << RtfText(c->Text) << "\\par\n";
            } else if (const auto* t = std::get_if<ReportTable>(&b)) {
                if (breakBefore) {
                    // Table rows begin with \trowd rather than \pard, so a pending break needs a
                    // paragraph of its own; \fs4 makes that paragraph 2pt high.
                    out_ << "\\pard\\plain\\pagebb\\fs4\\par\n";  // the break goes on a hairline paragraph before the table
                    breakBefore = false;
                }
                auto row = [&](const std::vector<std::string>& cells, bool header) {
                    // \trgaph60 puts 60 twips between cell text and the cell edge. \trhdr repeats
                    // the header row at the top of each page the table runs over.
                    std::string r = "\\trowd\\trgaph60\\trleft0";
                    if (header) r += "\\trhdr";
                    // A row is kept on one page.
                    r += "\\trkeep";
                    // \cellx takes each cell's right edge from the row's left, so column widths
                    // add up. For example, widths 2000 and 3000 give \cellx2000 and \cellx5000.
                    int right = 0;
                    for (const TableColumn& col : t->Columns) {
                        right += col.WidthTwips;
                        r += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                        // Shades header cells with colour 2 of the colour table, the 224/224/224
                        // grey.
                        if (header) r += "\\clcbpat2";
                        r += "\\cellx" + std::to_string(right);
                    }
                    r += "\n";
                    for (std::size_t k = 0; k < t->Columns.size(); ++k) {
                        const ColumnAlign a = t->Columns[k].Align;
                        // Every cell uses the body style, made bold in the header row.
                        TextStyle s = BodyStyle;
                        s.Bold = header;
                        r += std::string("\\pard\\plain\\intbl") +
                             (a == ColumnAlign::Centre ? "\\qc" : a == ColumnAlign::Right ? "\\qr" : "\\ql") + RtfFont(s) +
                             RtfText(cells[k]) + "\\cell\n";
                    }
                    out_ << r << "\\row\n";
                };
                row(t->Header, true);
                for (const auto& r : t->Rows) row(r, false);
            } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
                // \picw and \pich give the PNG's own pixels, and the goal sizes give the printed
                // twips from PictureBoxTwips, cut to whole twips.
                const auto [w, h] = PictureBoxTwips(*pic, page);
                out_ << pard() << "{\\pict\\pngblip\\picw" << pic->PixelWidth << "\\pich" << pic->PixelHeight
                     << "\\picwgoal" << static_cast<int>(w) << "\\pichgoal" << static_cast<int>(h) << "\n"
                     << Hex(pic->Png) << "}\\par\n";
            }
        }
        return true;
    }
    bool Finish(const ReportDocument& doc, std::string&) override
    {
        // Start here lets a report with no parts still produce a complete document. The brace
        // closes the group opened in Start, so Finish must come after the last Part.
        Start(doc);
        out_ << "}\n";
        return true;
    }

private:
    void Start(const ReportDocument& doc)
    {
        if (started_) return;
        started_ = true;
        const PageSetup& page = doc.Page;
        out_ << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
        out_ << "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
        out_ << "{\\colortbl;\\red0\\green0\\blue0;\\red224\\green224\\blue224;}\n";
        out_ << "{\\info{\\title " << RtfText(doc.Title()) << "}{\\doccomm Tessaroute 2}}\n";
        // Header and footer sit a quarter of the top and bottom margins from the paper edge. For
        // example, a top margin of 1440 gives \headery360.
        out_ << "\\paperw" << page.WidthTwips << "\\paperh" << page.HeightTwips << "\\margl" << page.LeftMargin
             << "\\margr" << page.RightMargin << "\\margt" << page.TopMargin << "\\margb" << page.BottomMargin
             << "\\headery" << page.TopMargin / 4 << "\\footery" << page.BottomMargin / 4 << "\n";
        out_ << "\\sectd\\headery" << page.TopMargin / 4 << "\\footery" << page.BottomMargin / 4 << "\n";
        // The header text gets the document's header size and bold, never italic. Its underline is
        // handled per part in RtfRunning.
        const TextStyle head{doc.HeaderPoints, doc.HeaderBold, false};
        out_ << "{\\header " << RtfRunning(doc.Header(), page, RtfFont(head), false, doc.HeaderUnderline) << "}\n";
        // Only the footer turns "%d" into page-number fields.
        out_ << "{\\footer " << RtfRunning(doc.Footer(), page, RtfFont(BodyStyle), true) << "}\n";
    }
    std::ostream& out_;
    bool started_ = false;
    int parts_ = 0;
};

// The text styles the reports use, with a CSS class each; any other style is written
// on its paragraph.
const TextStyle kKnownStyles[] = {HeadingStyle, BodyStyle, NoteStyle, SmallNoteStyle, WarningStyle,
                                  {8, false, false}, {8, false, true}, {6, false, false}};

// Writes a laid-out report in one of two HTML forms. Plain HTML 4.01 carries all styling in font,
// table and cell attributes, while DHTML uses HTML5 with one stylesheet in the head and CSS
// classes.
class HtmlPages {
public:
    HtmlPages(bool dhtml) : dhtml_(dhtml) {}

    std::string Head(const ReportDocument& doc, const std::string& title) const
    {
        std::string h = dhtml_ ? "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                               : "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
                                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
        h += "<meta name=\"generator\" content=\"Tessaroute 2\">\n<title>" + HtmlText(title) + "</title>\n";
        // Only DHTML gets the stylesheet; plain HTML styles each element where it is written.
        if (dhtml_) h += Css(doc);
        return h + "</head>\n" + (dhtml_ ? "<body>\n" : "<body bgcolor=\"#ffffff\" text=\"#000000\">\n");
    }

    static std::string StyleRule(const TextStyle& s)
    {
        char buf[160];
        // min-height is 1.15 times the font size (11.5pt for 10pt), so a paragraph holding only
        // &nbsp; still takes a line.
        std::snprintf(buf, sizeof buf, "font-size: %gpt; font-weight: %s; font-style: %s; min-height: %gpt;", s.Points,
                      s.Bold ? "bold" : "normal", s.Italic ? "italic" : "normal", s.Points * 1.15);
        return buf;
    }

    std::string Css(const ReportDocument& doc) const
    {
        const PageSetup& p = doc.Page;
        std::string css = "<style type=\"text/css\">\n";
        css += "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; background: #f0f0f0; margin: 0; }\n";
        // The page box is as wide as the page body. Its padding puts half the top and bottom
        // margins above and below, and the full side margins at the sides.
        css += "div.page { background: #fff; width: " + Points(p.BodyWidth()) + "; min-height: " + Points(p.BodyHeight()) +
               "; margin: 12pt auto; padding: " + Points(p.TopMargin / 2.0) + " " + Points(p.RightMargin) + " " +
               Points(p.BottomMargin / 2.0) + " " + Points(p.LeftMargin) + "; page-break-after: always; box-shadow: 0 0 4pt #999; }\n";
        css += "div.page:last-of-type { page-break-after: auto; }\n";
        // For example, a body height of 14000 twips gives 13280 twips, written as "664.00pt".
        css += "div.body { min-height: " + Points(p.BodyHeight() - 720) + "; }\n";
        css += "table.running { width: 100%; border-collapse: collapse; }\n";
        css += "table.running td { width: 33%; padding: 0; }\n";
        // The header font name goes straight into the rule, with the common sans-serif fonts as
        // fallbacks. The size is cut to whole points.
        css += "table.header td { font-family: " + doc.HeaderFont + ", Arial, sans-serif; font-size: " +
               std::to_string(static_cast<int>(doc.HeaderPoints)) + "pt; font-weight: " +
               (doc.HeaderBold ? "bold" : "normal") + "; text-decoration: " + (doc.HeaderUnderline ? "underline" : "none") +
               "; padding-bottom: 12pt; }\n";
        css += "table.footer td { font-size: 10pt; padding-top: 12pt; }\n";
        css += "td.left { text-align: left; } td.centre { text-align: center; } td.right { text-align: right; }\n";
        css += "p { margin: 0; }\n";
        css += "table.report { border-collapse: collapse; table-layout: fixed; }\n";
        css += "table.report th, table.report td { border: 1px solid #000; padding: 1pt 3pt; font-size: 10pt; font-weight: normal; }\n";
        css += "table.report th { background: #e0e0e0; font-weight: bold; }\n";
        // Asks the browser not to split a table row across printed pages.
        css += "table.report tr { page-break-inside: avoid; }\n";
        css += "th.left, td.l { text-align: left; } th.center, td.c { text-align: center; } th.right, td.r { text-align: right; }\n";
        css += "p.caption { position: relative; }\n";
        css += "div.nav { font-size: 10pt; margin: 6pt auto; text-align: center; }\n";
        css += "@media print { body { background: #fff; } div.page { box-shadow: none; margin: 0; } div.nav { display: none; } }\n";
        // One rule per known style. Paragraph writes any other style inline, so each class used in
        // the body has a rule here.
        for (const TextStyle& s : kKnownStyles) css += "p." + StyleClass(s) + " { " + StyleRule(s) + " }\n";
        return css + "</style>\n";
    }

    std::string Running(const ReportDocument& doc, const RunningText& t, bool header) const
    {
        if (dhtml_) {
            return std::string("<table class=\"running ") + (header ? "header" : "footer") + "\"><tr><td class=\"left\">" +
                   HtmlText(t.Left) + "</td><td class=\"centre\">" + HtmlText(t.Centre) + "</td><td class=\"right\">" +
                   HtmlText(t.Right) + "</td></tr></table>\n";
        }
        // The header takes its font, HTML size, bold and underline from the document; the footer
        // always uses Arial at size 2.
        std::string open = header ? "<font face=\"" + HtmlText(doc.HeaderFont) + "\" size=\"" +
                                        std::to_string(HtmlFontSize(doc.HeaderPoints)) + "\">" +
                                        (doc.HeaderBold ? "<b>" : "") + (doc.HeaderUnderline ? "<u>" : "")
                                  : std::string("<font face=\"arial\" size=\"2\">");
        // Closes the tags in the reverse of the order they were opened.
        std::string close = header ? std::string(doc.HeaderUnderline ? "</u>" : "") + (doc.HeaderBold ? "</b>" : "") + "</font>"
                                   : std::string("</font>");
        auto cell = [&](const std::string& text, const char* align) {
            // An empty part gets &nbsp;, so its cell keeps its width and height in older browsers.
            return std::string("<td width=\"33%\" align=\"") + align + "\">" + (text.empty() ? "&nbsp;" : open + HtmlText(text) + close) + "</td>";
        };
        // Twips over 15 gives pixels at 96 per inch (1440 / 15 = 96). For example, a body width of
        // 9360 twips gives 624.
        return "<table width=\"" + std::to_string(doc.Page.BodyWidth() / 15) + "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>" +
               cell(t.Left, "left") + cell(t.Centre, "center") + cell(t.Right, "right") + "</tr></table>\n";
    }

    std::string Paragraph(const std::string& text, const TextStyle& s) const
    {
        if (dhtml_) {
            const std::string cls = StyleClass(s);
            bool known = false;
            // The style is matched by equality against each known style; only a match may use the
            // class.
            for (const TextStyle& k : kKnownStyles) known = known || k == s;
            const std::string attr = known ? "class=\"" + cls + "\"" : "style=\"" + StyleRule(s) + "\"";
            return "<p " + attr + ">" + (text.empty() ? "&nbsp;" : HtmlText(text)) + "</p>\n";
        }
        // Plain HTML keeps an empty paragraph as a line break.
        if (text.empty()) return "<br>\n";
        std::string out = "<div><font face=\"arial\" size=\"" + std::to_string(HtmlFontSize(s.Points)) + "\">";
        if (s.Bold) out += "<b>";
        if (s.Italic) out += "<i>";
        out += HtmlText(text);
        if (s.Italic) out += "</i>";
        if (s.Bold) out += "</b>";
        return out + "</font></div>\n";
    }

    // The header row and the rows [begin, end) of a table.
    std::string Table(const ReportTable& t, int begin, int end) const
    {
        std::string out;
        if (dhtml_) {
            // Fixed table layout with a colgroup sets each column to its width in points. Every
            // slice of a table repeats the header row, so each page shows it.
            out = "<table class=\"report\" style=\"width: " + Points(t.WidthTwips()) + "\">\n<colgroup>";
            for (const TableColumn& c : t.Columns) out += "<col style=\"width: " + Points(c.WidthTwips) + "\">";
            out += "</colgroup>\n<thead><tr>";
            for (std::size_t k = 0; k < t.Columns.size(); ++k)
                out += std::string("<th class=\"") + AlignName(t.Columns[k].Align) + "\">" + HtmlText(t.Header[k]) + "</th>";
            out += "</tr></thead>\n<tbody>\n";
            for (int r = begin; r < end; ++r) {
                const auto& row = t.Rows[static_cast<std::size_t>(r)];
                out += "<tr>";
                for (std::size_t k = 0; k < t.Columns.size(); ++k) {
                    const ColumnAlign a = t.Columns[k].Align;
                    out += std::string("<td class=\"") + (a == ColumnAlign::Centre ? "c" : a == ColumnAlign::Right ? "r" : "l") +
                           "\">" + HtmlText(row[k]) + "</td>";
                }
                out += "</tr>\n";
            }
            return out + "</tbody>\n</table>\n";
        }
        // Callers keep 0 <= begin <= end <= the row count. Each row must hold one cell per column,
        // as in the DHTML branch.
        out = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"" + std::to_string(t.WidthTwips() / 15) + "\">\n<tr>";
        for (std::size_t k = 0; k < t.Columns.size(); ++k)
            out += "<th width=\"" + std::to_string(t.Columns[k].WidthTwips / 15) + "\" align=\"" + AlignName(t.Columns[k].Align) +
                   "\" bgcolor=\"#e0e0e0\"><font face=\"arial\" size=\"2\">" +
                   (t.Header[k].empty() ? "&nbsp;" : HtmlText(t.Header[k])) + "</font></th>";
        out += "</tr>\n";
        for (int r = begin; r < end; ++r) {
            const auto& row = t.Rows[static_cast<std::size_t>(r)];
            out += "<tr>";
            for (std::size_t k = 0; k < t.Columns.size(); ++k)
                out += std::string("<td align=\"") + AlignName(t.Columns[k].Align) + "\"><font face=\"arial\" size=\"2\">" +
                       (row[k].empty() ? "&nbsp;" : HtmlText(row[k])) + "</font></td>";
            out += "</tr>\n";
        }
        return out + "</table>\n";
    }

    // One page of a laid-out part: header, what lies on the page, footer.
    std::string Page(const ReportLayout& layout, int page) const
    {
        const ReportDocument& doc = layout.Document();
        // Layouts are built with the page number that follows the pages already written, so
        // numbering runs on across parts.
        const int number = page + layout.FirstPageNumber();
        std::string out = dhtml_ ? "<div class=\"page\" id=\"page" + std::to_string(number) + "\">\n" : std::string();
        out += Running(doc, doc.Header().ForPage(number), true);
        if (dhtml_) out += "<div class=\"body\">\n";
        for (const ReportPiece& piece : layout.PagePieces(page)) {
            const ReportBlock& b = doc.Blocks()[piece.Block];
            if (const auto* p = std::get_if<ReportParagraph>(&b)) {
                const QString text = ReportLayoutText(p->Text);
                // A piece covering the whole text writes the paragraph's own UTF-8. Otherwise
                // Begin and End index the layout text (a QString), and the slice is converted
                // back.
                const bool whole = piece.Begin == 0 && piece.End >= text.size();
                QString shown = whole ? text : text.mid(piece.Begin, piece.End - piece.Begin);
                // Line separators in a slice become spaces, so the browser wraps the text itself.
                shown.replace(QChar::LineSeparator, QLatin1Char(' '));
                out += Paragraph(whole ? p->Text : shown.toStdString(), p->Style);
            } else if (const auto* t = std::get_if<ReportTable>(&b)) {
                out += Table(*t, piece.Begin, piece.End);
            } else if (const auto* c = std::get_if<ReportBottomCaption>(&b)) {
                out += Paragraph(c->Text, c->Style);
            } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
                const auto [w, h] = PictureBoxTwips(*pic, doc.Page);
                // The PNG is embedded as a base64 data URI, so the page needs no side file. Its
                // size is the picture box in pixels (twips / 15).
                out += "<p><img src=\"data:image/png;base64," + Base64(pic->Png) + "\" width=\"" +
                       std::to_string(static_cast<int>(w / 15)) + "\" height=\"" + std::to_string(static_cast<int>(h / 15)) +
                       "\" alt=\"Map\"></p>\n";
            }
        }
        if (dhtml_) out += "</div>\n";
        out += Running(doc, doc.Footer().ForPage(number), false);
        if (dhtml_) out += "</div>\n";
        return out;
    }

    std::string Navigation(const std::vector<std::pair<std::string, std::string>>& links) const
    {
        // An entry with an empty target is written as text, not a link, as are the current page
        // and a missing Previous or Next.
        std::string nav = dhtml_ ? "<div class=\"nav\">" : "<p><font face=\"arial\" size=\"2\">";
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (i) nav += " | ";
            nav += links[i].second.empty() ? HtmlText(links[i].first)
                                           : "<a href=\"" + HtmlText(links[i].second) + "\">" + HtmlText(links[i].first) + "</a>";
        }
        return nav + (dhtml_ ? "</div>\n" : "</font></p>\n");
    }

    bool Dhtml() const { return dhtml_; }

private:
    bool dhtml_;
};

// HTML or DHTML, every page in one file.
class HtmlWriter final : public PartWriter {
public:
    HtmlWriter(std::ostream& out, bool dhtml) : out_(out), html_(dhtml) {}
    bool Part(const ReportDocument& part, std::string&) override
    {
        Start(part);
        // Numbering starts after the pages written so far, so running texts with page numbers
        // continue from part to part.
        const ReportLayout layout(part, pages_ + 1);
        for (int p = 0; p < layout.PageCount(); ++p) {
            // Plain HTML separates pages with a rule, but never before the very first. DHTML pages
            // are separate div.page boxes.
            if (!html_.Dhtml() && pages_ > 0) out_ << "<hr>\n";
            out_ << html_.Page(layout, p);
            ++pages_;
        }
        return true;
    }
    bool Finish(const ReportDocument& doc, std::string& error) override
    {
        // With no parts, the settings document is written as one part, so Start takes its head
        // from `doc` and one page shows the running texts.
        if (pages_ == 0) Part(doc, error);  // no blocks: one page with the running texts
        out_ << "</body>\n</html>\n";
        return true;
    }
    int Pages() const override { return pages_; }

private:
    void Start(const ReportDocument& doc)
    {
        if (started_) return;
        started_ = true;
        out_ << html_.Head(doc, doc.Title());
    }
    std::ostream& out_;
    HtmlPages html_;
    bool started_ = false;
    int pages_ = 0;
};

// The PDF, page by page into its file.
class PdfWriter final : public PartWriter {
public:
    // The file is opened only when the first part arrives, in Start.
    explicit PdfWriter(const std::string& file) : file_(QString::fromStdString(file)) {}
    bool Part(const ReportDocument& part, std::string& error) override
    {
        if (!Start(part, error)) return false;
        const ReportLayout layout(part, pages_ + 1);
        // Tells PaintPages whether pages were already painted into this writer. A file error
        // raised while painting also counts as failure.
        if (!layout.PaintPages(painter_, *writer_, pages_ > 0) || file_.error() != QFileDevice::NoError) {
            error = Problem();
            return false;
        }
        pages_ += layout.PageCount();
        return true;
    }
    bool Finish(const ReportDocument& doc, std::string& error) override
    {
        // An empty report still gets one page drawn from the settings document.
        if (pages_ == 0 && !Part(doc, error)) return false;
        // The painter is ended first, then the writer that writes into file_ is destroyed, and
        // only then is the file closed and its error checked.
        const bool ended = painter_.end();
        writer_.reset();
        file_.close();
        if (!ended || file_.error() != QFileDevice::NoError) {
            error = Problem();
            return false;
        }
        return true;
    }
    // What went wrong: the file's own reason when writing it failed.
    std::string Problem() const
    {
        // A file error takes priority, because it names the cause; otherwise only the drawing is
        // known to have failed.
        if (file_.error() != QFileDevice::NoError)
            return "writing failed: " + file_.errorString().toStdString();
        return "the PDF could not be drawn";
    }
    int Pages() const override { return pages_; }

private:
    bool Start(const ReportDocument& doc, std::string& error)
    {
        if (writer_) return true;
        // Truncate makes an existing file shorter, so no old bytes remain after a short PDF.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = "the PDF could not be written: " + file_.errorString().toStdString();
            return false;
        }
        writer_ = std::make_unique<QPdfWriter>(&file_);
        // Painting works at 1200 units per inch. The page size is the report's paper in points
        // (twips / 20), e.g. 12240 x 15840 twips gives 612 x 792pt, with zero margins so the whole
        // page is paintable.
        writer_->setResolution(1200);
        writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(doc.Page.WidthTwips / 20.0, doc.Page.HeightTwips / 20.0),
                                                     QPageSize::Point),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer_->setTitle(QString::fromStdString(doc.Title()));
        writer_->setCreator(QStringLiteral("Tessaroute 2"));
        // begin fails when the writer cannot start a PDF; Problem gives the file's reason if it
        // has one.
        if (!painter_.begin(writer_.get())) {
            error = Problem();
            return false;
        }
        painter_.setRenderHint(QPainter::Antialiasing);
        return true;
    }
    // Members are destroyed in reverse order: painter_, then writer_, then file_, so the device
    // outlives whatever draws into it.
    QFile file_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int pages_ = 0;
};

}  // namespace

const char* ReportFormatName(ReportFormat format)
{
    // Returns an empty string for a format not in the table.
    for (const auto& f : kFormats)
        if (f.format == format) return f.name;
    return "";
}

std::optional<ReportFormat> ReportFormatFromName(std::string_view name)
{
    // Names match in any case, so "PDF" and "Paged-HTML" are found. "text" is also taken as the
    // plain text.
    const std::string n = Lower(name);
    for (const auto& f : kFormats)
        if (n == f.name) return f.format;
    if (n == "text") return ReportFormat::Text;
    return std::nullopt;
}

std::optional<ReportFormat> ReportFormatFromPath(std::string_view path)
{
    // The extension includes its dot and is lowered, so "route.HTML" gives ".html". Only these
    // four forms can be told from a path; the DHTML and paged forms never are.
    const std::string ext = Lower(std::filesystem::path(std::string(path)).extension().string());
    if (ext == ".htm" || ext == ".html") return ReportFormat::Html;
    if (ext == ".rtf") return ReportFormat::Rtf;
    if (ext == ".pdf") return ReportFormat::Pdf;
    if (ext == ".txt") return ReportFormat::Text;
    return std::nullopt;
}

std::string ReportPlainTextPart(const ReportDocument& part, bool first)
{
    std::ostringstream out;
    // Only the first part carries the running texts, with any page-number part left out; later
    // parts begin with a page-break line.
    if (first) {
        out << "[header] " << RunningLine(part.Header()) << "\n";
        out << "[footer] " << RunningLine(part.Footer()) << "\n\n";
    } else {
        out << "\n======== new page ========\n\n";
    }
    for (const ReportBlock& b : part.Blocks()) {
        if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            // An empty paragraph becomes a blank line. The heading style gets a "# " prefix and
            // any italic style is wrapped in underscores.
            if (p->Text.empty()) out << "\n";
            else if (p->Style == HeadingStyle) out << "# " << p->Text << "\n";
            else if (p->Style.Italic) out << "_" << p->Text << "_\n";
            else out << p->Text << "\n";
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            PlainTable(out, *t);
        } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            out << "[picture " << pic->PixelWidth << " x " << pic->PixelHeight << " pixels]\n";
        } else if (const auto* c = std::get_if<ReportBottomCaption>(&b)) {
            out << "[foot of the page] " << c->Text << "\n";
        }
    }
    return out.str();
}

std::string ReportPlainText(const ReportDocument& doc)
{
    std::ostringstream out;
    TextWriter w(out);
    std::string error;
    // Errors are not checked: TextWriter always returns true.
    ForEachPart(doc, [&](const ReportDocument& part) { w.Part(part, error); });
    w.Finish(doc, error);
    return out.str();
}

std::string ReportRtf(const ReportDocument& doc)
{
    std::ostringstream out;
    RtfWriter w(out);
    std::string error;
    // RtfWriter never sets an error, so the string stays unused.
    ForEachPart(doc, [&](const ReportDocument& part) { w.Part(part, error); });
    w.Finish(doc, error);
    return out.str();
}

std::string ReportHtml(const ReportDocument& doc, bool dhtml)
{
    std::ostringstream out;
    HtmlWriter w(out, dhtml);
    std::string error;
    // HtmlWriter writes to a string stream and always returns true.
    ForEachPart(doc, [&](const ReportDocument& part) { w.Part(part, error); });
    w.Finish(doc, error);
    return out.str();
}

std::string PagedFileName(const std::string& path, int page)
{
    // For example, "out/route.html" with page 3 gives "out/route_page3.html". The pages sit beside
    // the index, so plain file names work as links.
    const std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + "_page" + std::to_string(page) + p.extension().string())).string();
}

// --- saving ---

struct ReportSaver::State {
    // Begin gives a temporary path to write each file to. Commit puts all of them in place, and
    // Abandon drops them after a failure.
    FileSetSave files;
    std::unique_ptr<std::ofstream> stream;  // the file being written (all forms but the PDF)
    std::unique_ptr<PartWriter> writer;
    // The paged forms: the page written last waits for the next, which its "Next" links.
    std::unique_ptr<HtmlPages> paged;
    // The page laid out last, held back until the next page shows whether it needs a "Next" link.
    std::string pendingPage;
    // The head for the held page, titled with that page's number.
    std::string pendingHead;
};

// Nothing is opened here; Start runs on the first Part or Finish.
ReportSaver::ReportSaver(ReportFormat format, std::string path)
    : format_(format), path_(std::move(path)), state_(std::make_unique<State>())
{
}

// Defined here, where State is complete, as std::unique_ptr needs in order to destroy it.
ReportSaver::~ReportSaver() = default;

bool ReportSaver::Fail(const std::string& file, const std::string& why)
{
    // Only the first reason is kept, so later failures caused by it do not replace the message.
    if (error_.empty()) error_ = "The report could not be saved to \"" + file + "\": " + why;
    failed_ = true;
    // The writer is dropped before the stream it writes to, and the files already begun are
    // abandoned.
    state_->writer.reset();
    state_->stream.reset();
    state_->files.Abandon();
    return false;
}

bool ReportSaver::OpenStream(const std::string& file)
{
    std::string temp, why;
    // The stream writes the temporary file from Begin, so the target is untouched until Commit.
    if (!state_->files.Begin(file, temp, why)) return Fail(file, why);
    state_->stream = std::make_unique<std::ofstream>(temp, std::ios::binary | std::ios::trunc);
    if (!*state_->stream) return Fail(file, std::string("writing failed: ") + std::strerror(errno));
    return true;
}

bool ReportSaver::CloseStream(const std::string& file)
{
    // No stream is open for the PDF or for an index not yet begun, and that is not a failure.
    if (!state_->stream) return true;
    state_->stream->flush();
    const bool ok = static_cast<bool>(*state_->stream);
    // errno is taken before close, so the reason reported is the one left by the flush.
    const int err = errno;
    state_->stream->close();
    state_->stream.reset();
    if (!ok) return Fail(file, std::string("writing failed: ") + std::strerror(err));
    return true;
}

bool ReportSaver::Start()
{
    // Runs once. After any failure it, and every Part or Finish that calls it, returns false.
    if (started_ || failed_) return !failed_;
    started_ = true;
    switch (format_) {
    case ReportFormat::Text:
    case ReportFormat::Rtf:
    case ReportFormat::Html:
    case ReportFormat::Dhtml:
        // One stream at the target's temporary path holds the whole report for these four forms.
        if (!OpenStream(path_)) return false;
        if (format_ == ReportFormat::Text) state_->writer = std::make_unique<TextWriter>(*state_->stream);
        else if (format_ == ReportFormat::Rtf) state_->writer = std::make_unique<RtfWriter>(*state_->stream);
        else state_->writer = std::make_unique<HtmlWriter>(*state_->stream, format_ == ReportFormat::Dhtml);
        return true;
    case ReportFormat::Pdf: {
        std::string temp, why;
        // The PdfWriter opens the temporary path itself, so no stream is kept.
        if (!state_->files.Begin(path_, temp, why)) return Fail(path_, why);
        state_->writer = std::make_unique<PdfWriter>(temp);
        return true;
    }
    case ReportFormat::PagedHtml:
    case ReportFormat::PagedDhtml: {
        // The index is checked first, so that a target that cannot take it fails at once;
        // it is written last and put in place after the pages it links.
        std::string target, why;
        // Only the check counts here; the target is resolved again when the index is begun in
        // Finish.
        if (!ResolveSaveTarget(path_, target, why)) return Fail(path_, why);
        state_->paged = std::make_unique<HtmlPages>(format_ == ReportFormat::PagedDhtml);
        return true;
    }
    }
    // Reached only for a value outside the listed forms.
    return Fail(path_, "unknown form");
}

bool ReportSaver::WritePagedPage(bool last)
{
    // Writes the page that waited, with a "Next" link unless it is the last.
    const int number = pages_;
    const std::string file = PagedFileName(path_, number);
    auto name = [&](int page) { return std::filesystem::path(PagedFileName(path_, page)).filename().string(); };
    // For example, with path "r.html" and page 2 not the last: Index → r.html, Previous →
    // r_page1.html, Page 2 as text, Next → r_page3.html.
    std::vector<std::pair<std::string, std::string>> links = {{"Index", std::filesystem::path(path_).filename().string()}};
    links.push_back({"Previous", number > 1 ? name(number - 1) : std::string()});
    links.push_back({"Page " + std::to_string(number), {}});
    links.push_back({"Next", last ? std::string() : name(number + 1)});
    const std::string nav = state_->paged->Navigation(links);
    if (!OpenStream(file)) return false;
    *state_->stream << state_->pendingHead << nav << state_->pendingPage << nav << "</body>\n</html>\n";
    state_->pendingPage.clear();
    return CloseStream(file);
}

bool ReportSaver::Part(const ReportDocument& part)
{
    if (!Start()) return false;
    if (state_->paged) {
        // The layout numbers its pages after those already taken by earlier parts.
        const ReportLayout layout(part, pages_ + 1);
        for (int p = 0; p < layout.PageCount(); ++p) {
            // A new page means the held one has a successor, so it is written now with a "Next"
            // link.
            if (!state_->pendingPage.empty() && !WritePagedPage(false)) return false;
            ++pages_;
            state_->pendingHead = state_->paged->Head(part, part.Title() + " - Page " + std::to_string(pages_));
            state_->pendingPage = state_->paged->Page(layout, p);
        }
        return true;
    }
    std::string why;
    if (!state_->writer->Part(part, why)) return Fail(path_, why);
    // Text and RTF writers count no pages, so when counting is asked for, a separate layout of the
    // part gives the number.
    if (countPages_ && (format_ == ReportFormat::Text || format_ == ReportFormat::Rtf))
        pages_ += ReportLayout(part).PageCount();
    return true;
}

bool ReportSaver::Finish(const ReportDocument& doc)
{
    if (!Start()) return false;
    std::string why;
    if (state_->paged) {
        // With no blocks, the settings document is laid out as one page showing the running texts.
        if (pages_ == 0 && !Part(doc)) return false;  // no blocks: one page with the running texts
        // The held page is the last, so it gets no "Next" link.
        if (!WritePagedPage(true)) return false;
        // The index: it links every page.
        const HtmlPages& html = *state_->paged;
        // The index takes the report's own title, and each entry links one page file by name.
        std::string out = html.Head(doc, doc.Title());
        out += html.Dhtml() ? "<div class=\"page\">\n<p class=\"s12b\">" + HtmlText(doc.Title()) + "</p>\n<ul>\n"
                            : "<h2><font face=\"arial\">" + HtmlText(doc.Title()) + "</font></h2>\n<ul>\n";
        for (int p = 1; p <= pages_; ++p) {
            const std::string name = std::filesystem::path(PagedFileName(path_, p)).filename().string();
            out += "<li><a href=\"" + HtmlText(name) + "\">Page " + std::to_string(p) + "</a></li>\n";
        }
        out += html.Dhtml() ? "</ul>\n</div>\n" : "</ul>\n";
        out += "</body>\n</html>\n";
        if (!OpenStream(path_)) return false;
        *state_->stream << out;
        if (!CloseStream(path_)) return false;
    } else {
        if (!state_->writer->Finish(doc, why)) return Fail(path_, why);
        // Takes the largest of the counted pages and the writer's own count, and at least 1 when
        // counting. For example, an empty text report counts as one page.
        pages_ = std::max({pages_, state_->writer->Pages(), countPages_ ? 1 : 0});
        // The writer holds a reference to the stream, so it goes before the stream is closed.
        state_->writer.reset();
        if (!CloseStream(path_)) return false;
    }
    // Every file is written: only now is any of them put in place, in the order begun.
    std::string failed;
    // `failed` names the file that could not be put in place; without it the error is given for
    // the target path.
    if (!state_->files.Commit(why, &failed)) return Fail(failed.empty() ? path_ : failed, why);
    return true;
}

bool SaveReport(const ReportDocument& doc, ReportFormat format, const std::string& path, std::string& error)
{
    ReportSaver saver(format, path);
    // Part results can be ignored: after the first failure each later call returns false, the
    // first reason is kept, and Finish reports it.
    ForEachPart(doc, [&](const ReportDocument& part) { saver.Part(part); });
    if (saver.Finish(doc)) return true;
    error = saver.Error();
    return false;
}

}  // namespace tsr2
