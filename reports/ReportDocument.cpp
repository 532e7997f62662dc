// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportDocument.h"

#include <charconv>
#include <stdexcept>

namespace tsr2 {

std::optional<std::vector<TableColumn>> ParseTableFormat(std::string_view format, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<std::vector<TableColumn>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!format.empty() && format.back() == ';') format.remove_suffix(1);
    if (format.empty()) return fail("the table format has no columns");
    std::vector<TableColumn> columns;
    std::size_t start = 0;
    while (start <= format.size()) {
        std::size_t bar = format.find('|', start);
        if (bar == std::string_view::npos) bar = format.size();
        std::string_view entry = format.substr(start, bar - start);
        const std::string column = "column " + std::to_string(columns.size() + 1);
        TableColumn c;
        if (!entry.empty() && (entry[0] == '<' || entry[0] == '^' || entry[0] == '>')) {
            c.Align = entry[0] == '<' ? ColumnAlign::Left : entry[0] == '^' ? ColumnAlign::Centre : ColumnAlign::Right;
            entry.remove_prefix(1);
        } else if (!entry.empty() && !(entry[0] >= '0' && entry[0] <= '9')) {
            return fail(column + ": unknown alignment '" + std::string(1, entry[0]) + "'");
        }
        if (entry.empty()) return fail(column + " has no width");
        int width = 0;
        const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), width);
        if (ec != std::errc() || end != entry.data() + entry.size() || width <= 0)
            return fail(column + ": the width '" + std::string(entry) + "' is not a positive number of twips");
        c.WidthTwips = width;
        columns.push_back(c);
        start = bar + 1;
    }
    return columns;
}

std::vector<std::string> SplitTableCells(std::string_view row)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = row.find('|', start);
        cells.emplace_back(row.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return cells;
}

std::vector<std::vector<std::string>> SplitTableBody(std::string_view body)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t semi = body.find(';', start);
        if (semi == std::string_view::npos) semi = body.size();
        rows.push_back(SplitTableCells(body.substr(start, semi - start)));
        start = semi + 1;
    }
    return rows;
}

int ReportTable::WidthTwips() const
{
    int w = 0;
    for (const TableColumn& c : Columns) w += c.WidthTwips;
    return w;
}

RunningText RunningText::Parse(std::string_view text)
{
    RunningText r;
    std::string* parts[] = {&r.Left, &r.Centre, &r.Right};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t bar = i < 2 ? text.find('|', start) : std::string_view::npos;
        *parts[i] = std::string(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return r;
}

RunningText RunningText::ForPage(int page) const
{
    auto put = [page](std::string s) {
        const std::string n = std::to_string(page);
        for (std::size_t at = s.find("%d"); at != std::string::npos; at = s.find("%d", at + n.size()))
            s.replace(at, 2, n);
        return s;
    };
    return {put(Left), put(Centre), put(Right)};
}

PageSetup PageSetup::A4() { return PageSetup{}; }

PageSetup PageSetup::Letter()
{
    PageSetup p;
    p.WidthTwips = 12240;
    p.HeightTwips = 15840;
    return p;
}

void ReportDocument::Begin(std::string title)
{
    title_ = std::move(title);
    header_ = {};
    footer_ = {};
    style_ = BodyStyle;
    blocks_.clear();
    HeaderFont = "arial";
    HeaderPoints = 18;
    HeaderBold = true;
    HeaderUnderline = false;
}

void ReportDocument::Paragraph(std::string text)
{
    blocks_.emplace_back(ReportParagraph{std::move(text), style_});
}

void ReportDocument::Spacer(double points)
{
    TextStyle s = style_;
    s.Points = points;
    blocks_.emplace_back(ReportParagraph{{}, s});
}

void ReportDocument::AddTable(std::string_view format, std::string_view header, std::string_view body)
{
    AddTable(format, header, SplitTableBody(body));
}

void ReportDocument::AddTable(std::string_view format, std::string_view header,
                              std::vector<std::vector<std::string>> rows)
{
    std::string error;
    auto columns = ParseTableFormat(format, &error);
    if (!columns) throw std::invalid_argument("table format \"" + std::string(format) + "\": " + error);
    ReportTable t;
    t.Columns = std::move(*columns);
    t.Header = SplitTableCells(header);
    const std::size_t n = t.Columns.size();
    auto fit = [&](std::vector<std::string>& row, const char* what) {
        if (row.size() > n)
            throw std::invalid_argument(std::string("a table ") + what + " has " + std::to_string(row.size()) +
                                        " cells for " + std::to_string(n) + " columns");
        row.resize(n);
    };
    fit(t.Header, "header");
    for (auto& r : rows) fit(r, "row");
    t.Rows = std::move(rows);
    blocks_.emplace_back(std::move(t));
}

void ReportDocument::NewPage()
{
    if (sink_) {
        HandOver();  // the next part begins on a new page of its own
        return;
    }
    blocks_.emplace_back(ReportPageBreak{});
}

void ReportDocument::Finish()
{
    if (sink_) HandOver();
}

void ReportDocument::HandOver()
{
    if (!blocks_.empty()) sink_(*this);
    blocks_.clear();
}

ReportDocument ReportDocument::WithoutBlocks() const
{
    ReportDocument d;
    d.HeaderFont = HeaderFont;
    d.HeaderPoints = HeaderPoints;
    d.HeaderBold = HeaderBold;
    d.HeaderUnderline = HeaderUnderline;
    d.Page = Page;
    d.title_ = title_;
    d.header_ = header_;
    d.footer_ = footer_;
    d.style_ = style_;
    return d;
}

void ForEachPart(const ReportDocument& doc, const std::function<void(const ReportDocument& part)>& visit)
{
    ReportDocument part = doc.WithoutBlocks();
    part.StreamParts(visit);
    for (const ReportBlock& b : doc.Blocks()) {
        if (std::holds_alternative<ReportPageBreak>(b)) {
            part.NewPage();
            continue;
        }
        part.Append(b);
    }
    part.Finish();
}

void ReportDocument::DrawPicture(ReportPicture picture) { blocks_.emplace_back(std::move(picture)); }

void ReportDocument::BottomCaption(std::string text)
{
    blocks_.emplace_back(ReportBottomCaption{std::move(text), style_});
}

}  // namespace tsr2
