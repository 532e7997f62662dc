// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A printed report as a sequence of layout steps, independent of how it is shown or
// saved: a running header and footer, paragraphs in a text style, tables, a picture
// and page breaks. The builders (ReportBuilders.h) fill it; the layout
// (ReportLayout.h) pages it for the preview, the printer and PDF, and the writers
// (ReportWriters.h) save it as HTML, RTF or plain text. No widgets, no Qt.
//
// Tables are given, as the report texts are written, by three strings:
//   format  "<1500|^2500|^2500;"  one entry per column: "<" left, "^" centred, ">" right,
//                                 then the column width in twips (1/1440 inch)
//   header  "Waypoint #|Latitude|Longitude"
//   body    "1|N32° 22.00'|W064° 41.00';2|...;"  cells split by "|", rows ended by ";"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tsr2 {

struct TextStyle {
    double Points = 10;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TextStyle&) const = default;
};

// The styles the reports use.
inline constexpr TextStyle HeadingStyle{12, true, false};
inline constexpr TextStyle BodyStyle{10, false, false};
inline constexpr TextStyle NoteStyle{10, false, true};
inline constexpr TextStyle SmallNoteStyle{6, false, true};
inline constexpr TextStyle WarningStyle{8, false, false};

enum class ColumnAlign { Left, Centre, Right };

struct TableColumn {
    ColumnAlign Align = ColumnAlign::Left;
    int WidthTwips = 0;
    bool operator==(const TableColumn&) const = default;
};

// Parses a table format. nullopt (and the reason in `error`) for an empty format, an
// entry without a width, a width that is not a positive whole number of twips, or an
// unknown alignment sign. The closing ";" may be left out.
std::optional<std::vector<TableColumn>> ParseTableFormat(std::string_view format, std::string* error = nullptr);

// Splits one row ("a|b|c") into its cells.
std::vector<std::string> SplitTableCells(std::string_view row);
// Splits a body into rows of cells; the last row may lack its ";"; an empty body has no rows.
std::vector<std::vector<std::string>> SplitTableBody(std::string_view body);

struct ReportParagraph {
    std::string Text;  // UTF-8; empty prints an empty line
    TextStyle Style;
};

struct ReportTable {
    std::vector<TableColumn> Columns;
    std::vector<std::string> Header;                // one title per column
    std::vector<std::vector<std::string>> Rows;     // each as wide as Columns
    int WidthTwips() const;
};

// A picture drawn at the top left of the page body, scaled (keeping its shape) to fit
// the page less its margins.
struct ReportPicture {
    std::string Png;  // encoded image
    int PixelWidth = 0;
    int PixelHeight = 0;
};

// A line printed at the foot of the page body (the map view's caption).
struct ReportBottomCaption {
    std::string Text;
    TextStyle Style;
};

struct ReportPageBreak {};

using ReportBlock = std::variant<ReportParagraph, ReportTable, ReportPicture, ReportBottomCaption, ReportPageBreak>;

// Left, centre and right parts of a running header or footer ("left|centre|right");
// "%d" in a footer stands for the page number.
struct RunningText {
    std::string Left, Centre, Right;
    static RunningText Parse(std::string_view text);
    bool Empty() const { return Left.empty() && Centre.empty() && Right.empty(); }
    // The parts with the page number put in.
    RunningText ForPage(int page) const;
};

// Page size and margins in twips.
struct PageSetup {
    int WidthTwips = 11906;   // A4
    int HeightTwips = 16838;
    int LeftMargin = 720, RightMargin = 720, TopMargin = 1440, BottomMargin = 1440;
    int BodyWidth() const { return WidthTwips - LeftMargin - RightMargin; }
    int BodyHeight() const { return HeightTwips - TopMargin - BottomMargin; }
    static PageSetup A4();
    static PageSetup Letter();
};

class ReportDocument {
public:
    // Begins a document: everything earlier is discarded.
    void Begin(std::string title = {});

    // Running header and footer; the header's font.
    void SetHeader(std::string_view text) { header_ = RunningText::Parse(text); }
    void SetFooter(std::string_view text) { footer_ = RunningText::Parse(text); }
    std::string HeaderFont = "arial";
    double HeaderPoints = 18;
    bool HeaderBold = true;
    bool HeaderUnderline = false;

    // The style of the paragraphs that follow.
    void SetStyle(const TextStyle& style) { style_ = style; }
    const TextStyle& Style() const { return style_; }
    // Prints a paragraph in the current style.
    void Paragraph(std::string text);
    // An empty paragraph at the given size (the style is left as it was).
    void Spacer(double points);

    // A table from its three strings; throws std::invalid_argument for a bad format or
    // a row wider than the format (the report texts are the program's own). Short
    // rows are filled with empty cells.
    void AddTable(std::string_view format, std::string_view header, std::string_view body);
    // The same with rows already split, for cells that hold the user's own texts
    // (which may contain "|" or ";").
    void AddTable(std::string_view format, std::string_view header, std::vector<std::vector<std::string>> rows);

    void NewPage();
    void DrawPicture(ReportPicture picture);
    // Adds a block as it is (a copy of another document's).
    void Append(ReportBlock block) { blocks_.push_back(std::move(block)); }
    void BottomCaption(std::string text);

    const std::string& Title() const { return title_; }
    const RunningText& Header() const { return header_; }
    const RunningText& Footer() const { return footer_; }
    const std::vector<ReportBlock>& Blocks() const { return blocks_; }
    PageSetup Page;

    // Streaming: a long report is written while it is built, never held whole. Each
    // part (the blocks before a page break) goes to `sink` when the break comes and is
    // then forgotten; the part handed over is this document, holding only that part's
    // blocks, and a part always begins on a new page. Finish() hands over the last part.
    // An empty function ends streaming.
    void StreamParts(std::function<void(const ReportDocument& part)> sink) { sink_ = std::move(sink); }
    void Finish();
    // A copy of the document's settings (title, running texts, fonts, page) without its blocks.
    ReportDocument WithoutBlocks() const;

private:
    void HandOver();
    std::string title_;
    RunningText header_, footer_;
    TextStyle style_ = BodyStyle;
    std::vector<ReportBlock> blocks_;
    std::function<void(const ReportDocument&)> sink_;
};

// The parts of a whole document: the blocks between its page breaks, each as a
// document of its own (with the document's settings), in order; empty parts left out.
void ForEachPart(const ReportDocument& doc, const std::function<void(const ReportDocument& part)>& visit);

}  // namespace tsr2
