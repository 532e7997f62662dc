// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/PassageWorkbook.h"

#include "climate/PointOfSail.h"
#include "navigation/Units.h"
#include "fileio/FileIO.h"
#include "reports/LegFigures.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>
#include <vector>

namespace tsr2 {

namespace {

// Column titles of the Vessel sheet's four bins when the vessel is not a sail vessel, in the order
// of CurrentAngleBin.
const char* const kCurrentBins[4] = {"Apparent current 0\u00B0 to 45\u00B0", "Apparent current 45\u00B0 to 90\u00B0",
                                     "Apparent current 90\u00B0 to 135\u00B0", "Apparent current 135\u00B0 to 180\u00B0"};

// Characters as shown (UTF-8 continuation bytes do not count).
std::size_t Shown(const std::string& s)
{
    // Counts the bytes that are not of the form 10xxxxxx, so "30°" (four bytes) counts as three.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// One sheet being filled, remembering each column's widest text for the fitting.
class Sheet {
public:
    Sheet(lxw_workbook* wb, lxw_worksheet* ws) : wb_(wb), ws_(ws) {}

    // Each call adds a new format to the workbook; a date format takes the built-in index and
    // ignores numberFormat.
    lxw_format* Format(const char* numberFormat, bool bold = false, bool centred = false, bool date = false)
    {
        lxw_format* f = workbook_add_format(wb_);
        if (date) format_set_num_format_index(f, 14);  // the reader's short date
        else if (numberFormat) format_set_num_format(f, numberFormat);
        if (bold) format_set_bold(f);
        if (centred) format_set_align(f, LXW_ALIGN_CENTER);
        return f;
    }
    // Rows and columns from 1.
    void Text(int row, int col, const std::string& text, lxw_format* f = nullptr)
    {
        worksheet_write_string(ws_, Row(row), Col(col), text.c_str(), f);
        // Bold text is counted one character wider, as bold glyphs run wider.
        Widen(col, Shown(text) + (f && f == bold_ ? 1 : 0));
    }
    void Number(int row, int col, double value, lxw_format* f, int decimals)
    {
        // A non-finite value is stored as 0, while the width is still measured from the value
        // printed with the given decimals.
        worksheet_write_number(ws_, Row(row), Col(col), std::isfinite(value) ? value : 0, f);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        Widen(col, Shown(buf));
    }
    void Date(int row, int col, double serial, lxw_format* f)
    {
        worksheet_write_number(ws_, Row(row), Col(col), serial, f);
        // Dates are given a fixed width of ten characters whatever the format shows.
        Widen(col, 10);
    }
    // Fits every column to its widest cell.
    void FitColumns()
    {
        // A column widened to 20 characters is set to 20 × 1.1 + 2 = 24; narrow columns get at
        // least 8.43, and columns never written keep the default width.
        for (std::size_t c = 0; c < widths_.size(); ++c)
            if (widths_[c] > 0)
                worksheet_set_column(ws_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     std::max(8.43, static_cast<double>(widths_[c]) * 1.1 + 2), nullptr);
    }
    // Set by the caller to the bold format, so Text can tell bold cells for the width.
    lxw_format* bold_ = nullptr;

private:
    // The library counts rows and columns from 0; Sheet's callers count from 1.
    static lxw_row_t Row(int r) { return static_cast<lxw_row_t>(r - 1); }
    static lxw_col_t Col(int c) { return static_cast<lxw_col_t>(c - 1); }
    void Widen(int col, std::size_t n)
    {
        const auto c = static_cast<std::size_t>(col - 1);
        if (widths_.size() <= c) widths_.resize(c + 1, 0);
        widths_[c] = std::max(widths_[c], n);
    }
    lxw_workbook* wb_;
    lxw_worksheet* ws_;
    std::vector<std::size_t> widths_;
};

// Writes the three sheets of one workbook; it keeps references to the inputs and settings, which
// must outlive it.
class WorkbookWriter {
public:
    WorkbookWriter(const ReportInputs& in, lxw_workbook* wb) : in_(in), wb_(wb), u_(in.Settings.Units) {}

    // The sheets appear in the order they are added: Summary, Weather, Vessel.
    void Write()
    {
        Summary();
        Legs(false);
        Legs(true);
    }

private:
    const ReportInputs& in_;
    lxw_workbook* wb_;
    const UnitSettings& u_;

    const PassageData& P() const { return *in_.Passage; }
    // Distances stay in nautical miles unless DistanceUnits is 1, which converts them to
    // kilometres.
    double Dist(double nm) const { return u_.DistanceUnits == 1 ? NauticalMilesToKilometres(static_cast<float>(nm)) : nm; }
    double Spd(double kn) const { return SpeedToDisplay(static_cast<float>(kn), u_); }
    const char* SpeedUnit() const { return u_.SpeedUnits == 1 ? "M/S" : u_.SpeedUnits == 2 ? "KM/H" : "Knots"; }
    // Current figures are printed only when currents are on and DataResolution is 1; otherwise the
    // Weather sheet shows "N/A".
    bool CurrentData() const { return in_.Settings.UseCurrents && in_.Settings.DataResolution == 1; }

    void Summary()
    {
        Sheet s(wb_, workbook_add_worksheet(wb_, "Summary"));
        lxw_format* bold = s.Format(nullptr, true);
        s.bold_ = bold;
        lxw_format* date = s.Format(nullptr, false, false, true);
        const ReportSettings& st = in_.Settings;
        const char* labels[] = {"Passage File Name:", "Passage Creation Date:", "Vessel Profile:", "Minimum Speed Set:",
                                "Fuel Consumption Set:", "Currents:", "Current Values Used:", "Wind Values Used:"};
        // The eight labels fill column 1, rows 1 to 8, and the values go into column 2 of the same
        // rows in the same order.
        for (int r = 0; r < 8; ++r) s.Text(r + 1, 1, labels[r], bold);
        s.Text(1, 2, P().FileName);
        s.Date(2, 2, P().Created, date);
        s.Text(3, 2, P().Profile.FileName);
        char buf[64];
        const float minimum = P().Profile.MinimumSpeed;
        // The minimum speed is stored in knots and written as text in the chosen speed unit, with
        // its unit in the same cell.
        if (u_.SpeedUnits == 1) std::snprintf(buf, sizeof buf, "%.2f m/s", KnotsToMetresPerSecond(minimum));
        else if (u_.SpeedUnits == 2) std::snprintf(buf, sizeof buf, "%.2f km/h", KnotsToKilometresPerHour(minimum));
        else std::snprintf(buf, sizeof buf, "%.2f Knots", minimum);
        s.Text(4, 2, buf);
        std::snprintf(buf, sizeof buf, "%.2f Units/Hour", P().Profile.FuelRate);
        s.Text(5, 2, buf);
        s.Text(6, 2, st.UseCurrents ? "ON" : "OFF");
        // A false flag prints "Highest Occurence", a true one "Average All".
        s.Text(7, 2, st.AvgCurrFlag ? "Average All" : "Highest Occurence");
        s.Text(8, 2, st.AvgWindFlag ? "Average All" : "Highest Occurence");
        s.FitColumns();
    }

    void Legs(bool vessel)
    {
        Sheet s(wb_, workbook_add_worksheet(wb_, vessel ? "Vessel" : "Weather"));
        lxw_format* bold = s.Format(nullptr, true);
        s.bold_ = bold;
        lxw_format* titleCentred = s.Format(nullptr, true, true);
        // Number formats: the Vessel sheet's have one more leading digit place.
        const std::string lead = vessel ? "#" : "";
        lxw_format* legFormat = s.Format("##0");
        lxw_format* position = s.Format((lead + "##0.000").c_str());
        lxw_format* distance = s.Format((lead + "###0.0").c_str());
        lxw_format* elapsed = s.Format((lead + "###0.00000").c_str());
        lxw_format* value = s.Format((lead + "###0.00").c_str());
        lxw_format* setFormat = s.Format("###0");
        lxw_format* percent = s.Format("####0.0");
        lxw_format* binSpeed = s.Format("####0.00");
        lxw_format* date = s.Format(nullptr, false, false, true);

        // Header rows: titles in row 1, units in row 2.
        int column = 0;
        // Each call takes the next column, so the order of the head calls fixes the column numbers
        // that the data rows below write to directly (1 to 24); a header without a unit is bold,
        // one with a unit is centred.
        auto head = [&](const std::string& title, const std::string& unit) {
            ++column;
            s.Text(1, column, title, unit.empty() ? bold : titleCentred);
            s.Text(2, column, unit, titleCentred);
        };
        const std::string distanceUnit = u_.DistanceUnits == 1 ? "km" : "NM";
        head("Leg", "");
        head("Weather Data Used", "");
        head("Start Lat", "");
        head("Start Lon", "");
        head("GC Dist", distanceUnit);
        head("GC Angle", "Degrees");
        head("RL Dist", distanceUnit);
        head("RL Angle", "Degrees");
        head("Dist due to Beating", distanceUnit);
        head("Elapsed Time", "Days");
        head("Fuel", "Units");
        // The boat speeds are shown in the speed unit, so their unit row says which.
        const std::string boatSpeedUnit = u_.SpeedUnits == 0 ? "knots" : SpeedUnit();
        head("Avg Boat Speed", boatSpeedUnit);
        head("Avg Speed Made Good", boatSpeedUnit);
        const bool sail = P().Profile.VesselType == VT_Sail;
        // The bin columns appear only on the Vessel sheet, and there only for a sail vessel (wind
        // bins) or when current data is in use (current bins).
        const bool bins = vessel && (sail || CurrentData());
        if (!vessel) {
            head("Wave Height", u_.WaveHeightUnits == 1 ? "Meters" : "Feet");
            head("Sea Temp", TemperatureUnitText(u_));
            head("Current Drift", SpeedUnit());
            head("Current Set", "Deg from True North");
            head("Avg Pressure", u_.PressureUnits == 1 ? "hPa" : "mb");
            head("Avg Temp", TemperatureUnitText(u_));
            head("Avg Wind Speed", SpeedUnit());
            head("Avg Wind Dir From True North", "Degrees");
            head("Chance of Calms", "Percent");
            head("Chance of Gales", "Percent");
            // Only when the simulation read the cyclone climatology.
            if (in_.Cyclones) head("Chance of a Tropical Cyclone", "Percent");
        } else if (bins) {
            for (int b = 0; b < 4; ++b) {
                // Each bin takes two columns, its time share and its mean speed; sail vessels are
                // titled by point of sail, other vessels by current angle range.
                const char* name = sail ? PointOfSailTitle(static_cast<PointOfSail>(b)) : kCurrentBins[b];
                head(name, "Percentage");
                head(name, std::string(sail ? "Wind Speed (" : "Current Speed (") + SpeedUnit() + ")");
            }
        }

        const auto pts = in_.Points;
        // Legs are cut at every passage point, so noon positions end legs as well as waypoints.
        const auto legs = CutLegs(pts, P().Profile.FuelRate);
        bool datesShown = false;
        int row = 3;
        for (const LegFigures& g : legs) {
            const SimulationPoint& first = pts[g.First];
            const SimulationPoint& end = pts[g.End];
            s.Number(row, 1, g.Number, legFormat, 0);
            // Until the departure point is met, column 2 shows the month name; from the first leg
            // that starts at departure on, every row shows the start date instead.
            if (first.DateType == DT_Departure || datesShown) {
                datesShown = true;
                // The date serial is floored to the whole day, dropping the time of day.
                s.Date(row, 2, std::floor(first.Left), date);
            } else {
                s.Text(row, 2, MonthName(in_.Settings.Month));
            }
            s.Number(row, 3, static_cast<double>(first.Lat), position, 3);
            s.Number(row, 4, NormalLongitude(static_cast<double>(first.Lon)), position, 3);
            s.Number(row, 5, Dist(g.GreatCircleDistance), distance, 1);
            // Courses share the one-decimal distance format.
            s.Number(row, 6, g.GreatCircleCourse, distance, 1);
            s.Number(row, 7, Dist(g.RhumbDistance), distance, 1);
            s.Number(row, 8, g.RhumbCourse, distance, 1);
            s.Number(row, 9, Dist(g.DistanceTravelled), distance, 1);
            s.Number(row, 10, g.ElapsedTime, elapsed, 5);
            s.Number(row, 11, g.Fuel, value, 2);
            s.Number(row, 12, Spd(g.AverageBoatSpeed), value, 2);
            s.Number(row, 13, Spd(g.SpeedMadeGood), value, 2);
            if (!vessel) {
                s.Number(row, 14, LengthToDisplay(static_cast<float>(g.WaveHeight), u_), value, 2);
                s.Number(row, 15, TemperatureToDisplay(static_cast<float>(g.SeaTemperature), u_), value, 2);
                // With no current data in use both columns read "N/A"; with data but no current on
                // this leg they read 0.
                if (!CurrentData()) {
                    s.Text(row, 16, "N/A");
                    s.Text(row, 17, "N/A");
                } else if (!g.HasCurrent) {
                    s.Number(row, 16, 0, nullptr, 0);
                    s.Number(row, 17, 0, setFormat, 0);
                } else {
                    s.Number(row, 16, Spd(g.CurrentDrift), value, 2);
                    s.Number(row, 17, g.CurrentSet, setFormat, 0);
                }
                s.Number(row, 18, g.Pressure, value, 2);
                s.Number(row, 19, TemperatureToDisplay(static_cast<float>(g.AirTemperature), u_), value, 2);
                s.Number(row, 20, Spd(g.WindSpeed), value, 2);
                s.Number(row, 21, g.WindDirection, value, 2);
                s.Number(row, 22, g.Calms, value, 2);
                s.Number(row, 23, g.Gales, value, 2);
                // The risk is stored as 0..1 and printed as a percentage; column 24 is written
                // only when its header was added.
                if (in_.Cyclones) s.Number(row, 24, 100.0 * g.CycloneRisk, value, 2);
            } else if (bins) {
                const AngleBins& b = sail ? g.WindBins : g.CurrentBins;
                for (int k = 0; k < 4; ++k) {
                    const AngleBin& bin = b[static_cast<std::size_t>(k)];
                    // Bin k fills columns 14 + 2k (share of time) and 15 + 2k (mean speed); a bin
                    // with no time shows a speed of 0.
                    s.Number(row, 14 + 2 * k, BinPercent(b, k), percent, 1);
                    if (bin.Time > 0) s.Number(row, 15 + 2 * k, Spd(bin.MeanSpeed()), binSpeed, 2);
                    else s.Number(row, 15 + 2 * k, 0, nullptr, 0);
                }
            }
            // The leg's end goes into the next row; the next leg starts there anyway.
            s.Number(row + 1, 3, static_cast<double>(end.Lat), position, 3);
            s.Number(row + 1, 4, NormalLongitude(static_cast<double>(end.Lon)), position, 3);
            // Each leg takes one row; the next leg writes its start, which is this leg's end
            // point, over columns 3 and 4 of the row below, so only the last row is left holding
            // nothing but the final end position.
            ++row;
        }
        s.FitColumns();
    }
};

}  // namespace

bool WritePassageWorkbook(const ReportInputs& in, const std::string& path, std::string& error)
{
    // Every failure message names the target path and adds the reason.
    auto fail = [&](const std::string& why) {
        error = "The workbook could not be saved to \"" + path + "\": " + why;
        return false;
    };
    if (!in.Passage) return fail("there is no passage");
    // The library writes straight to a file of its own: it writes a temporary file
    // beside the target, which then replaces it.
    std::string why;
    // The callback writes the whole workbook to `temp` and reports its reason in `problem`; any
    // failure there ends up in `why`.
    const bool saved = WriteFileAtomicallyWith(
        path,
        [&](const std::string& temp, std::string& problem) {
            lxw_workbook_options options{};
            // With constant memory off the library keeps every cell until close, so cells may be
            // written in any row order and the column widths set last.
            options.constant_memory = LXW_FALSE;
            options.tmpdir = nullptr;
            options.use_zip64 = LXW_FALSE;
            // The library returns null when it cannot create the workbook.
            lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
            if (!wb) {
                problem = "the workbook could not be created";
                return false;
            }
            WorkbookWriter(in, wb).Write();
            // Closing is what writes the file and frees the workbook; its error code is turned
            // into the library's own message.
            const lxw_error result = workbook_close(wb);
            if (result != LXW_NO_ERROR) {
                problem = lxw_strerror(result);
                return false;
            }
            return true;
        },
        why);
    // A failure from the callback or from replacing the target is reported with the same message
    // prefix.
    if (!saved) return fail(why);
    return true;
}

}  // namespace tsr2
