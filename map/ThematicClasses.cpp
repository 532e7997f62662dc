// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The thematic parameters, classes and legend texts (no map involved).
#include "map/ThematicMap.h"

#include "navigation/Units.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace tsr2 {

const std::vector<ThematicParameter>& ThematicParameters()
{
    static const std::vector<ThematicParameter> list = {
        {1, "Mwind", "Mean Wind Speed", "Mean Wind Speed", 32767 / 100.0},
        {2, "Gale", "% Occurence of Gales", "Percent Gales", 255},
        {3, "Wave", "Wave Height", "Wave Height", 32767 / 100.0},
        {4, "Seat", "Sea Temperature", "Sea Temperature", 32767 / 100.0},
        {5, "Airt", "Air Temperature", "Air Temperature", 32767 / 100.0},
        {6, "Dewp", "Dew Point", "Dew Point", 32767 / 100.0},
        {7, "Pres", "Atmospheric Pressure", "Pressure", 32767 / 10.0},
        {8, "Hvy", "% Heavy Icing", "Heavy Icing", 255},
        {9, "Lgt", "% Light Icing", "Light Icing", 255},
        // In percent; a cell no storm passed stays unpainted, so the storm belts stand out.
        {kCycloneChanceParameter, "Cycl", "Tropical Cyclone Chance", "Tropical Cyclone Chance", 0},
    };
    return list;
}

const ThematicParameter* FindThematicParameter(int code)
{
    for (const ThematicParameter& p : ThematicParameters())
        if (p.code == code) return &p;
    return nullptr;
}

double ThematicValue(const PilotChartCell& c, int code)
{
    switch (code) {
    case 1: return c.MeanWindSpeed / 100.0;
    case 2: return c.GalePercent;
    case 3: return c.WaveHeight / 100.0;
    case 4: return c.SeaTemperature / 100.0;
    case 5: return c.AirTemperature / 100.0;
    case 6: return c.DewPoint / 100.0;
    case 7: return c.Pressure / 10.0;
    case 8: return c.HeavyIcingPercent;
    case 9: return c.LightIcingPercent;
    default: return 0;
    }
}

// lower_bound finds the first upper limit not below the value, so each limit belongs to its own
// class. With limits 2, 4, …, 20: the value 4 gives class 1, 4.1 gives class 2, and 1 (below every
// limit) gives class 0. A value above the last limit is put in the last class rather than dropped.
// No classes, or the no-data value, gives -1.
int ThematicClasses::classOf(double value, double noData) const
{
    if (value == noData || upperLimits.empty()) return -1;
    const auto it = std::lower_bound(upperLimits.begin(), upperLimits.end(), value);
    return it == upperLimits.end() ? int(upperLimits.size()) - 1 : int(it - upperLimits.begin());
}

ThematicClasses ClassifyEqualIntervals(const std::vector<double>& values, double noData, int classCount)
{
    ThematicClasses c;
    // The range starts inverted (lo +inf, hi -inf). If every value is no-data or not finite, it
    // stays inverted and the test below returns empty classes.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values) {
        if (v == noData || !std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // When lo equals hi, every limit equals lo, and classOf puts every value with data in class 0.
    if (!(lo <= hi) || classCount < 1) return c;
    c.minimum = lo;
    // The last limit is set to hi itself, so rounding cannot leave the largest value above it.
    // Example: lo 2, hi 12, ten classes gives limits 3, 4, …, 11, 12.
    for (int i = 1; i <= classCount; ++i) c.upperLimits.push_back(i == classCount ? hi : lo + (hi - lo) * i / classCount);
    return c;
}

namespace {

struct Oklab {
    double L, a, b;
};

// This is the sRGB decoding curve from an 8-bit channel to linear light; the linear segment
// applies below 0.04045.
double ToLinear(int c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Interpolated Oklab points can fall slightly outside the sRGB gamut, so the linear value is
// clamped before encoding and rounding to 0..255.
int FromLinear(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return int(std::lround(s * 255));
}

// This is the standard linear-sRGB-to-Oklab transform: a matrix to cone-like responses, a cube
// root, then a second matrix to L, a and b.
Oklab ToOklab(const QColor& c)
{
    const double r = ToLinear(c.red()), g = ToLinear(c.green()), b = ToLinear(c.blue());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor FromOklab(const Oklab& c)
{
    const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return QColor(FromLinear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                  FromLinear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                  FromLinear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

// The ends are returned directly, opaque, without a round trip through Oklab, so t = 0 and t = 1
// give exactly the two given colours. Between them each of L, a and b is interpolated linearly.
QColor Mix(const QColor& x, const QColor& y, double t)
{
    if (t <= 0) return QColor(x.rgb());
    if (t >= 1) return QColor(y.rgb());
    const Oklab a = ToOklab(x), b = ToOklab(y);
    return FromOklab({a.L + (b.L - a.L) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t});
}

// Viridis at nine even steps; between them the scale is interpolated in Oklab.
const QColor kViridis[] = {QColor(0x44, 0x01, 0x54), QColor(0x47, 0x2d, 0x7b), QColor(0x3b, 0x52, 0x8b),
                           QColor(0x2c, 0x72, 0x8e), QColor(0x21, 0x90, 0x8c), QColor(0x27, 0xad, 0x81),
                           QColor(0x5d, 0xc8, 0x63), QColor(0xaa, 0xdc, 0x32), QColor(0xfd, 0xe7, 0x25)};

}  // namespace

QColor ThematicColours::at(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (own) return Mix(minimum, maximum, t);
    // The nine stops give eight segments. Example: t 0.6 gives x = 4.8, so the colour is segment 4
    // mixed 0.8 of the way toward stop 5. For t = 1, i is capped at 7 and the mix factor is 1,
    // which yields the last stop.
    constexpr int kLast = int(std::size(kViridis)) - 1;
    const double x = t * kLast;
    const int i = std::min(int(x), kLast - 1);
    return Mix(kViridis[i], kViridis[i + 1], x - i);
}

QColor ThematicClassColour(const ThematicColours& colours, int index, int count)
{
    // Classes spread evenly from 0 to 1, so the first and last classes get the two ends. Example:
    // class 3 of 10 sits at t = 3/9. A single class gets the low end.
    return colours.at(count > 1 ? double(index) / (count - 1) : 0.0);
}

QColor ThematicClassColour(const QColor& a, const QColor& b, int index, int count)
{
    return ThematicClassColour(ThematicColours::Between(a, b), index, count);
}

double PerceptualLightness(const QColor& colour)
{
    return ToOklab(colour).L;
}

QString ThematicClassText(int code, double lower, double upper, const UnitSettings& u)
{
    // Every line has one decimal on each bound, then the unit, for example "12.0 - 15.5 Knots".
    auto line = [&](double a, double b, const QString& unit) {
        return QString::asprintf("%0.1f - %0.1f", a, b) + unit;
    };
    switch (code) {
    case 1:
        // Speed units 1 and 2 convert from knots to m/s or km/h. Any other setting shows the
        // stored knots.
        if (u.SpeedUnits == 1 || u.SpeedUnits == 2)
            return line(SpeedToDisplay(float(lower), u), SpeedToDisplay(float(upper), u),
                        u.SpeedUnits == 1 ? QStringLiteral(" m/s") : QStringLiteral(" km/h"));
        return line(lower, upper, QStringLiteral(" Knots"));
    case 3:
        if (u.WaveHeightUnits == 1)
            return line(FeetToMetres(float(lower)), FeetToMetres(float(upper)), QStringLiteral(" m"));
        return line(lower, upper, QStringLiteral(" ft"));
    case 4:
    case 5:
    case 6:
        if (u.TemperatureUnits == 1)
            return line(FahrenheitToCelsius(float(lower)), FahrenheitToCelsius(float(upper)), QString::fromUtf8(" °C"));
        return line(lower, upper, QString::fromUtf8(" °F"));
    case 7:
        // Pressure values are shown unconverted; only the label follows the setting, since hPa and
        // mb are numerically equal.
        return line(lower, upper, u.PressureUnits == 1 ? QStringLiteral(" hPa") : QStringLiteral(" mb"));
    default:
        // Codes 2, 8, 9 and 10 (gales, both icings and cyclone chance) are already percentages and
        // fall through to here.
        return line(lower, upper, QStringLiteral(" %"));
    }
}

}  // namespace tsr2
