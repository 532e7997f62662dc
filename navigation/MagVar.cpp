// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/MagVar.h"

#include "fileio/SafeFiles.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace tsr2 {

namespace {

// Rounded conversion factors, kept as published with the model's own software so that
// our variations agree with its printed test values to the last digit.
constexpr double kDegToRad = 0.017453293;
// Only the two half-angle results at the end are turned back to degrees with this; the inputs use
// kDegToRad.
constexpr double kRadToDeg = 57.29577951;

// A degree-12 file is under 5 KB; even a degree-133 high-resolution file is under
// 1 MB. Anything larger is not a coefficient file and is not read into memory.
constexpr std::size_t kMaxFileBytes = 4u << 20;

// Strips spaces and tabs from both ends, and a carriage return from the end only, so a header
// saved with CRLF endings still gives clean fields.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits on runs of space, tab or carriage return. A blank line gives an empty vector, which the
// reader skips; "1 0 -29404.5 0.0 6.7 0.0" gives six tokens.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseReal(std::string_view s, double& out)
{
    // from_chars accepts no leading '+', so it is dropped here. The whole token must be used and
    // the value finite, so "12.5x", "inf" and "nan" are rejected.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, long& out)
{
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // A value too large for long makes from_chars report an error, so the line is rejected rather
    // than wrapped.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "99", or the published end form: a run of nines with nothing else on the line.
bool IsEndDegree(std::string_view token)
{
    // A single "9" is a real degree and is kept as data. "99" or any longer run of nines ends the
    // list; a token such as "0999" does not.
    return token.size() >= 2 && token.find_first_not_of('9') == std::string_view::npos;
}

[[noreturn]] void Damaged(const std::string& path, const std::string& what)
{
    // Never returns: callers use it inside a condition and rely on the code after it not running.
    throw MagVarError("The magnetic model file \"" + path + "\" is damaged: " + what + ".");
}

// Days since 1899-12-30 of a proleptic Gregorian date.
long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // Counts the year from March so the leap day falls at its end; January and February belong to
    // the year before.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days, so years before 0 round down, not toward
    // zero.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: March gives 0 and January 306. With unsigned m the -3
    // wraps but the sum comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 =
    // 719468, which cancels, leaving 25569.
    return era * 146097 + static_cast<long>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

void CivilFromDays(long days, long& y, unsigned& m, unsigned& d)
{
    // The inverse of DaysFromCivil: moves the origin back to 0000-03-01 and splits the count into
    // eras and a day of the era.
    const long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days at the 4-, 100- and 400-year points so that dividing by 365 gives
    // the year of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month index back into 1 to 12. The line after adds a year for January
    // and February.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

MagVarCoefficientFile ReadMagVarCoefficientFile(const std::string& path)
{
    std::string text, why;
    if (!ReadWholeFile(path, kMaxFileBytes, text, why)) {
        // The size limit is reported as damage, told apart from other read failures by the start
        // of the reason text.
        if (why.rfind("the file is too large", 0) == 0) Damaged(path, "it is far larger than any coefficient file");
        throw MagVarError("Cannot open the magnetic model file \"" + path + "\": " + why + ".");
    }
    if (text.empty()) Damaged(path, "it is empty");

    MagVarCoefficientFile out;
    std::string_view rest(text);
    int lineNo = 0;
    auto nextLine = [&](std::string_view& line) {
        if (rest.empty()) return false;
        const std::size_t nl = rest.find('\n');
        line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        return true;
    };

    // Header: the epoch in the first 10 characters, the model name in the next 20,
    // the release text after them.
    std::string_view header;
    // Cannot fail here, since the empty text was rejected just above.
    nextLine(header);
    if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // saved by an editor as UTF-8
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    const std::string_view epochField = Trim(header.substr(0, 10));
    if (epochField.empty() || !ParseReal(epochField, out.epoch))
        Damaged(path, "its first line does not start with the model's epoch");
    // The size checks keep substr from throwing out_of_range on a header shorter than its fields.
    if (header.size() > 10) out.modelName = std::string(Trim(header.substr(10, 20)));
    if (header.size() > 30) out.releaseText = std::string(Trim(header.substr(30)));

    std::string_view line;
    bool ended = false;
    while (nextLine(line)) {
        const auto tok = Tokens(line);
        if (tok.empty()) continue;
        // Only the first token is checked, and everything after the end line is ignored.
        if (IsEndDegree(tok[0])) {
            ended = true;
            break;
        }
        long n = 0, m = 0;
        double v[4];
        if (tok.size() != 6 || !ParseInt(tok[0], n) || !ParseInt(tok[1], m) || !ParseReal(tok[2], v[0]) ||
            !ParseReal(tok[3], v[1]) || !ParseReal(tok[4], v[2]) || !ParseReal(tok[5], v[3]))
            Damaged(path, "line " + std::to_string(lineNo) +
                              " does not hold a degree, an order and four coefficients");
        // The tables hold degrees and orders 0 ... 12 only.
        if (n < 0 || n > MagVar::kMaxDegree || m < 0 || m > MagVar::kMaxDegree) continue;
        out.lines.push_back({static_cast<int>(n), static_cast<int>(m), v[0], v[1], v[2], v[3]});
        // Holds one more than the largest degree kept: a file reaching degree 12 gives 13.
        if (out.highestDegree < n + 1) out.highestDegree = static_cast<int>(n) + 1;
    }
    // A file cut short would silently lose its higher degrees.
    if (!ended) Damaged(path, "it ends without its end line (degree 99 or a line of nines)");
    // Below 2 only degree-0 lines were kept. That would leave maxord_ at 0 or less, and every
    // evaluation would then throw.
    if (out.highestDegree < 2) Damaged(path, "it holds no coefficients of degree 1 to 12");
    return out;
}

double MagVarDecimalYear(int year, int month, int day, double dayFraction)
{
    // Days since 1 January divided by the days from 1 January to 31 December (364 or 365). For
    // 2025-07-02 that is 182 / 364, giving 2025.5.
    const double d = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                                       static_cast<unsigned>(day))) + dayFraction;
    const double jan1 = static_cast<double>(DaysFromCivil(year, 1, 1));
    const double dec31 = static_cast<double>(DaysFromCivil(year, 12, 31));
    return year + (d - jan1) / (dec31 - jan1);
}

double MagVarDecimalYear(double dateTime)
{
    // A value that is not a date (NaN, infinite, or beyond any calendar) would overflow
    // the day count; it gives no year rather than an arbitrary one.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 1e8) return std::nan("");
    // Flooring keeps the time of day in [0, 1) for dates before the origin as well as after it.
    const double day = std::floor(dateTime);
    long y;
    unsigned m, d;
    CivilFromDays(static_cast<long>(day), y, m, d);
    return MagVarDecimalYear(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), dateTime - day);
}

MagVar::MagVar(std::string coefficientFile) : coefficientFile_(std::move(coefficientFile))
{
    // The constants never change; having them from the start means an
    // initialisation that only reads the file still scales it correctly.
    SetConstants();
}

void MagVar::SetCoefficientFile(std::string path)
{
    // The parse is kept for the same path. A new path is read at the next initialisation that
    // reads the file.
    if (path != coefficientFile_) parsedValid_ = false;
    coefficientFile_ = std::move(path);
}

void MagVar::SetConstants()
{
    // Squares and fourth powers of the ellipsoid axes, used in the geodetic-to-geocentric step.
    a2_ = a_ * a_;
    b2_ = b_ * b_;
    c2_ = a2_ - b2_;
    a4_ = a2_ * a2_;
    b4_ = b2_ * b2_;
    c4_ = a4_ - b4_;

    S_ = {};
    S_[0][0] = 1;
    for (int n = 1; n <= kMaxDegree; ++n) {
        // Schmidt quasi-normalisation factors by recurrence, with the extra factor 2 at m = 1.
        // S[2][0] = 1.5, S[2][1] = 1.5 * sqrt(4/3) ≈ 1.732, S[2][2] ≈ 0.866.
        S_[n][0] = S_[n - 1][0] * (2.0 * n - 1) / n;
        for (int m = 1; m <= n; ++m) {
            const double j = m == 1 ? 2 : 1;
            S_[n][m] = S_[n][m - 1] * std::sqrt((n - m + 1) * j / (n + m));
        }
    }
    k_ = {};
    for (int n = 2; n <= kMaxDegree; ++n)
        for (int m = 0; m < n; ++m)
            k_[n][m] = (static_cast<double>((n - 1) * (n - 1)) - m * m) / ((2.0 * n - 1) * (2.0 * n - 3));
    k_[1][1] = 0;
    for (int i = 0; i < kSize; ++i) {
        // fn_ holds n + 1 for the radial sum and fm_ holds m for the east sums.
        fn_[i] = i + 1;
        fm_[i] = i;
    }
    // Seeds of the recurrences: P00 = 1, sin(0·λ) = 0, cos(0·λ) = 1, and the pole series starts at
    // 1.
    P_[0][0] = 1;
    dP_[0][0] = 0;
    sp_[0] = 0;
    cp_[0] = 1;
    pp_[0] = 1;
}

void MagVar::ReadFile()
{
    // Parsed once per path: the read-out initialises before every evaluation.
    if (!parsedValid_) {
        // Read into a local first, so a throwing read leaves the previous parse and its flag
        // untouched.
        MagVarCoefficientFile f = ReadMagVarCoefficientFile(coefficientFile_);
        ++fileReads_;
        parsed_ = std::move(f);
        parsedValid_ = true;
    }
    epoch_ = parsed_.epoch;
    modelName_ = parsed_.modelName;
    releaseText_ = parsed_.releaseText;
    // Cleared so terms missing from this file do not keep values from an earlier one.
    g_ = {};
    h_ = {};
    gDot_ = {};
    hDot_ = {};
    for (const auto& c : parsed_.lines) {
        // Depends on S_ already being filled; the constructor's SetConstants ensures this.
        const double s = S_[c.n][c.m];
        g_[c.n][c.m] = c.g * s;
        h_[c.n][c.m] = c.h * s;
        gDot_[c.n][c.m] = c.gDot * s;
        hDot_[c.n][c.m] = c.hDot * s;
    }
    highestDegree_ = parsed_.highestDegree;
}

void MagVar::Calculate(MagVarValues& v)
{
    // Any nonzero time is an evaluation; initialisation never touches the coefficients advanced in
    // time.
    if (v.time != 0) {
        Evaluate(v);
        return;
    }
    if (v.totalIntensity < 0) {
        SetConstants();
        ReadFile();
    } else if (v.longitude == 0) {
        ReadFile();
    }
    maxord_ = highestDegree_ - 1;
    // Resetting the cached geometry (latitude 900, altitude -500, time 0) forces the next
    // evaluation to redo the time step, the geometry and the Legendre tables.
    cached_ = CachedGeometry{};
}

void MagVar::Initialise()
{
    MagVarValues v;
    v.totalIntensity = -1;
    Calculate(v);
}

MagVarValues MagVar::Evaluate(double latitude, double longitude, double altitude, double time)
{
    MagVarValues v;
    v.latitude = latitude;
    v.longitude = longitude;
    v.altitude = altitude;
    v.time = time;
    // A time of 0 makes this an initialisation that reads the file only when the longitude is also
    // 0; its outputs then stay 0.
    Calculate(v);
    return v;
}

void MagVar::Evaluate(MagVarValues& v)
{
    if (maxord_ < 1)
        throw MagVarError("No magnetic model coefficients are loaded from \"" + coefficientFile_ + "\".");

    const double alt = v.altitude;
    const double glat = v.latitude;

    // 1. Coefficients advanced to the time.
    if (v.time != cached_.time) {
        // Linear secular variation: each coefficient moves by its yearly rate times the years
        // since the epoch.
        const double dt = v.time - epoch_;
        for (int n = 1; n <= maxord_; ++n)
            for (int m = 0; m <= n; ++m) {
                gt_[n][m] = g_[n][m] + dt * gDot_[n][m];
                ht_[n][m] = h_[n][m] + dt * hDot_[n][m];
            }
        cached_.time = v.time;
    }

    // 2.
    const double rlat = glat * kDegToRad;
    const double rlon = v.longitude * kDegToRad;
    const double srlat = std::sin(rlat), crlat = std::cos(rlat);
    const double srlon = std::sin(rlon), crlon = std::cos(rlon);
    const double srlat2 = srlat * srlat, crlat2 = crlat * crlat;
    // The longitude is not cached, so its sine and cosine are set on every call.
    sp_[1] = srlon;
    cp_[1] = crlon;

    // 3. Geodetic to geocentric.
    bool recompute = false;
    if (alt != cached_.altitude || glat != cached_.latitude) {
        const double q = std::sqrt(a2_ - c2_ * srlat2);
        const double q1 = alt * q;
        const double q2 = ((q1 + a2_) / (q1 + b2_)) * ((q1 + a2_) / (q1 + b2_));
        // Cosine and sine of the geocentric colatitude, from the geodetic latitude and altitude;
        // st_ is never negative.
        ct_ = srlat / std::sqrt(q2 * crlat2 + srlat2);
        st_ = std::sqrt(1.0 - ct_ * ct_);
        const double r2 = alt * alt + 2.0 * q1 + (a4_ - c4_ * srlat2) / (q * q);
        r_ = std::sqrt(r2);
        const double d = std::sqrt(a2_ * crlat2 + b2_ * srlat2);
        // Cosine and sine of the angle between the geodetic and geocentric verticals, used to
        // rotate the field in step 9.
        ca_ = (alt + d) / r_;
        sa_ = c2_ * crlat * srlat / (r_ * d);
        cached_.altitude = alt;
        cached_.latitude = glat;
        recompute = true;
    }

    // 4.
    for (int m = 2; m <= maxord_; ++m) {
        // Angle-addition recurrence giving sin(mλ) and cos(mλ) from those for m - 1.
        sp_[m] = sp_[1] * cp_[m - 1] + cp_[1] * sp_[m - 1];
        cp_[m] = cp_[1] * cp_[m - 1] - sp_[1] * sp_[m - 1];
    }

    // 5.
    const double aor = re_ / r_;
    // Starts at (re/r)²; the loop multiplies once more before each degree, so degree n uses
    // (re/r)^(n+2), and degree 1 uses the cube.
    double ar = aor * aor;

    // 6. Legendre functions and their derivatives, for this latitude and altitude.
    const double ct = ct_, st = st_;
    // Skipped when latitude and altitude repeat; the tables from the last call still hold for
    // them.
    if (recompute) {
        for (int n = 1; n <= maxord_; ++n)
            for (int m = 0; m <= n; ++m) {
                if (n == m) {
                    P_[n][m] = st * P_[n - 1][m - 1];
                    dP_[n][m] = st * dP_[n - 1][m - 1] + ct * P_[n - 1][m - 1];
                } else if (n == 1 && m == 0) {
                    P_[n][m] = ct * P_[0][0];
                    dP_[n][m] = ct * dP_[0][0] - st * P_[0][0];
                } else {
                    // Terms outside the triangle, such as P[0][1] when n is 2 and m is 1, count as
                    // 0.
                    const double p2 = m > n - 2 ? 0.0 : P_[n - 2][m];
                    const double dp2 = m > n - 2 ? 0.0 : dP_[n - 2][m];
                    P_[n][m] = ct * P_[n - 1][m] - k_[n][m] * p2;
                    dP_[n][m] = ct * dP_[n - 1][m] - st * P_[n - 1][m] - k_[n][m] * dp2;
                }
            }
    }

    // 7. Field components in geocentric coordinates.
    double br = 0, bt = 0, bp = 0, bpp = 0;
    for (int n = 1; n <= maxord_; ++n) {
        ar = ar * aor;
        for (int m = 0; m <= n; ++m) {
            const double par = ar * P_[n][m];
            double temp1, temp2;
            // Order 0 has no h term.
            if (m == 0) {
                temp1 = gt_[n][m] * cp_[m];
                temp2 = gt_[n][m] * sp_[m];
            } else {
                temp1 = gt_[n][m] * cp_[m] + ht_[n][m] * sp_[m];
                temp2 = gt_[n][m] * sp_[m] - ht_[n][m] * cp_[m];
            }
            bt = bt - ar * temp1 * dP_[n][m];
            bp = bp + fm_[m] * temp2 * par;
            br = br + fn_[n] * temp1 * par;
            // At a geographic pole the east component needs its own series.
            if (st == 0.0 && m == 1) {
                if (n == 1)
                    pp_[n] = pp_[n - 1];
                else
                    pp_[n] = ct * pp_[n - 1] - k_[n][m] * pp_[n - 2];
                bpp = bpp + fm_[m] * temp2 * ar * pp_[n];
            }
        }
    }

    // 8.
    if (st == 0.0)
        bp = bpp;
    else
        bp = bp / st;

    // 9. Rotated to the geodetic frame.
    const double bx = -bt * ca_ - br * sa_;
    const double by = bp;
    const double bz = bt * sa_ - br * ca_;
    const double bh = std::sqrt(bx * bx + by * by);
    const double ti = std::sqrt(bh * bh + bz * bz);

    // 10, 11. Half-angle forms; the guard keeps a field pointing almost exactly
    // south from dividing by zero.
    v.totalIntensity = ti;
    // Half-angle form of atan(bz / bh); it stays within ±90° and needs no division by bh, which is
    // 0 at a magnetic pole.
    v.inclination = 2.0 * std::atan(bz / (ti + bh)) * kRadToDeg;
    double t = bx + bh;
    if (t > -0.00001 && t < 0.00001) t = 0.00001;
    // tan(D/2) = by / (bx + bh). When the field points almost due south, t is forced to +1e-5, so
    // the sign of by picks a result near +180 or -180.
    v.declination = 2.0 * std::atan(by / t) * kRadToDeg;

    field_ = Field{bx, by, bz, bh, st, ct, st == 0.0, recompute};
}

MagVar& MagneticModel()
{
    // Created on first call with an empty coefficient-file path until SetCoefficientFile is
    // called.
    static MagVar model;
    return model;
}

}  // namespace tsr2
