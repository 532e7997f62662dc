// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pasted tables and table files of positions on any bytes. The first byte picks the
// layout (bit 0: degrees and minutes, bit 1: a date/time column) and the path (bit 2:
// the import command's file reader, else a paste into the import dialog's grid, whose
// cells it trims and cuts to the layout's columns). The rest is the text. A table that
// validates must import, and every imported position must lie on the globe.
#include "interchange/TableImport.h"
#include "passage/Passage.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    if (n < 1) return 0;
    TableLayout layout;
    layout.degrees = (d[0] & 1) == 0;
    layout.dateTime = (d[0] & 2) != 0;
    const bool fromFile = (d[0] & 4) != 0;
    const std::string_view text(reinterpret_cast<const char*>(d + 1), n - 1);
    const std::size_t columns = TableColumnHeaders(layout).size();

    TableRows rows;
    if (fromFile) {
        rows = SplitTableFile(text);
    } else {
        for (auto& row : SplitPastedText(text)) {
            if (row.size() > columns) row.resize(columns);
            for (auto& cell : row) cell = QString::fromStdString(cell).trimmed().toStdString();
            rows.push_back(std::move(row));
        }
    }

    const auto invalid = ValidateTable(rows, layout);
    if (invalid) {
        if (invalid->row < 0 || invalid->column < 0 || static_cast<std::size_t>(invalid->column) >= columns) std::abort();
        if (TableCellErrorText(*invalid, layout).empty()) std::abort();
    }
    std::vector<PassagePoint> records;
    const std::string error = TableToRecords(rows, layout, records);
    if (invalid && error.empty()) std::abort();  // the import must refuse what validation refused
    if (!error.empty()) return 0;
    for (const PassagePoint& p : records)
        if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon) || std::fabs(p.Lat) > 90 || std::fabs(p.Lon) > 180)
            std::abort();

    PassageWorkspace workspace;
    if (!ImportTable(workspace, rows, layout).empty() || !workspace.Active()) std::abort();
    return 0;
}
