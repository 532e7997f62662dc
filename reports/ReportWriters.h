// Saving a report document: HTML, DHTML (styles in CSS, the pages kept as blocks),
// paged HTML and paged DHTML (one file per page beside an index that links them),
// RTF, PDF, and a plain-text form for reading and comparing. Every file is written
// through a temporary file and a rename, so a failure keeps what was there.
#pragma once

#include "reports/ReportDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

enum class ReportFormat { Html, Dhtml, PagedHtml, PagedDhtml, Rtf, Pdf, Text };

// "html", "dhtml", "paged-html", "paged-dhtml", "rtf", "pdf", "txt".
const char* ReportFormatName(ReportFormat format);
std::optional<ReportFormat> ReportFormatFromName(std::string_view name);
// By a file's extension: .htm/.html HTML, .rtf, .pdf, .txt; nullopt otherwise.
std::optional<ReportFormat> ReportFormatFromPath(std::string_view path);

// The plain-text form: the running texts, paragraphs (headings marked "# ", italic
// notes between "_"), tables with aligned columns, page breaks and pictures as marks.
std::string ReportPlainText(const ReportDocument& doc);

// The RTF form (tables as RTF table rows, the picture as PNG, page breaks, the running
// header and footer with a page-number field).
std::string ReportRtf(const ReportDocument& doc);

// The HTML forms of the pages. `blockPages` gives the page of each block (from the
// layout); `page` -1 writes every page into one file, otherwise only that page.
// `links` are the navigation links of a paged file (text, target), shown above it.
std::string ReportHtml(const ReportDocument& doc, bool dhtml, const std::vector<int>& blockPages, int pageCount,
                       int page = -1, const std::vector<std::pair<std::string, std::string>>& links = {});

// The file names of a paged form: the index is `path` itself, page n (1-based) is
// "<path without extension>_page<n>.<extension>".
std::string PagedFileName(const std::string& path, int page);

// Saves the report in one form. The path is taken as given. On failure returns false
// with the reason in `error` (naming the file).
bool SaveReport(const ReportDocument& doc, ReportFormat format, const std::string& path, std::string& error);

}  // namespace tsr2
