// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Passage simulation: sails a passage's route through the monthly pilot charts,
// segment by segment, and keeps the per-segment results in one point list that the
// instant report, the reports, the map's noon positions and the optimiser read.
#pragma once

#include "climate/PilotChart.h"
#include "passage/PassageRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

class CycloneClimatology;

// Kinds of a simulation point.
constexpr std::uint8_t PK_Passage = 0;      // a point of the passage (waypoint or actual noon position)
constexpr std::uint8_t PK_GreatCircle = 1;  // inserted by great-circle stepping
constexpr std::uint8_t PK_GridLine = 2;     // inserted where a segment crosses a whole-degree line

// Bits of SimulationPoint::NoScalarData.
constexpr std::uint8_t SD_SeaTemperature = 1;
constexpr std::uint8_t SD_AirTemperature = 2;
constexpr std::uint8_t SD_WaveHeight = 4;
constexpr std::uint8_t SD_Pressure = 8;

// One predicted noon position on a segment.
struct NoonPosition {
    float Lat = 0;
    float Lon = 0;          // not brought into -180..180 (dead reckoning may pass the antimeridian)
    double DateTime = 0;    // days since 1899-12-30; always a noon
};

// One point of the simulation and, for every point but the last, the segment from it
// to the next point. The first three members are what the splitting steps of
// navigation/Segmentation.h work on. The record is trivially copyable so that the
// splitting steps insert with a plain move of the tail: the notes are a view into the
// simulator's own copy of the passage's notes, and the noon positions live in one store
// of the simulator (read them with PassageSimulator::NoonPositions(i)).
struct SimulationPoint {
    long double Lat = 0;
    long double Lon = 0;            // points on meridians may lie beyond ±180
    std::uint8_t Kind = PK_Passage;
    std::string_view Notes;         // the waypoint's notes (empty for the optimiser's points)
    long double GCDistance = 0;     // NM to the next point along the great circle
    long double RhumbDistance = 0;  // NM to the next point along the rhumb line
    long double RhumbCourse = 0;    // degrees true to the next point
    float DistanceTravelled = 0;    // NM sailed: rhumb distance plus the extra of beating
    float BeatingExtra = 0;         // NM added for beating
    double SegmentTime = 0;         // days
    SerialDateTime Arrival = 0;          // clock on reaching the next point
    SerialDateTime DepartureDateTime = 0;  // the waypoint's date-time value
    double Delay = 0;               // days (class DT_DelayTime)
    std::int16_t DateType = DT_None;
    SerialDateTime Reached = 0;          // clock on reaching this point, before its delay or wait
    SerialDateTime Left = 0;             // clock when the segment starts, after the delay or wait
    float BoatSpeed = 0;            // knots used for the time (current and minimum speed applied)
    float WindSpeed = 0;            // knots
    float WindDirection = 0;        // degrees the wind comes from (0, 45, ... 315)
    float RelativeWindAngle = 0;    // 0..180
    float SeaTemperature = 0;       // °F
    float AirTemperature = 0;       // °F
    float WaveHeight = 0;           // feet
    float Pressure = 0;             // millibars
    float CurrentDrift = 0;         // knots; 0 when no current applies
    float CurrentSet = 0;           // degrees the current flows toward; 0 when no current applies
    float RelativeCurrentAngle = 0; // 0..180
    float Calms = 0;                // percent
    float Gales = 0;                // percent
    float MotoringTime = 0;         // days of the segment at the minimum speed or under power
    // The cell's chance of a tropical cyclone passage for the segment's month times the
    // share of that month spent on the segment (0 without a cyclone climatology).
    float CycloneExposure = 0;
    // SD_* bits of the scalars above that had no data in either grid (the field then
    // holds 0): means over the route leave such a segment out of that quantity.
    std::uint8_t NoScalarData = 0;
    std::uint32_t NoonFirst = 0;    // this segment's noon positions in the simulator's store
    std::uint32_t NoonCount = 0;
    // Left by grid splitting for the rhumb courses: tan and ln of the latitude's
    // half-angle, valid when StretchedFor is the latitude (see navigation/Segmentation.h).
    long double TanHalf = 1;
    long double Stretched = 0;
    double StretchedFor = std::numeric_limits<double>::quiet_NaN();
};

// The settings a simulation reads. The caller fills them from the settings store;
// `Month` is the pilot chart month selected in the main window (used in month mode).
struct SimulationSettings {
    int GCResolution = 1;       // 0 low, 1 medium, 2 high accuracy
    int DataResolution = 1;     // 1 or 5 degrees
    bool DoNotUse5DegreeData = false;
    bool UseCurrents = true;
    bool AvgWindFlag = true;
    bool AvgCurrFlag = true;
    int Month = 1;              // 1..12
};

// Where the simulation's cells come from. The default goes to the program's pilot
// chart reader; tests and benchmarks may put another source in its place.
class CellSource {
public:
    virtual ~CellSource() = default;
    // The cell of the position (longitude as it comes, possibly beyond ±180) for a
    // month 1..12 at resolution 1 or 5. Throws like the reader on a missing file.
    virtual const PilotChartCell& Read(int resolution, int month, double lon, double lat) = 0;
    // Another source over the same data, for use on another thread (a reader is not
    // safe to share); nullptr when this source cannot make one.
    virtual std::unique_ptr<CellSource> Clone() const { return nullptr; }
};

// A source over a pilot chart reader that the caller owns.
class ReaderCellSource final : public CellSource {
public:
    explicit ReaderCellSource(PilotChartReader& reader) : reader_(reader) {}
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        return reader_.Read(resolution, month, lon, lat);
    }
    std::unique_ptr<CellSource> Clone() const override;

private:
    PilotChartReader& reader_;
};

// A source with its own reader of the pilot chart files of one folder
// ("<program folder>/Pilot Chart Data/").
std::unique_ptr<CellSource> MakePilotChartSource(const std::string& folder);

// Weighted vector mean of directions (degrees) -> mean direction 0..360 and mean weight.
struct DirectionWeight {
    float Direction = 0;
    float Weight = 0;
};
struct VectorMean {
    float Direction = 0;
    float Weight = 0;
};
VectorMean VectorMeanDirection(std::span<const DirectionWeight> pairs);

// Running sums for the same mean when the pairs need not be kept.
struct VectorMeanSum {
    float SumSin = 0, SumCos = 0, SumWeight = 0;
    std::size_t Count = 0;
    void Add(float direction, float weight);
    VectorMean Result() const;
};

// Error texts of the simulation.
constexpr const char* TooFewWaypointsMessage = "Passage must have at least two waypoints in it.";
// "Waypoints 1 and 2 are at the exact same location.  Please either delete or move one of them."
std::string CoincidentWaypointsMessage(int earlier);
// "No valid Pilot Chart data for point <lat>  <lon>\n\rPlease move this portion ..."
std::string NoPilotChartDataMessage(double lat, double lon);

// The simulation state. One object holds one point list; the program keeps one
// (ProgramSimulator()), the optimiser calls its steps directly. All storage is kept
// from run to run, so repeated runs allocate only when a route outgrows the last one.
class PassageSimulator {
public:
    explicit PassageSimulator(CellSource& cells);
    // The points view the simulator's own notes: not copyable.
    PassageSimulator(const PassageSimulator&) = delete;
    PassageSimulator& operator=(const PassageSimulator&) = delete;

    // The whole simulation of a passage; "" on success, else the message to show.
    std::string SimulatePassage(const PassageData& passage, const SimulationSettings& settings);

    // --- The steps, for callers that fill the point list themselves (the optimiser) ---

    // Settings for the steps below (SimulatePassage sets them itself).
    void SetSettings(const SimulationSettings& settings) { settings_ = settings; }
    const SimulationSettings& Settings() const { return settings_; }

    // Replaces the point list by a route of passage points: positions only, every
    // result zero, class 0; the first point then takes `firstDateType`, `firstDateTime`
    // and `firstDelay` (from the leg's first waypoint). Resets the cursor. In date mode
    // (class DT_Departure) the departure and the clock come from `firstDateTime`;
    // otherwise the month becomes the settings' month and the clock is left as it was.
    struct RoutePoint {
        double Lat = 0;
        double Lon = 0;
    };
    void LoadRoute(std::span<const RoutePoint> route, std::int16_t firstDateType = DT_None,
                   SerialDateTime firstDateTime = 0, double firstDelay = 0);

    // Great-circle steps at the settings' GCResolution, then grid-line points.
    void SplitRoute();
    void SplitRoute(int gcResolution);

    // What RunSegments stores. The optimiser, which reads only times and conditions,
    // leaves out the great-circle distance of every segment (GCDistance stays 0).
    enum class SegmentValues { All, WithoutGreatCircleDistance };

    // Sails every segment: "" on success, else the no-data message (the failing segment
    // and those after it are cleared: no time, no results).
    std::string RunSegments(int resolution, const VesselProfile& profile,
                            SegmentValues values = SegmentValues::All);
    std::string RunSegments(int resolution, const PassageData& passage)
    {
        return RunSegments(resolution, passage.Profile);
    }

    // Fills the predicted noon positions from the last actual noon position on.
    void ComputeNoonPositions();

    // --- State ---

    std::vector<SimulationPoint>& Points() { return points_; }
    const std::vector<SimulationPoint>& Points() const { return points_; }
    std::size_t Count() const { return points_.size(); }
    std::size_t& Cursor() { return cursor_; }

    std::span<const NoonPosition> NoonPositions(std::size_t point) const;
    // Every predicted noon position of the list, in order.
    std::span<const NoonPosition> AllNoonPositions() const { return noons_; }

    int Month() const { return month_; }
    void SetMonth(int month) { month_ = month; }
    SerialDateTime Clock() const { return clock_; }
    void SetClock(SerialDateTime clock) { clock_ = clock; }
    // Departure date (date mode): sets year, month, day, the pilot chart month and the clock.
    void SetDeparture(SerialDateTime departure);
    int DepartureYear() const { return year_; }
    int DepartureMonth() const { return departMonth_; }
    int DepartureDay() const { return day_; }
    // Date mode: the first point carries a departure date and time.
    bool DateMode() const { return !points_.empty() && points_.front().DateType == DT_Departure; }

    // The three marks.
    bool SimulationCurrent = false;   // results match the passage; cleared by every change
    bool Simulating = false;          // set while SimulatePassage runs
    bool NoonPositionsFound = false;  // at least one predicted noon position was made
    // The last SimulatePassage ended with an error or was cut off: the points then hold
    // only part of the passage, and no figure or colour may be taken from them.
    bool LastSimulationFailed = false;

    // Called at the end of ComputeNoonPositions (the map redraws its noon layer).
    std::function<void()> OnNoonPositionsComputed;

    CellSource& Cells() { return *cells_; }
    void SetCells(CellSource& cells) { cells_ = &cells; }

    // The tropical cyclone climatology the runs read (not owned; it must outlive the
    // runs). Without one the passage's cyclone risk is not known.
    void SetCycloneClimatology(const CycloneClimatology* climatology) { cyclones_ = climatology; }
    const CycloneClimatology* Cyclones() const { return cyclones_; }
    // The chance 0..1 that a tropical cyclone centre passes within the climatology's
    // radius while the vessel is under way: 1 - the product of (1 - each segment's
    // exposure). NaN when not known: no climatology, or the last run stopped early.
    double CycloneRisk() const { return cycloneRisk_; }

private:
    bool ReadCells(int resolution, double lon, double lat);
    void FillMissingScalars(int resolution, double lon, double lat);

    CellSource* cells_;
    const CycloneClimatology* cyclones_ = nullptr;
    double cycloneRisk_ = std::numeric_limits<double>::quiet_NaN();
    SimulationSettings settings_;
    std::vector<SimulationPoint> points_;
    std::vector<std::string> notes_;
    std::vector<NoonPosition> noons_;
    std::size_t cursor_ = 0;
    int month_ = 1;
    int year_ = 0, departMonth_ = 0, day_ = 0;
    SerialDateTime clock_ = 0;
    // Cells of the segment being sailed (copies: the reader's cell is overwritten by every lookup).
    PilotChartCell wind_{}, scalars_{}, one_{};

    // The direction and speed worked out from a rose, remembered by the rose's contents:
    // the optimiser sails the same cells thousands of times.
    struct RoseMemo {
        std::int16_t speed[8] = {}, freq[8] = {};
        int mode = -1;  // -1: empty
        int direction = 0;
        double speedForDirection = 0;
    };
    static constexpr std::size_t kRoseMemoSize = 256;
    std::unique_ptr<RoseMemo[]> windMemo_, currentMemo_;
    void RoseFor(bool wind, const PilotChartCell& cell, int mode, int& direction, double& speed);
};

// The program's one simulator. It reads through the program's pilot chart reader
// (GlobalPilotChartReader), whose folder the shell sets once with SetPilotChartFolder.
PassageSimulator& ProgramSimulator();

}  // namespace tsr2
