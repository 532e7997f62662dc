// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pilot chart data: the monthly 1-degree and 5-degree climatology grids, one
// cell lookup at a time, and the rules that condense a cell's roses into one
// representative direction and speed.
//
// Files live in one folder (normally ProgramPath("Pilot Chart Data/")):
// "01MM.pch" is the 1-degree grid of month MM, "05MM.pch" the 5-degree grid.
// Both are bare little-endian record arrays, rows from 90 S, columns from 180 W.
#pragma once

#include "navigation/UnitSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace tsr2 {

// Markers stored in the files.
inline constexpr std::int16_t kPilotChartNoData = 32767;   // scalar word without data
inline constexpr std::int16_t kPilotChartNoRose = -9999;   // first speed words of an absent rose
inline constexpr std::uint8_t kPilotChartNoPercent = 255;  // gale / icing byte without data

#pragma pack(push, 1)
// One grid cell's monthly climatology, exactly as a 1-degree record is stored.
// Roses run N, NE, E, SE, S, SW, W, NW.
struct PilotChartCell {
    std::int16_t CurrentSpeed[8];      // 1/100 kn per direction the current sets toward
    std::int16_t CurrentFrequency[8];  // 1/100 %
    std::int16_t CurrentCalms;         // 1/100 %
    std::int16_t WindSpeed[8];         // 1/100 kn per direction the wind blows from
    std::int16_t WindFrequency[8];     // 1/100 %
    std::int16_t WindCalms;            // whole %, negative = none
    std::uint8_t GalePercent;          // whole %, 255 = no data
    std::uint8_t HeavyIcingPercent;    // whole %, 255 = no data
    std::uint8_t LightIcingPercent;    // whole %, 255 = no data
    std::uint8_t Reserved;
    std::int16_t MeanWindSpeed;        // 1/100 kn, 32767 = no data (land)
    std::int16_t Pressure;             // 1/10 mb
    std::int16_t WaveHeight;           // 1/100 ft
    std::int16_t SeaTemperature;       // 1/100 F
    std::int16_t AirTemperature;       // 1/100 F
    std::int16_t DewPoint;             // 1/100 F
};
#pragma pack(pop)
static_assert(sizeof(PilotChartCell) == 84, "PilotChartCell must match the 84-byte record");

inline constexpr std::size_t kPilotChart1Size = 180u * 360u * 84u;  // 5,443,200 bytes
inline constexpr std::size_t kPilotChart5Size = 36u * 72u * 50u;    // 129,600 bytes

// A data file that cannot be used. `Kind()` tells a missing file from a damaged one;
// `what()` names the file. A cell without data is never an error (test the markers).
class PilotChartError : public std::runtime_error {
public:
    enum class Kind { MissingFile, DamagedFile, NoFolder };
    PilotChartError(Kind kind, std::string path, const std::string& message)
        : std::runtime_error(message), kind_(kind), path_(std::move(path))
    {
    }
    Kind GetKind() const { return kind_; }
    const std::string& Path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

// A cell whose values cannot be true: a frequency beyond 100 %, a negative speed,
// a sea at 320 F. The reader serves such a cell as a cell without data (every
// marker set) and reports it once per cell and file through the warning handler.
struct PilotChartCellWarning {
    std::string Path;        // the chart file
    int Resolution = 1;      // 1 or 5
    int Month = 1;
    std::size_t Index = 0;   // record number in the file
    int Row = 0, Column = 0; // grid row from 90 S, column from 180 W
    std::string Problem;     // which value and why, e.g. "the wind frequency from NE is 300.00 %, beyond 0 to 100 %"
    // One line naming the file and the cell: 'Pilot chart data file "<path>" is damaged
    // at the cell 12-13 N 41-40 W (record 37219): <problem>; the cell is read as no data.'
    std::string Message() const;
};

// What is wrong with a cell's values, "" when every value lies in its range
// (the no-data markers count as in range). For a 5-degree cell, whose current
// block is not meaningful, the currents are not checked.
std::string PilotChartCellProblem(const PilotChartCell& cell, int resolution = 1);

// The process-wide receiver of damaged-cell warnings (none by default: the core
// prints nothing). Called at most once per cell of each file read, from the thread
// that read it; calls are serialised, so the handler need not be thread-safe.
using PilotChartWarningHandler = std::function<void(const PilotChartCellWarning&)>;
void SetPilotChartWarningHandler(PilotChartWarningHandler handler);

// Record index of a position. Longitudes are brought into -180..180 first (any
// multiple of 360); latitude 90 and longitude 180 are clamped into the last row
// and column. Throws std::invalid_argument for a latitude beyond +-90 or a value
// that is not finite.
std::size_t PilotChartIndex1(double lon, double lat);
std::size_t PilotChartIndex5(double lon, double lat);

// Widens a 50-byte 5-degree record into the cell layout. The 5-degree grid has no
// currents: the whole current speed block becomes -9999, frequencies and calms 0.
void WidenFiveDegreeRecord(const unsigned char* record50, PilotChartCell& cell);

// True when the rose is absent (N, NE and E speed words all -9999).
bool WindRoseAbsent(const PilotChartCell& cell);
bool CurrentRoseAbsent(const PilotChartCell& cell);
// True for a cell without wind data (land): MeanWindSpeed 32767.
inline bool CellHasNoData(const PilotChartCell& cell) { return cell.MeanWindSpeed == kPilotChartNoData; }

// Representative direction in degrees (0, 45, ... 315): mode 1 "Average All",
// mode 0 "Highest Occurence" (a shared maximum falls back to Average All).
// 0 when the rose is absent.
int WindDirection(const PilotChartCell& cell, int mode);
int CurrentDirection(const PilotChartCell& cell, int mode);

// Mean speed in knots for a direction given in degrees (0/360, 45, ..., -45 ...;
// other values go to the nearest multiple of 45). A direction without
// observations (speed 0) is estimated from the others weighted 1/2, 1/4, 1/6, 1/8.
// 0 when the rose is absent.
double WindSpeedForDirection(const PilotChartCell& cell, int direction);
double CurrentSpeedForDirection(const PilotChartCell& cell, int direction);

// Texts of a cell's scalar values for the read-out panel, in the user's units.
struct CellValueTexts {
    std::string MeanWindSpeed;
    std::string Gales;
    std::string HeavyIcing;
    std::string LightIcing;
    std::string WaveHeight;
    std::string SeaTemperature;
    std::string AirTemperature;
    std::string DewPoint;
    std::string Pressure;
};

// For a cell without data every text is "No Data" and the N and NE speed words
// of both roses are set to -9999, so that rose drawings show no data as well.
// A single scalar of 32767 (or a 255 percentage) also reads "No Data".
CellValueTexts FormatCellValues(PilotChartCell& cell, const UnitSettings& units);

// Reads cells from the files of one folder. Each file is read into memory whole on
// first use (its values checked once), one per month and resolution, so lookups
// neither allocate nor touch the file system, and a file replaced or cut short
// while the program runs changes nothing for a reader that already holds it.
// Readers of the same unchanged file (same identity, size and time) share one copy.
// Not thread-safe: use one reader per thread.
class PilotChartReader {
public:
    explicit PilotChartReader(std::string folder);
    ~PilotChartReader();
    PilotChartReader(const PilotChartReader&) = delete;
    PilotChartReader& operator=(const PilotChartReader&) = delete;

    // Reads the record for the position into Cell() and returns it. A month
    // below 1 reads nothing (the cell keeps its contents). A record whose values
    // are out of range reads as a cell without data (see PilotChartCellWarning). Throws
    // PilotChartError for a missing or damaged file and std::invalid_argument
    // for a resolution other than 1 or 5, a month above 12 or a bad position.
    const PilotChartCell& Read(int resolution, int month, double lon, double lat);

    // The current cell: the result of the last Read.
    PilotChartCell& Cell() { return cell_; }
    const PilotChartCell& Cell() const { return cell_; }

    // Month and resolution of the last file read (0 before any read).
    int Month() const { return month_; }
    int Resolution() const { return resolution_; }

    const std::string& Folder() const { return folder_; }
    // The path of the file for a resolution and month ("<folder>/01MM.pch").
    std::string FilePath(int resolution, int month) const;
    // How many times a file has been opened (the cache keeps each one open).
    int OpenCount() const { return openCount_; }

private:
    struct ChartFile;
    const ChartFile& File(int resolution, int month);
    static void ReportBadCell(const ChartFile& file, std::size_t index);

    std::string folder_;
    PilotChartCell cell_{};
    int month_ = 0;
    int resolution_ = 0;
    int openCount_ = 0;
    std::array<std::shared_ptr<const ChartFile>, 24> files_;
    const ChartFile* last_ = nullptr;         // file of month_/resolution_
    const unsigned char* lastBytes_ = nullptr; // its records
};

// Where a cell's scalar values come from. Beside each chart file "01MM.pch" lies
// "01MM.origin": four bytes per record, in record order, for the pressure, sea
// temperature, air temperature and dew point (0 no value, 1 measured, 2 taken from
// a climate atlas, 3 interpolated over the sea from the cells around). A 5-degree
// value is a mean of 1-degree values; its origin is the least direct among them.
enum class ValueOrigin : std::uint8_t { None = 0, Measured = 1, Atlas = 2, Interpolated = 3 };
struct CellValueOrigins {
    ValueOrigin Pressure = ValueOrigin::None;
    ValueOrigin SeaTemperature = ValueOrigin::None;
    ValueOrigin AirTemperature = ValueOrigin::None;
    ValueOrigin DewPoint = ValueOrigin::None;
};
// "none", "measured", "atlas", "interpolated".
const char* ValueOriginName(ValueOrigin origin);
// Reads the origins of record `index` of the chart file `chartPath`. Returns false
// (and leaves `out` as it was) when the origin file is missing, not a regular file,
// of the wrong size, or holds a code it does not know.
bool ReadCellValueOrigins(const std::string& chartPath, int resolution, std::size_t index, CellValueOrigins& out);

// Process-wide reader and current cell for the user-interface callers (map
// overlays, read-outs). The folder must be set once at start-up.
void SetPilotChartFolder(const std::string& folder);
PilotChartReader& GlobalPilotChartReader();  // throws PilotChartError (NoFolder) before the folder is set
void ReadPilotChartCell(int resolution, int month, double lon, double lat);
PilotChartCell& CurrentPilotChartCell();
int WindDirection(int mode);
int CurrentDirection(int mode);
double WindSpeedForDirection(int direction);
double CurrentSpeedForDirection(int direction);
CellValueTexts FormatCellValues(const UnitSettings& units);

}  // namespace tsr2
