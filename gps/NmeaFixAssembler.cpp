// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/NmeaFixAssembler.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace tsr2 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kMsPerDay = 24LL * 3600 * 1000;

// Field `index` (0 = the sentence name) of a sentence without its "*hh".
std::string_view Field(std::string_view fields, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = fields.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    const std::size_t end = fields.find(',', start);
    return fields.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// A plain decimal number: an optional minus, digits, an optional point and digits.
// Exponents, "inf", "nan", signs elsewhere and endless digit strings are not numbers
// a receiver writes.
bool ParseDecimal(std::string_view s, double& out)
{
    if (s.empty() || s.size() > 24) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    int digits = 0, points = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] >= '0' && s[k] <= '9') ++digits;
        else if (s[k] == '.' && ++points == 1) continue;
        else return false;
    }
    if (digits == 0) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

int TwoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// "hhmmss" or "hhmmss.sss" to milliseconds of the day (a leap second 60 allowed).
bool ParseTime(std::string_view s, std::int64_t& ms)
{
    if (s.size() < 6 || !AllDigits(s.substr(0, 6))) return false;
    const int h = TwoDigits(s, 0), m = TwoDigits(s, 2), sec = TwoDigits(s, 4);
    if (h > 23 || m > 59 || sec > 60) return false;
    int frac = 0;
    if (s.size() > 6) {
        if (s[6] != '.' || (s.size() > 7 && !AllDigits(s.substr(7)))) return false;
        // Milliseconds; further digits are below what any receiver resolves.
        int scale = 100;
        for (std::size_t k = 7; k < s.size() && k < 10; ++k, scale /= 10) frac += (s[k] - '0') * scale;
    }
    ms = ((h * 60LL + m) * 60 + sec) * 1000 + frac;
    return true;
}

bool ValidDate(int y, int m, int d)
{
    using namespace std::chrono;
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

// "ddmmyy" with the year read in the GPS era 1980..2079.
bool ParseDate(std::string_view s, int& y, int& m, int& d)
{
    if (s.size() != 6 || !AllDigits(s)) return false;
    d = TwoDigits(s, 0);
    m = TwoDigits(s, 2);
    const int yy = TwoDigits(s, 4);
    y = yy >= 80 ? 1900 + yy : 2000 + yy;
    return ValidDate(y, m, d);
}

// "ddmm.mmmm" (latitude) or "dddmm.mmmm" (longitude) with its hemisphere letter.
bool ParseAngle(std::string_view value, std::string_view hemisphere, double maxDegrees, char positive, char negative,
                double& out)
{
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) return false;
    const std::size_t point = value.find('.');
    const std::string_view whole = value.substr(0, point);
    if (whole.size() < 2 || whole.size() > 5 || !AllDigits(whole)) return false;
    if (point != std::string_view::npos && value.size() > point + 1 && !AllDigits(value.substr(point + 1))) return false;
    int degrees = 0;
    for (char c : whole.substr(0, whole.size() - 2)) degrees = degrees * 10 + (c - '0');
    double minutes = 0;
    if (!ParseDecimal(value.substr(whole.size() - 2), minutes) || minutes >= 60.0) return false;
    const double v = degrees + minutes / 60.0;
    if (v > maxDegrees) return false;
    out = hemisphere[0] == positive ? v : -v;
    return true;
}

// Speed in knots within range, else NaN (an empty or damaged field).
double Speed(std::string_view field)
{
    double v = 0;
    if (!ParseDecimal(field, v) || v < 0 || v > NmeaFixAssembler::kMaxSpeedKnots) return kNaN;
    return v;
}

// Course in degrees true within [0, 360], 360 read as 0; else NaN.
double Course(std::string_view field)
{
    double v = 0;
    if (!ParseDecimal(field, v) || v < 0 || v > 360.0) return kNaN;
    return v == 360.0 ? 0.0 : v;
}

// The mode indicator of NMEA 2.3 and later, when present: only autonomous, differential,
// precise and RTK fixes are positions; N (none), E (dead reckoning), M (entered by hand)
// and S (simulated) are not.
bool ModeIsFix(std::string_view mode)
{
    if (mode.empty()) return true;  // older receivers have no mode field
    switch (mode[0]) {
    case 'A': case 'D': case 'P': case 'R': case 'F': return true;
    default: return false;
    }
}

}  // namespace

void NmeaFixAssembler::Reset()
{
    current_ = Cycle{};
    open_ = false;
    previousKinds_ = 0;
    lastDated_ = false;
}

void NmeaFixAssembler::Sentence(std::string_view s)
{
    // "$GPRMC,...*hh": two letters of talker, three of sentence; proprietary "$P..." ignored.
    if (s.size() < 7 || s[0] != '$' || s[1] == 'P') return;
    const std::string_view fields = s.substr(0, s.find('*'));
    if (fields.size() < 6 || (fields.size() > 6 && fields[6] != ',')) return;
    const std::string_view type = fields.substr(3, 3);
    if (type == "RMC") Rmc(fields);
    else if (type == "GGA") Gga(fields);
    else if (type == "GLL") Gll(fields);
    else if (type == "VTG") Vtg(fields);
    else if (type == "ZDA") Zda(fields);
}

bool NmeaFixAssembler::Join(std::int64_t msOfDay, unsigned kind)
{
    if (!open_ || current_.msOfDay != msOfDay) {
        if (open_) {
            if (!current_.done) Finish();
            previousKinds_ = current_.kinds;
        }
        current_ = Cycle{};
        current_.msOfDay = msOfDay;
        open_ = true;
    }
    current_.kinds |= kind;
    return !current_.done;  // a moment already reported takes no more data
}

void NmeaFixAssembler::SetPosition(double lat, double lon, int rank)
{
    if (rank <= current_.positionRank) return;
    current_.hasPosition = true;
    current_.positionRank = rank;
    current_.lat = lat;
    current_.lon = lon;
}

void NmeaFixAssembler::AfterSentence()
{
    if (open_ && !current_.done && previousKinds_ != 0 && (current_.kinds & previousKinds_) == previousKinds_) Finish();
}

void NmeaFixAssembler::Rmc(std::string_view f)
{
    // RMC,time,status,lat,N/S,lon,E/W,speed kn,course,ddmmyy,variation,E/W[,mode[,nav status]]
    std::int64_t ms = 0;
    if (!ParseTime(Field(f, 1), ms)) return;
    if (Join(ms, kRmc)) {
        double lat = 0, lon = 0;
        const bool valid = Field(f, 2) == "A" && ModeIsFix(Field(f, 12)) &&
                           ParseAngle(Field(f, 3), Field(f, 4), 90, 'N', 'S', lat) &&
                           ParseAngle(Field(f, 5), Field(f, 6), 180, 'E', 'W', lon);
        if (!valid) {
            current_.positionVoid = true;
        } else {
            SetPosition(lat, lon, 2);
            current_.rmcValid = true;
            current_.rmcSpeed = Speed(Field(f, 7));
            current_.rmcCourse = Course(Field(f, 8));
            int y = 0, m = 0, d = 0;
            if (ParseDate(Field(f, 9), y, m, d)) Date(y, m, d);
        }
    } else if (Field(f, 2) == "A" && ModeIsFix(Field(f, 12))) {
        int y = 0, m = 0, d = 0;
        if (ParseDate(Field(f, 9), y, m, d)) Date(y, m, d);
    }
    AfterSentence();
}

void NmeaFixAssembler::Gga(std::string_view f)
{
    // GGA,time,lat,N/S,lon,E/W,quality,satellites,hdop,altitude,M,geoid,M,age,station
    std::int64_t ms = 0;
    if (!ParseTime(Field(f, 1), ms)) return;
    if (Join(ms, kGga)) {
        // Quality 1 GPS, 2 differential, 3 PPS, 4 RTK, 5 float RTK; 0 is no fix, and 6
        // (dead reckoning), 7 (entered by hand) and 8 (simulated) are not measured.
        const std::string_view q = Field(f, 6);
        double lat = 0, lon = 0;
        const bool valid = q.size() == 1 && q[0] >= '1' && q[0] <= '5' &&
                           ParseAngle(Field(f, 2), Field(f, 3), 90, 'N', 'S', lat) &&
                           ParseAngle(Field(f, 4), Field(f, 5), 180, 'E', 'W', lon);
        if (!valid) current_.positionVoid = true;
        else SetPosition(lat, lon, 3);
    }
    AfterSentence();
}

void NmeaFixAssembler::Gll(std::string_view f)
{
    // GLL,lat,N/S,lon,E/W,time,status[,mode]; the oldest form without time and status
    // cannot be placed in a cycle and is left out.
    std::int64_t ms = 0;
    if (!ParseTime(Field(f, 5), ms)) return;
    if (Join(ms, kGll)) {
        double lat = 0, lon = 0;
        const bool valid = Field(f, 6) == "A" && ModeIsFix(Field(f, 7)) &&
                           ParseAngle(Field(f, 1), Field(f, 2), 90, 'N', 'S', lat) &&
                           ParseAngle(Field(f, 3), Field(f, 4), 180, 'E', 'W', lon);
        if (!valid) current_.positionVoid = true;
        else SetPosition(lat, lon, 1);
    }
    AfterSentence();
}

void NmeaFixAssembler::Vtg(std::string_view f)
{
    // VTG,course T,T,course M,M,speed kn,N,speed km/h,K[,mode], or the old
    // VTG,course T,course M,speed kn,speed km/h. No time stamp: it joins the cycle under way.
    if (!open_) return;
    current_.kinds |= kVtg;
    if (!current_.done) {
        // The old form has four fields; the labelled one eight or nine.
        const bool labelled = std::count(f.begin(), f.end(), ',') >= 8;
        if (!labelled || ModeIsFix(Field(f, 9))) {
            double knots = Speed(Field(f, labelled ? 5 : 3));
            double kmh = 0;
            if (std::isnan(knots) && Field(f, labelled ? 5 : 3).empty() && ParseDecimal(Field(f, labelled ? 7 : 4), kmh) &&
                kmh >= 0 && kmh / 1.852 <= kMaxSpeedKnots)
                knots = kmh / 1.852;  // only the km/h field given
            current_.vtgValid = true;
            current_.vtgSpeed = knots;
            current_.vtgCourse = Course(Field(f, 1));
        }
    }
    AfterSentence();
}

void NmeaFixAssembler::Zda(std::string_view f)
{
    // ZDA,time,dd,mm,yyyy,zone hours,zone minutes
    std::int64_t ms = 0;
    if (!ParseTime(Field(f, 1), ms)) return;
    Join(ms, kZda);
    const std::string_view d = Field(f, 2), m = Field(f, 3), y = Field(f, 4);
    if (d.size() == 2 && m.size() == 2 && y.size() == 4 && AllDigits(d) && AllDigits(m) && AllDigits(y)) {
        const int year = std::stoi(std::string(y)), month = TwoDigits(m, 0), day = TwoDigits(d, 0);
        if (year >= 1980 && ValidDate(year, month, day)) Date(year, month, day);
    }
    AfterSentence();
}

void NmeaFixAssembler::Date(int y, int m, int d)
{
    if (!current_.done) {
        if (current_.hasDate) return;
        current_.hasDate = true;
        current_.year = y;
        current_.month = m;
        current_.day = d;
        return;
    }
    // The cycle was reported before its date came: the next cycles carry it on (a void
    // cycle's date may be a receiver's clock before it has GPS time, and is not used).
    if (!current_.reported) return;
    lastDated_ = true;
    lastYear_ = y;
    lastMonth_ = m;
    lastDay_ = d;
    lastMsOfDay_ = current_.msOfDay;
}

void NmeaFixAssembler::Flush()
{
    if (open_ && !current_.done) Finish();
}

void NmeaFixAssembler::Finish()
{
    Cycle& c = current_;
    c.done = true;
    if (c.positionVoid || !c.hasPosition) return;
    NmeaFix fix;
    fix.msOfDay = c.msOfDay;
    fix.lat = c.lat;
    fix.lon = c.lon;
    fix.speedKnots = c.rmcValid && !std::isnan(c.rmcSpeed) ? c.rmcSpeed : c.vtgValid ? c.vtgSpeed : kNaN;
    fix.course = c.rmcValid && !std::isnan(c.rmcCourse) ? c.rmcCourse : c.vtgValid ? c.vtgCourse : kNaN;
    if (c.hasDate) {
        fix.hasDate = true;
        fix.year = c.year;
        fix.month = c.month;
        fix.day = c.day;
    } else if (lastDated_) {
        // The last dated cycle's date, a day on when the clock passed midnight since.
        using namespace std::chrono;
        sys_days date = year_month_day{year{lastYear_}, month{static_cast<unsigned>(lastMonth_)},
                                       day{static_cast<unsigned>(lastDay_)}};
        if (c.msOfDay < lastMsOfDay_ - kMsPerDay / 2) date += days{1};
        const year_month_day ymd{date};
        fix.hasDate = true;
        fix.year = static_cast<int>(ymd.year());
        fix.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
        fix.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    }
    if (fix.hasDate) {
        lastDated_ = true;
        lastYear_ = fix.year;
        lastMonth_ = fix.month;
        lastDay_ = fix.day;
        lastMsOfDay_ = fix.msOfDay;
    }
    c.reported = true;
    sink_(fix);
}

}  // namespace tsr2
