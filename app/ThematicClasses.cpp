// The thematic parameters, classes and legend texts (no map involved).
#include "app/ThematicMap.h"

#include "navigation/Units.h"

#include <algorithm>
#include <cmath>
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

int ThematicClasses::classOf(double value, double noData) const
{
    if (value == noData || upperLimits.empty()) return -1;
    const auto it = std::lower_bound(upperLimits.begin(), upperLimits.end(), value);
    return it == upperLimits.end() ? int(upperLimits.size()) - 1 : int(it - upperLimits.begin());
}

ThematicClasses ClassifyEqualIntervals(const std::vector<double>& values, double noData, int classCount)
{
    ThematicClasses c;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values) {
        if (v == noData || !std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!(lo <= hi) || classCount < 1) return c;
    c.minimum = lo;
    for (int i = 1; i <= classCount; ++i) c.upperLimits.push_back(i == classCount ? hi : lo + (hi - lo) * i / classCount);
    return c;
}

QColor ThematicClassColour(const QColor& a, const QColor& b, int index, int count)
{
    const double t = count > 1 ? double(index) / (count - 1) : 0.0;
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QString ThematicClassText(int code, double lower, double upper, const UnitSettings& u)
{
    auto line = [&](double a, double b, const QString& unit) {
        return QString::asprintf("%0.1f - %0.1f", a, b) + unit;
    };
    switch (code) {
    case 1:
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
        return line(lower, upper, u.PressureUnits == 1 ? QStringLiteral(" hPa") : QStringLiteral(" mb"));
    default:
        return line(lower, upper, QStringLiteral(" %"));
    }
}

}  // namespace tsr2
