// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a report document: HTML, DHTML (styles in CSS, the pages kept as blocks),
// paged HTML and paged DHTML (one file per page beside an index that links them),
// RTF, PDF, and a plain-text form for reading and comparing. Every file is written
// through a temporary file and a rename, so a failure keeps what was there; the files
// of a paged form are replaced only once all of them are written.
#pragma once

#include "reports/ReportDocument.h"

#include <memory>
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

// The plain-text form: the running texts (without the page number: the text has no
// pages), paragraphs (headings marked "# ", italic notes between "_"), tables with
// aligned columns, page breaks and pictures as marks.
std::string ReportPlainText(const ReportDocument& doc);
// The same for one part of a streamed report: the running texts before the first part,
// the page-break mark before every other.
std::string ReportPlainTextPart(const ReportDocument& part, bool first);

// The RTF form (tables as RTF table rows kept whole on a page, the picture as PNG,
// page breaks, the running header and footer with a page-number field).
std::string ReportRtf(const ReportDocument& doc);

// The HTML or DHTML form of the whole document in one text, page by page as laid out.
std::string ReportHtml(const ReportDocument& doc, bool dhtml);

// The file names of a paged form: the index is `path` itself, page n (1-based) is
// "<path without extension>_page<n>.<extension>".
std::string PagedFileName(const std::string& path, int page);

// Saves a report in one form while it is built, part by part (see
// ReportDocument::StreamParts), so that no form needs the whole report in memory: the
// PDF and HTML pages are laid out and written one part at a time. Nothing is put in
// place until Finish: each file is written beside its target first, and a paged form
// replaces none of its files unless all of them could be written.
class ReportSaver {
public:
    ReportSaver(ReportFormat format, std::string path);
    ~ReportSaver();
    ReportSaver(const ReportSaver&) = delete;
    ReportSaver& operator=(const ReportSaver&) = delete;

    // One part of the report (it begins on a new page). False after a failure.
    bool Part(const ReportDocument& part);
    // Ends the report (`doc` holds its settings; a report without parts gets one page
    // with its running texts) and puts the files in place. False with Error() set.
    bool Finish(const ReportDocument& doc);
    // Why saving failed, naming the file: "The report could not be saved to ...".
    const std::string& Error() const { return error_; }
    // The pages as laid out for print: counted by the PDF and HTML forms as they are
    // written; the plain text and RTF have no pages of their own and count them only
    // when asked to (it costs a layout of each part).
    int Pages() const { return pages_; }
    void CountPages(bool count) { countPages_ = count; }

private:
    struct State;
    bool Start();
    bool Fail(const std::string& file, const std::string& why);
    bool OpenStream(const std::string& file);
    bool CloseStream(const std::string& file);
    bool WritePagedPage(bool last);

    ReportFormat format_;
    std::string path_;
    std::unique_ptr<State> state_;
    std::string error_;
    bool started_ = false;
    bool failed_ = false;
    bool countPages_ = false;
    int pages_ = 0;
};

// Saves the report in one form (a whole document, as the report window holds it). The
// path is taken as given. On failure returns false with the reason in `error` (naming
// the file), and every file that was there before is kept.
bool SaveReport(const ReportDocument& doc, ReportFormat format, const std::string& path, std::string& error);

}  // namespace tsr2
