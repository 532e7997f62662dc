// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a long GPX track (a month's log at one point a minute) and thinning it to a
// route, and writing a long waypoint list as text and as a workbook.
#include "interchange/GpxImport.h"
#include "interchange/WaypointExport.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tsr2;

namespace {

// Builds the GPX text in memory, one track point per minute. Point i lies at t = i / 1440 days, so
// 1440 points is one day and 43200 is thirty. Latitude drifts 0.8 degrees a day plus a 0.05-degree
// sine wobble; at i = 1440 it is 10.8 + 0.05·sin 7. Every point carries the same time stamp.
QByteArray TrackDocument(int points)
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                     "<trk><name>Log</name><trkseg>\n";
    for (int i = 0; i < points; ++i) {
        const double t = i / 1440.0;  // days
        doc += "<trkpt lat=\"" + QByteArray::number(10 + t * 0.8 + 0.05 * std::sin(t * 7), 'f', 6) + "\" lon=\"" +
               QByteArray::number(-20 - t * 1.2 + 0.05 * std::cos(t * 5), 'f', 6) +
               "\"><time>2026-06-01T00:00:00Z</time></trkpt>\n";
    }
    doc += "</trkseg></trk></gpx>\n";
    return doc;
}

void BM_ParseAndThinTrack(benchmark::State& state)
{
    const QByteArray doc = TrackDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh content object each iteration keeps tracks from piling up across runs.
        GpxContent c;
        const std::string e = ParseGpx(doc, c);
        // Both the parse and the thinning of the first track fall inside the timed loop.
        benchmark::DoNotOptimize(GpxListToRecords(c.tracks.front()));
    }
    // Throughput is measured in input bytes: the iteration count times the document size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ParseAndThinTrack)->Arg(1440)->Arg(43200)->Unit(benchmark::kMillisecond);

std::vector<WaypointExportRow> Rows(int n)
{
    std::vector<WaypointExportRow> rows;
    // Rows are numbered from 1 and step 0.01 degree, so the 1000th row sits at 19.99, -29.99.
    for (int i = 0; i < n; ++i) rows.push_back({i + 1, 10 + i * 0.01, -20 - i * 0.01, 0, "", "", "Note"});
    return rows;
}

void BM_TextExport(benchmark::State& state)
{
    const auto rows = Rows(static_cast<int>(state.range(0)));
    WaypointExportOptions o;
    // The chained assignment switches on both the number and the notes columns; the coordinates
    // use the non-decimal form.
    o.waypointNumber = o.notes = true;
    o.decimal = false;
    for (auto _ : state) benchmark::DoNotOptimize(WaypointExportText(rows, o, ","));
}
BENCHMARK(BM_TextExport)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WorkbookExport(benchmark::State& state)
{
    const auto rows = Rows(static_cast<int>(state.range(0)));
    // The directory and its file are removed when the benchmark returns. Every iteration writes to
    // the same path.
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.xlsx").toStdString();
    WaypointExportOptions o;
    o.waypointNumber = o.notes = true;
    for (auto _ : state) benchmark::DoNotOptimize(WriteWaypointWorkbook(path, "Passage - Bench", rows, o));
}
BENCHMARK(BM_WorkbookExport)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
