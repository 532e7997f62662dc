#include "reports/ReportWriters.h"

#include "passage/FileIO.h"
#include "reports/ReportLayout.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace tsr2 {

namespace {

struct FormatName {
    ReportFormat format;
    const char* name;
};
constexpr FormatName kFormats[] = {{ReportFormat::Html, "html"},        {ReportFormat::Dhtml, "dhtml"},
                                   {ReportFormat::PagedHtml, "paged-html"}, {ReportFormat::PagedDhtml, "paged-dhtml"},
                                   {ReportFormat::Rtf, "rtf"},          {ReportFormat::Pdf, "pdf"},
                                   {ReportFormat::Text, "txt"}};

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Characters as shown (UTF-8 continuation bytes do not count).
std::size_t Shown(const std::string& s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string PadCell(const std::string& s, std::size_t width, ColumnAlign align)
{
    const std::size_t n = Shown(s);
    if (n >= width) return s;
    const std::size_t gap = width - n;
    if (align == ColumnAlign::Right) return std::string(gap, ' ') + s;
    if (align == ColumnAlign::Centre) return std::string(gap / 2, ' ') + s + std::string(gap - gap / 2, ' ');
    return s + std::string(gap, ' ');
}

std::string RunningLine(const RunningText& t)
{
    if (t.Left.empty() && t.Right.empty()) return t.Centre;
    return t.Left + " | " + t.Centre + " | " + t.Right;
}

// --- RTF ---

// Decodes one UTF-8 sequence at `i` (advancing it); invalid bytes come back as U+FFFD.
char32_t NextCodePoint(const std::string& s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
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
    std::string f = "\\f0\\fs" + std::to_string(static_cast<int>(s.Points * 2 + 0.5));
    f += s.Bold ? "\\b" : "\\b0";
    f += s.Italic ? "\\i" : "\\i0";
    return f + "\\ul0 ";
}

std::string RtfRunning(const RunningText& t, const PageSetup& page, const std::string& font, bool pageField,
                       bool underline = false)
{
    const int w = page.BodyWidth();
    auto part = [&](const std::string& text) {
        // Underlined text only, not the tabs that place it.
        if (underline && !text.empty()) return "{\\ul " + RtfText(text) + "}";
        if (!pageField) return RtfText(text);
        // "%d" becomes the page-number field.
        std::string out;
        std::size_t start = 0;
        for (std::size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", start)) {
            out += RtfText(text.substr(start, at - start)) + "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
            start = at + 2;
        }
        return out + RtfText(text.substr(start));
    };
    return "\\pard\\plain\\tqc\\tx" + std::to_string(w / 2) + "\\tqr\\tx" + std::to_string(w) + font + part(t.Left) +
           "\\tab " + part(t.Centre) + "\\tab " + part(t.Right) + "\\par";
}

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
    const double bw = page.WidthTwips - 2.0 * page.LeftMargin, bh = page.HeightTwips - 2.0 * page.TopMargin;
    if (pic.PixelWidth <= 0 || pic.PixelHeight <= 0) return {bw, bh};
    const double k = std::min(bw / pic.PixelWidth, bh / pic.PixelHeight);
    return {pic.PixelWidth * k, pic.PixelHeight * k};
}

// --- HTML ---

std::string HtmlText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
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
    std::snprintf(buf, sizeof buf, "%.2fpt", twips / 20.0);
    return buf;
}

// "s10", "s12b", "s6i": the CSS class of a text style.
std::string StyleClass(const TextStyle& s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "s%g%s%s", s.Points, s.Bold ? "b" : "", s.Italic ? "i" : "");
    std::string c = buf;
    std::replace(c.begin(), c.end(), '.', '_');
    return c;
}

// HTML 3.2 font sizes 1..7 for a point size.
int HtmlFontSize(double points)
{
    if (points <= 8) return 1;
    if (points <= 10) return 2;
    if (points <= 12) return 3;
    if (points <= 14) return 4;
    if (points <= 18) return 5;
    if (points <= 24) return 6;
    return 7;
}

const char* AlignName(ColumnAlign a) { return a == ColumnAlign::Centre ? "center" : a == ColumnAlign::Right ? "right" : "left"; }

std::string Base64(const std::string& bytes)
{
    return QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())).toBase64().toStdString();
}

class HtmlWriter {
public:
    HtmlWriter(const ReportDocument& doc, bool dhtml) : doc_(doc), dhtml_(dhtml) {}

    std::string Head(const std::string& title) const
    {
        std::string h = dhtml_ ? "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                               : "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
                                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
        h += "<meta name=\"generator\" content=\"Tessaroute 2\">\n<title>" + HtmlText(title) + "</title>\n";
        if (dhtml_) h += Css();
        return h + "</head>\n" + (dhtml_ ? "<body>\n" : "<body bgcolor=\"#ffffff\" text=\"#000000\">\n");
    }

    std::string Css() const
    {
        const PageSetup& p = doc_.Page;
        std::string css = "<style type=\"text/css\">\n";
        css += "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; background: #f0f0f0; margin: 0; }\n";
        css += "div.page { background: #fff; width: " + Points(p.BodyWidth()) + "; min-height: " + Points(p.BodyHeight()) +
               "; margin: 12pt auto; padding: " + Points(p.TopMargin / 2.0) + " " + Points(p.RightMargin) + " " +
               Points(p.BottomMargin / 2.0) + " " + Points(p.LeftMargin) + "; page-break-after: always; box-shadow: 0 0 4pt #999; }\n";
        css += "div.page:last-of-type { page-break-after: auto; }\n";
        css += "div.body { min-height: " + Points(p.BodyHeight() - 720) + "; }\n";
        css += "table.running { width: 100%; border-collapse: collapse; }\n";
        css += "table.running td { width: 33%; padding: 0; }\n";
        css += "table.header td { font-family: " + doc_.HeaderFont + ", Arial, sans-serif; font-size: " +
               std::to_string(static_cast<int>(doc_.HeaderPoints)) + "pt; font-weight: " +
               (doc_.HeaderBold ? "bold" : "normal") + "; text-decoration: " + (doc_.HeaderUnderline ? "underline" : "none") +
               "; padding-bottom: 12pt; }\n";
        css += "table.footer td { font-size: 10pt; padding-top: 12pt; }\n";
        css += "td.left { text-align: left; } td.centre { text-align: center; } td.right { text-align: right; }\n";
        css += "p { margin: 0; }\n";
        css += "table.report { border-collapse: collapse; table-layout: fixed; }\n";
        css += "table.report th, table.report td { border: 1px solid #000; padding: 1pt 3pt; font-size: 10pt; font-weight: normal; }\n";
        css += "table.report th { background: #e0e0e0; font-weight: bold; }\n";
        css += "th.left, td.l { text-align: left; } th.center, td.c { text-align: center; } th.right, td.r { text-align: right; }\n";
        css += "p.caption { position: relative; }\n";
        css += "div.nav { font-size: 10pt; margin: 6pt auto; text-align: center; }\n";
        css += "@media print { body { background: #fff; } div.page { box-shadow: none; margin: 0; } div.nav { display: none; } }\n";
        std::map<std::string, TextStyle> styles;
        for (const ReportBlock& b : doc_.Blocks()) {
            if (const auto* par = std::get_if<ReportParagraph>(&b)) styles.emplace(StyleClass(par->Style), par->Style);
            if (const auto* cap = std::get_if<ReportBottomCaption>(&b)) styles.emplace(StyleClass(cap->Style), cap->Style);
        }
        for (const auto& [name, s] : styles) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "p.%s { font-size: %gpt; font-weight: %s; font-style: %s; min-height: %gpt; }\n",
                          name.c_str(), s.Points, s.Bold ? "bold" : "normal", s.Italic ? "italic" : "normal", s.Points * 1.15);
            css += buf;
        }
        return css + "</style>\n";
    }

    std::string Running(const RunningText& t, bool header) const
    {
        if (dhtml_) {
            return std::string("<table class=\"running ") + (header ? "header" : "footer") + "\"><tr><td class=\"left\">" +
                   HtmlText(t.Left) + "</td><td class=\"centre\">" + HtmlText(t.Centre) + "</td><td class=\"right\">" +
                   HtmlText(t.Right) + "</td></tr></table>\n";
        }
        std::string open = header ? "<font face=\"" + HtmlText(doc_.HeaderFont) + "\" size=\"" +
                                        std::to_string(HtmlFontSize(doc_.HeaderPoints)) + "\">" +
                                        (doc_.HeaderBold ? "<b>" : "") + (doc_.HeaderUnderline ? "<u>" : "")
                                  : std::string("<font face=\"arial\" size=\"2\">");
        std::string close = header ? std::string(doc_.HeaderUnderline ? "</u>" : "") + (doc_.HeaderBold ? "</b>" : "") + "</font>"
                                   : std::string("</font>");
        auto cell = [&](const std::string& text, const char* align) {
            return std::string("<td width=\"33%\" align=\"") + align + "\">" + (text.empty() ? "&nbsp;" : open + HtmlText(text) + close) + "</td>";
        };
        return "<table width=\"" + std::to_string(doc_.Page.BodyWidth() / 15) + "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>" +
               cell(t.Left, "left") + cell(t.Centre, "center") + cell(t.Right, "right") + "</tr></table>\n";
    }

    std::string Block(const ReportBlock& b) const
    {
        if (const auto* p = std::get_if<ReportParagraph>(&b)) return Paragraph(p->Text, p->Style);
        if (const auto* c = std::get_if<ReportBottomCaption>(&b)) return Paragraph(c->Text, c->Style);
        if (const auto* t = std::get_if<ReportTable>(&b)) return Table(*t);
        if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            const auto [w, h] = PictureBoxTwips(*pic, doc_.Page);
            return "<p><img src=\"data:image/png;base64," + Base64(pic->Png) + "\" width=\"" +
                   std::to_string(static_cast<int>(w / 15)) + "\" height=\"" + std::to_string(static_cast<int>(h / 15)) +
                   "\" alt=\"Map\"></p>\n";
        }
        return {};
    }

    std::string Paragraph(const std::string& text, const TextStyle& s) const
    {
        if (dhtml_) return "<p class=\"" + StyleClass(s) + "\">" + (text.empty() ? "&nbsp;" : HtmlText(text)) + "</p>\n";
        if (text.empty()) return "<br>\n";
        std::string out = "<div><font face=\"arial\" size=\"" + std::to_string(HtmlFontSize(s.Points)) + "\">";
        if (s.Bold) out += "<b>";
        if (s.Italic) out += "<i>";
        out += HtmlText(text);
        if (s.Italic) out += "</i>";
        if (s.Bold) out += "</b>";
        return out + "</font></div>\n";
    }

    std::string Table(const ReportTable& t) const
    {
        std::string out;
        if (dhtml_) {
            out = "<table class=\"report\" style=\"width: " + Points(t.WidthTwips()) + "\">\n<colgroup>";
            for (const TableColumn& c : t.Columns) out += "<col style=\"width: " + Points(c.WidthTwips) + "\">";
            out += "</colgroup>\n<thead><tr>";
            for (std::size_t k = 0; k < t.Columns.size(); ++k)
                out += std::string("<th class=\"") + AlignName(t.Columns[k].Align) + "\">" + HtmlText(t.Header[k]) + "</th>";
            out += "</tr></thead>\n<tbody>\n";
            for (const auto& row : t.Rows) {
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
        out = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"" + std::to_string(t.WidthTwips() / 15) + "\">\n<tr>";
        for (std::size_t k = 0; k < t.Columns.size(); ++k)
            out += "<th width=\"" + std::to_string(t.Columns[k].WidthTwips / 15) + "\" align=\"" + AlignName(t.Columns[k].Align) +
                   "\" bgcolor=\"#e0e0e0\"><font face=\"arial\" size=\"2\">" +
                   (t.Header[k].empty() ? "&nbsp;" : HtmlText(t.Header[k])) + "</font></th>";
        out += "</tr>\n";
        for (const auto& row : t.Rows) {
            out += "<tr>";
            for (std::size_t k = 0; k < t.Columns.size(); ++k)
                out += std::string("<td align=\"") + AlignName(t.Columns[k].Align) + "\"><font face=\"arial\" size=\"2\">" +
                       (row[k].empty() ? "&nbsp;" : HtmlText(row[k])) + "</font></td>";
            out += "</tr>\n";
        }
        return out + "</table>\n";
    }

    // One page: header, its blocks, footer.
    std::string Page(const std::vector<int>& blockPages, int page) const
    {
        std::string out = dhtml_ ? "<div class=\"page\" id=\"page" + std::to_string(page + 1) + "\">\n" : std::string();
        out += Running(doc_.Header().ForPage(page + 1), true);
        if (dhtml_) out += "<div class=\"body\">\n";
        const auto& blocks = doc_.Blocks();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (i < blockPages.size() && blockPages[i] == page) out += Block(blocks[i]);
        if (dhtml_) out += "</div>\n";
        out += Running(doc_.Footer().ForPage(page + 1), false);
        if (dhtml_) out += "</div>\n";
        return out;
    }

private:
    const ReportDocument& doc_;
    bool dhtml_;
};

bool WriteFile(const std::string& path, std::string_view data, std::string& error)
{
    std::string why;
    if (WriteFileAtomically(path, data, why)) return true;
    error = "The report could not be saved to \"" + path + "\": " + why;
    return false;
}

}  // namespace

const char* ReportFormatName(ReportFormat format)
{
    for (const auto& f : kFormats)
        if (f.format == format) return f.name;
    return "";
}

std::optional<ReportFormat> ReportFormatFromName(std::string_view name)
{
    const std::string n = Lower(name);
    for (const auto& f : kFormats)
        if (n == f.name) return f.format;
    if (n == "text") return ReportFormat::Text;
    return std::nullopt;
}

std::optional<ReportFormat> ReportFormatFromPath(std::string_view path)
{
    const std::string ext = Lower(std::filesystem::path(std::string(path)).extension().string());
    if (ext == ".htm" || ext == ".html") return ReportFormat::Html;
    if (ext == ".rtf") return ReportFormat::Rtf;
    if (ext == ".pdf") return ReportFormat::Pdf;
    if (ext == ".txt") return ReportFormat::Text;
    return std::nullopt;
}

std::string ReportPlainText(const ReportDocument& doc)
{
    std::string out;
    out += "[header] " + RunningLine(doc.Header()) + "\n";
    out += "[footer] " + RunningLine(doc.Footer()) + "\n\n";
    for (const ReportBlock& b : doc.Blocks()) {
        if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            if (p->Text.empty()) out += "\n";
            else if (p->Style == HeadingStyle) out += "# " + p->Text + "\n";
            else if (p->Style.Italic) out += "_" + p->Text + "_\n";
            else out += p->Text + "\n";
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            std::vector<std::size_t> w(t->Columns.size(), 0);
            for (std::size_t k = 0; k < w.size(); ++k) {
                w[k] = Shown(t->Header[k]);
                for (const auto& r : t->Rows) w[k] = std::max(w[k], Shown(r[k]));
            }
            auto line = [&](const std::vector<std::string>& cells) {
                std::string s = "|";
                for (std::size_t k = 0; k < w.size(); ++k) s += " " + PadCell(cells[k], w[k], t->Columns[k].Align) + " |";
                return s + "\n";
            };
            out += line(t->Header);
            std::string rule = "|";
            for (std::size_t n : w) rule += std::string(n + 2, '-') + "|";
            out += rule + "\n";
            for (const auto& r : t->Rows) out += line(r);
        } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            out += "[picture " + std::to_string(pic->PixelWidth) + " x " + std::to_string(pic->PixelHeight) + " pixels]\n";
        } else if (const auto* c = std::get_if<ReportBottomCaption>(&b)) {
            out += "[foot of the page] " + c->Text + "\n";
        } else {
            out += "\n======== new page ========\n\n";
        }
    }
    return out;
}

std::string ReportRtf(const ReportDocument& doc)
{
    const PageSetup& page = doc.Page;
    std::string o;
    o.reserve(64 * 1024);
    o += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    o += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
    o += "{\\colortbl;\\red0\\green0\\blue0;\\red224\\green224\\blue224;}\n";
    o += "{\\info{\\title " + RtfText(doc.Title()) + "}{\\doccomm Tessaroute 2}}\n";
    o += "\\paperw" + std::to_string(page.WidthTwips) + "\\paperh" + std::to_string(page.HeightTwips) + "\\margl" +
         std::to_string(page.LeftMargin) + "\\margr" + std::to_string(page.RightMargin) + "\\margt" +
         std::to_string(page.TopMargin) + "\\margb" + std::to_string(page.BottomMargin) + "\\headery" +
         std::to_string(page.TopMargin / 4) + "\\footery" + std::to_string(page.BottomMargin / 4) + "\n";
    o += "\\sectd\\headery" + std::to_string(page.TopMargin / 4) + "\\footery" + std::to_string(page.BottomMargin / 4) + "\n";
    TextStyle head{doc.HeaderPoints, doc.HeaderBold, false};
    o += "{\\header " + RtfRunning(doc.Header(), page, RtfFont(head), false, doc.HeaderUnderline) + "}\n";
    o += "{\\footer " + RtfRunning(doc.Footer(), page, RtfFont(BodyStyle), true) + "}\n";

    bool breakBefore = false;
    auto pard = [&]() {
        std::string s = "\\pard\\plain";
        if (breakBefore) s += "\\pagebb";
        breakBefore = false;
        return s;
    };
    for (const ReportBlock& b : doc.Blocks()) {
        if (const auto* p = std::get_if<ReportParagraph>(&b)) {
            o += pard() + RtfFont(p->Style) + RtfText(p->Text) + "\\par\n";
        } else if (const auto* c = std::get_if<ReportBottomCaption>(&b)) {
            o += pard() + RtfFont(c->Style) + RtfText(c->Text) + "\\par\n";
        } else if (const auto* t = std::get_if<ReportTable>(&b)) {
            if (breakBefore) {
                o += "\\pard\\plain\\pagebb\\fs4\\par\n";  // the break goes on a hairline paragraph before the table
                breakBefore = false;
            }
            auto row = [&](const std::vector<std::string>& cells, bool header) {
                std::string r = "\\trowd\\trgaph60\\trleft0";
                if (header) r += "\\trhdr";
                int right = 0;
                for (const TableColumn& col : t->Columns) {
                    right += col.WidthTwips;
                    r += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                    if (header) r += "\\clcbpat2";
                    r += "\\cellx" + std::to_string(right);
                }
                r += "\n";
                for (std::size_t k = 0; k < t->Columns.size(); ++k) {
                    const ColumnAlign a = t->Columns[k].Align;
                    TextStyle s = BodyStyle;
                    s.Bold = header;
                    r += std::string("\\pard\\plain\\intbl") + (a == ColumnAlign::Centre ? "\\qc" : a == ColumnAlign::Right ? "\\qr" : "\\ql") +
                         RtfFont(s) + RtfText(cells[k]) + "\\cell\n";
                }
                return r + "\\row\n";
            };
            o += row(t->Header, true);
            for (const auto& r : t->Rows) o += row(r, false);
        } else if (const auto* pic = std::get_if<ReportPicture>(&b)) {
            const auto [w, h] = PictureBoxTwips(*pic, page);
            o += pard() + "{\\pict\\pngblip\\picw" + std::to_string(pic->PixelWidth) + "\\pich" + std::to_string(pic->PixelHeight) +
                 "\\picwgoal" + std::to_string(static_cast<int>(w)) + "\\pichgoal" + std::to_string(static_cast<int>(h)) + "\n" +
                 Hex(pic->Png) + "}\\par\n";
        } else {
            breakBefore = true;
        }
    }
    o += "}\n";
    return o;
}

std::string ReportHtml(const ReportDocument& doc, bool dhtml, const std::vector<int>& blockPages, int pageCount, int page,
                       const std::vector<std::pair<std::string, std::string>>& links)
{
    HtmlWriter w(doc, dhtml);
    std::string title = doc.Title();
    if (page >= 0) title += " - Page " + std::to_string(page + 1);
    std::string out = w.Head(title);
    std::string nav;
    if (!links.empty()) {
        nav = dhtml ? "<div class=\"nav\">" : "<p><font face=\"arial\" size=\"2\">";
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (i) nav += " | ";
            nav += links[i].second.empty() ? HtmlText(links[i].first)
                                           : "<a href=\"" + HtmlText(links[i].second) + "\">" + HtmlText(links[i].first) + "</a>";
        }
        nav += dhtml ? "</div>\n" : "</font></p>\n";
    }
    out += nav;
    for (int p = 0; p < pageCount; ++p) {
        if (page >= 0 && p != page) continue;
        if (!dhtml && p > 0 && page < 0) out += "<hr>\n";
        out += w.Page(blockPages, p);
    }
    out += nav;
    return out + "</body>\n</html>\n";
}

std::string PagedFileName(const std::string& path, int page)
{
    const std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + "_page" + std::to_string(page) + p.extension().string())).string();
}

bool SaveReport(const ReportDocument& doc, ReportFormat format, const std::string& path, std::string& error)
{
    switch (format) {
    case ReportFormat::Text: return WriteFile(path, ReportPlainText(doc), error);
    case ReportFormat::Rtf: return WriteFile(path, ReportRtf(doc), error);
    case ReportFormat::Pdf: {
        const QByteArray pdf = ReportLayout(doc).Pdf();
        if (pdf.isEmpty()) {
            error = "The report could not be saved to \"" + path + "\": the PDF could not be drawn";
            return false;
        }
        return WriteFile(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), error);
    }
    case ReportFormat::Html:
    case ReportFormat::Dhtml: {
        const ReportLayout layout(doc);
        return WriteFile(path, ReportHtml(doc, format == ReportFormat::Dhtml, layout.BlockPages(), layout.PageCount()), error);
    }
    case ReportFormat::PagedHtml:
    case ReportFormat::PagedDhtml: {
        const bool dhtml = format == ReportFormat::PagedDhtml;
        const ReportLayout layout(doc);
        const int n = layout.PageCount();
        auto name = [&](int page) { return std::filesystem::path(PagedFileName(path, page)).filename().string(); };
        const std::string index = std::filesystem::path(path).filename().string();
        for (int p = 1; p <= n; ++p) {
            std::vector<std::pair<std::string, std::string>> links = {{"Index", index}};
            links.push_back({"Previous", p > 1 ? name(p - 1) : std::string()});
            links.push_back({"Page " + std::to_string(p) + " of " + std::to_string(n), {}});
            links.push_back({"Next", p < n ? name(p + 1) : std::string()});
            if (!WriteFile(PagedFileName(path, p), ReportHtml(doc, dhtml, layout.BlockPages(), n, p - 1, links), error))
                return false;
        }
        // The index last: it links only pages that are all in place.
        HtmlWriter w(doc, dhtml);
        std::string out = w.Head(doc.Title());
        out += dhtml ? "<div class=\"page\">\n<p class=\"s12b\">" + HtmlText(doc.Title()) + "</p>\n<ul>\n"
                     : "<h2><font face=\"arial\">" + HtmlText(doc.Title()) + "</font></h2>\n<ul>\n";
        for (int p = 1; p <= n; ++p)
            out += "<li><a href=\"" + HtmlText(name(p)) + "\">Page " + std::to_string(p) + "</a></li>\n";
        out += dhtml ? "</ul>\n</div>\n" : "</ul>\n";
        out += "</body>\n</html>\n";
        return WriteFile(path, out, error);
    }
    }
    return false;
}

}  // namespace tsr2
