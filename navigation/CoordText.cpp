// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/CoordText.h"

#include "navigation/Units.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tsr2 {

namespace {

char HintKind(std::string_view hint)
{
    if (hint.empty()) return 0;
    const char c = hint.front();
    if (c == 'N' || c == 'n') return 'N';
    if (c == 'E' || c == 'e') return 'E';
    return 0;
}

// Minutes as the forms print them. Minutes that would print as 60.00 are carried into
// the degrees, so 12.99999 shows as 13° 0.00', never 12° 60.00'.
void DegreesMinutesText(long long degrees, float minutes, std::string& out)
{
    char mbuf[32];
    std::snprintf(mbuf, sizeof mbuf, "%1.2f'", static_cast<double>(minutes));
    if (std::strcmp(mbuf, "60.00'") == 0) {
        ++degrees;
        std::strcpy(mbuf, "0.00'");
    }
    out += std::to_string(degrees);
    out += "\xC2\xB0 ";  // degree sign
    out += mbuf;
}

}  // namespace

std::string FormatMapAngle(std::int32_t angle, std::string_view hint)
{
    const long long degrees = std::llabs(static_cast<long long>(angle / kMapUnitsPerDegree));
    const float minutes =
        static_cast<float>(std::fabs(static_cast<double>(angle % kMapUnitsPerDegree) / kMapUnitsPerMinute));
    std::string out;
    DegreesMinutesText(degrees, minutes, out);
    switch (HintKind(hint)) {
    case 'N': out += angle < 0 ? " S" : " N"; break;
    case 'E': out += angle < 0 ? " W" : " E"; break;
    default: break;
    }
    return out;
}

std::string FormatDegreesPrefixed(std::string_view hint, double angle)
{
    std::string out;
    switch (HintKind(hint)) {
    case 'N': out.push_back(angle < 0 ? 'S' : 'N'); break;
    case 'E': out.push_back(angle < 0 ? 'W' : 'E'); break;
    default: break;
    }
    // Beyond this the whole degrees do not fit the integer they are printed from.
    if (!(std::fabs(angle) < 1e18)) return out.append("?");
    const long double a = angle;
    const long double whole = std::trunc(a);
    const float minutes = static_cast<float>(std::fabs(static_cast<double>((a - whole) * 60.0L)));
    DegreesMinutesText(static_cast<long long>(std::fabs(static_cast<double>(whole))), minutes, out);
    return out;
}

std::string FormatZeroPadded(int decimals, double value)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    const int width = decimals == 0 ? 3 : decimals + 4;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%0*.*f", width, decimals, std::fabs(value));
    std::string digits = buf;
    // A negative value keeps its sign in front and the field width; a value that rounds
    // to zero shows no sign.
    const bool negative = value < 0 && digits.find_first_of("123456789") != std::string::npos;
    if (!negative) return digits;
    std::snprintf(buf, sizeof buf, "%0*.*f", width > 1 ? width - 1 : 1, decimals, std::fabs(value));
    return std::string("-") + buf;
}

// ---- Parser ----

namespace {

enum class Mark { None, Degrees, Minutes, Seconds };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Length of the mark at the start of `s`, and which field it closes; 0 for none.
std::size_t MatchMark(std::string_view s, Mark& mark)
{
    struct M {
        const char* text;
        Mark mark;
    };
    static constexpr M kMarks[] = {
        {"\xC2\xB0", Mark::Degrees},      // °
        {"\xC2\xBA", Mark::Degrees},      // º, often typed for the degree sign
        {"''", Mark::Seconds},            // two apostrophes
        {"\"", Mark::Seconds},
        {"\xE2\x80\xB3", Mark::Seconds},  // ″
        {"'", Mark::Minutes},
        {"\xE2\x80\xB2", Mark::Minutes},  // ′
        {"\xE2\x80\x99", Mark::Minutes},  // ’
    };
    for (const M& m : kMarks) {
        const std::size_t n = std::strlen(m.text);
        if (s.substr(0, n) == m.text) {
            mark = m.mark;
            return n;
        }
    }
    mark = Mark::None;
    return 0;
}

// One character (a whole UTF-8 sequence) for messages.
std::string CharAt(std::string_view s)
{
    if (s.empty()) return {};
    const unsigned char c = static_cast<unsigned char>(s.front());
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::string(s.substr(0, std::min(n, s.size())));
}

bool IsHemisphereLetter(char c)
{
    switch (c) {
    case 'N': case 'n': case 'S': case 's': case 'E': case 'e': case 'W': case 'w': return true;
    default: return false;
    }
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Field {
    double value = 0;
    bool hasFraction = false;
};

}  // namespace

std::optional<double> ParseCoordinate(std::string_view text, CoordAxis axis, std::string* error)
{
    const bool isLat = axis == CoordAxis::Latitude;
    const char* what = isLat ? "latitude" : "longitude";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '\'').append(text).append(1, '\'');
    auto fail = [&](const std::string& msg) -> std::optional<double> {
        if (error) *error = msg;
        return std::nullopt;
    };

    std::string_view s = Trim(text);
    if (s.empty()) return fail(std::string("empty ") + what);

    // Hemisphere letter, first or last.
    char letter = 0;
    if (IsAsciiLetter(s.front())) {
        if (!IsHemisphereLetter(s.front()))
            return fail(quoted + " is not a " + what + ": unexpected '" + CharAt(s) + "'");
        letter = s.front();
        s.remove_prefix(1);
        s = Trim(s);
    }
    if (!s.empty() && IsAsciiLetter(s.back())) {
        if (!IsHemisphereLetter(s.back()))
            return fail(quoted + " is not a " + what + ": unexpected '" + std::string(1, s.back()) + "'");
        if (letter) return fail(quoted + " has two hemisphere letters");
        letter = s.back();
        s.remove_suffix(1);
        s = Trim(s);
    }
    bool southOrWest = false;
    if (letter) {
        const char up = static_cast<char>(letter & ~0x20);
        const bool latLetter = up == 'N' || up == 'S';
        if (latLetter != isLat)
            return fail(quoted + ": a " + what + " takes " + (isLat ? "N or S" : "E or W") + ", not " +
                        std::string(1, up));
        southOrWest = up == 'S' || up == 'W';
    }

    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        if (letter) return fail(quoted + ": give either a sign or a hemisphere letter, not both");
        negative = s.front() == '-';
        s.remove_prefix(1);
        if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
            return fail(quoted + " is not a " + what + ": a number must follow the sign");
    }
    if (s.empty()) return fail(quoted + " is not a " + what + ": no number");

    Field fields[3];
    int count = 0;
    while (!s.empty()) {
        // Separators between fields.
        while (!s.empty() && (IsBlank(s.front()) || s.front() == ':')) s.remove_prefix(1);
        if (s.empty()) break;
        // The number: digits with at most one decimal point.
        std::size_t n = 0, digits = 0;
        bool point = false;
        while (n < s.size()) {
            const char c = s[n];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++n;
        }
        if (digits == 0) {
            if (n > 0 || s.front() == '.') return fail(quoted + " is not a " + what + ": a lone '.'");
            return fail(quoted + " is not a " + what + ": unexpected '" + CharAt(s) + "'");
        }
        if (count == 3) return fail(quoted + " is not a " + what + ": more than degrees, minutes and seconds");
        const std::string number(s.substr(0, n));
        s.remove_prefix(n);
        Field& f = fields[count];
        // from_chars, not strtod: the program runs under the user's locale, where the
        // decimal point may be a comma and strtod would stop at the '.'.
        if (std::from_chars(number.data(), number.data() + number.size(), f.value).ec != std::errc())
            f.value = HUGE_VAL;  // too many digits: out of range below
        f.hasFraction = point;
        // An optional mark, possibly after blanks, names the field.
        std::string_view rest = s;
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        Mark mark;
        bool marked = false;
        if (const std::size_t len = MatchMark(rest, mark); len > 0) {
            marked = true;
            const int wanted = mark == Mark::Degrees ? 0 : mark == Mark::Minutes ? 1 : 2;
            if (wanted != count) {
                static const char* kNames[] = {"degrees", "minutes", "seconds"};
                if (wanted > count)
                    return fail(quoted + ": " + kNames[wanted] + " given without " + kNames[count]);
                return fail(quoted + ": the " + kNames[wanted] + " mark is out of place");
            }
            s = rest.substr(len);
        }
        ++count;
        if (s.empty() || IsBlank(s.front()) || s.front() == ':') continue;
        // After a mark the next field may follow directly ("12°30"); otherwise only a separator.
        if (marked && std::isdigit(static_cast<unsigned char>(s.front()))) continue;
        Mark m;
        if (MatchMark(s, m) > 0) return fail(quoted + ": a mark is repeated or out of place");
        return fail(quoted + " is not a " + what + ": unexpected '" + CharAt(s) + "'");
    }
    if (count == 0) return fail(quoted + " is not a " + what + ": no number");

    for (int i = 0; i + 1 < count; ++i)
        if (fields[i].hasFraction)
            return fail(quoted + ": only the last of degrees, minutes and seconds may have decimals");
    if (count >= 2 && fields[1].value >= 60) return fail(quoted + ": minutes must be below 60");
    if (count >= 3 && fields[2].value >= 60) return fail(quoted + ": seconds must be below 60");

    double value = fields[0].value;
    if (count >= 2) value += fields[1].value / 60.0;
    if (count >= 3) value += fields[2].value / 3600.0;
    if (negative || southOrWest) value = -value;
    if (value == 0) value = 0;  // no negative zero

    const double limit = isLat ? 90 : 180;
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return fail(std::string(what) + " " + quoted + " is out of range (" + (isLat ? "-90 to 90" : "-180 to 180") +
                    ")");
    return value;
}

}  // namespace tsr2
