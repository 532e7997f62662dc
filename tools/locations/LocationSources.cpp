// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/locations/LocationSources.h"

#include "navigation/Geodesy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tsr2::buildlocations {

namespace {

// Builds the comparison key for column names by dropping spaces, hyphens and underscores and
// lowercasing ASCII letters, so "Main Port Name", "main_port_name" and "MAINPORTNAME" all give
// "mainportname".
std::string Key(const std::string& s)
{
    std::string k;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// Strips leading and trailing whitespace; an all-blank string gives an empty one.
std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Latin-1 text cut to `room` characters, at a word end when one is near.
std::string Fit(const std::string& utf8, std::size_t room)
{
    std::string t = Utf8ToLatin1(Trim(utf8));
    if (t.size() <= room) return t;
    // Prefers to cut at the last space at or before index `room`. For example, with room 10, "Port
    // of Spain Harbour" has its space at index 7, which is at least 10*2/3 = 6, so the text
    // becomes "Port of".
    std::size_t cut = t.rfind(' ', room);
    // With no space, or with the last space before two thirds of the room, the text is cut at
    // exactly `room` characters, even in the middle of a word.
    if (cut == std::string::npos || cut < room * 2 / 3) cut = room;
    // Spaces, commas, open brackets and hyphens left at the end by the cut are removed, so the
    // result can be shorter than `room`.
    t.resize(cut);
    while (!t.empty() && (t.back() == ' ' || t.back() == ',' || t.back() == '(' || t.back() == '-')) t.pop_back();
    return t;
}

// Succeeds only if the whole trimmed text is a finite number: "12.5" passes, while "12 m", "",
// "nan" and "inf" fail. When the text is not empty, v is overwritten even if the call then fails.
bool Number(const std::string& text, double& v)
{
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Gives read access to one CSV row by column name. It holds references to the table and to the
// cell vector, so it must not outlive either. Each lookup returns a trimmed copy.
class Row {
public:
    Row(const CsvTable& t, const std::vector<std::string>& cells) : t_(t), cells_(cells) {}
    std::string operator[](const std::string& column) const
    {
        const int c = t_.Column(column);
        // A missing column is treated as a format error for the whole source, and the exception
        // ends the build.
        if (c < 0) throw std::runtime_error("no column \"" + column + "\"");
        // A row shorter than the header reads as empty in the columns it lacks.
        return std::size_t(c) < cells_.size() ? Trim(cells_[std::size_t(c)]) : std::string();
    }

private:
    const CsvTable& t_;
    const std::vector<std::string>& cells_;
};

// Only the exact texts "Yes" and "No" are recognised; anything else, including blank or
// differently cased text, is unknown.
std::uint8_t YesNo(const std::string& v)
{
    if (v == "Yes") return kYes;
    if (v == "No") return kNo;
    return kUnknownYesNo;
}

// Returns the code paired with the first text equal to v, or 0 when none matches, so 0 stands for
// blank or unknown in every table passed here.
std::uint8_t Code(const std::string& v, std::initializer_list<std::pair<const char*, int>> table)
{
    for (const auto& [text, code] : table)
        if (v == text) return static_cast<std::uint8_t>(code);
    return 0;
}

// "Sailing Directions Pub. 171 (Enroute) - ..." -> "Pub. 171"; "U.S. Coast Pilot 2 - ..." -> "Coast Pilot 2".
std::string ShortPublication(const std::string& full)
{
    for (const char* marker : {"Pub. ", "Coast Pilot "}) {
        // A marker counts only when digits follow it. Otherwise the next marker is tried, and if
        // both fail the whole text is fitted to the publication room.
        const std::size_t at = full.find(marker);
        if (at == std::string::npos) continue;
        std::size_t e = at + std::strlen(marker);
        while (e < full.size() && std::isdigit(static_cast<unsigned char>(full[e]))) ++e;
        if (e > at + std::strlen(marker)) return full.substr(at, e - at);
    }
    return Fit(full, kLocationPublicationRoom);
}

// Rounds numeric text to the nearest whole number, so "1234.0" gives "1234". Text that is not a
// number is kept as it is, fitted to the chart room.
std::string WholeNumberText(const std::string& v)
{
    double d = 0;
    if (!Number(v, d)) return Fit(v, kLocationChartRoom);
    return std::to_string(static_cast<long long>(std::llround(d)));
}

// Joins parts with ". " and skips empty parts: "A" then "B" gives "A. B".
void AppendNote(std::string& notes, const std::string& part)
{
    if (part.empty()) return;
    if (!notes.empty()) notes += ". ";
    notes += part;
}

// Returns the great-circle distance from GreatCircleCourseDistance and discards the course.
// Callers here compare the result with radii given in nautical miles.
double Distance(double lat1, double lon1, double lat2, double lon2)
{
    double course = 0, d = 0;
    GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, d);
    return d;
}

// Checks that the position is in range in degrees. A NaN fails every comparison and is rejected.
bool OnGlobe(double lat, double lon)
{
    return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

// "50°10'50.7\"N \n4°15'56.3\"W" -> (lat, lon).
bool ParseDms(const std::string& text, double& lat, double& lon)
{
    // Digits and dots build a number, and any other character ends it. Up to three numbers before
    // a hemisphere letter are read as degrees, minutes and seconds. For example, 50°10'50.7"N
    // gives 50 + 10/60 + 50.7/3600 = 50.18075, and S or W makes the value negative.
    std::vector<double> vals;
    std::vector<char> hemis;
    std::string num;
    double parts[3] = {0, 0, 0};
    int part = 0;
    auto flush = [&]() {
        // Any number after the third one before a hemisphere letter is dropped.
        if (!num.empty() && part < 3) parts[part++] = std::strtod(num.c_str(), nullptr);
        num.clear();
    };
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            num += c;
        } else if (c == 'N' || c == 'S' || c == 'E' || c == 'W') {
            flush();
            double v = parts[0] + parts[1] / 60 + parts[2] / 3600;
            if (c == 'S' || c == 'W') v = -v;
            vals.push_back(v);
            hemis.push_back(c);
            parts[0] = parts[1] = parts[2] = 0;
            part = 0;
        } else {
            flush();
        }
    }
    // Exactly two hemisphere letters are required, latitude (N or S) first and longitude (E or W)
    // second. Those letters count wherever they appear, so extra ones elsewhere in the text make
    // the parse fail.
    if (vals.size() != 2 || !(hemis[0] == 'N' || hemis[0] == 'S') || !(hemis[1] == 'E' || hemis[1] == 'W'))
        return false;
    lat = vals[0];
    lon = vals[1];
    return OnGlobe(lat, lon);
}

// Drops all whitespace and uppercases the rest, so "a 1234.5" gives "A1234.5". This lets light
// numbers from the two lists compare equal.
std::string NormalisedLightNumber(const std::string& ref)
{
    std::string k;
    for (char c : ref)
        if (!std::isspace(static_cast<unsigned char>(c))) k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

const char* const kOsmNote = "Source: OpenStreetMap contributors (ODbL)";

}  // namespace

// Returns the index of the first header cell whose key matches the key of `name`, or -1 when none
// does.
int CsvTable::Column(const std::string& name) const
{
    const std::string k = Key(name);
    for (std::size_t i = 0; i < header.size(); ++i)
        if (Key(header[i]) == k) return int(i);
    return -1;
}

// Reads the whole file into memory and splits it with a small state machine. Quoted fields may
// hold commas, newlines and doubled quotes, and LF, CR and CRLF each end a row. The first row
// becomes the header, and later rows made of one empty cell (blank lines) are skipped.
CsvTable ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("\"" + path + "\": cannot open");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string data = ss.str();
    // Removes this three-byte prefix when present, so it does not become part of the first header
    // name and break column lookup.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    CsvTable t;
    std::vector<std::string> row;
    std::string cell;
    // `any` records whether the current line has content. This keeps a last line that has no
    // newline, while a trailing newline adds no extra row.
    bool quoted = false, any = false;
    auto endRow = [&]() {
        row.push_back(cell);
        cell.clear();
        if (t.header.empty()) t.header = row;
        else if (!(row.size() == 1 && row[0].empty())) t.rows.push_back(row);
        row.clear();
        any = false;
    };
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes, a doubled quote is a literal quote character and a single quote
                // closes the quoted part.
                if (i + 1 < data.size() && data[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == '"') {
            // A quote may open anywhere in a cell, and the quote characters are not kept: ab"c,d"e
            // reads as the single cell abc,de.
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CRLF is read as one line end, so files with Windows line endings gain no blank rows.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
            endRow();
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted) throw std::runtime_error("\"" + path + "\": a quoted field runs to the end of the file");
    if (any || !cell.empty()) endRow();
    // An empty file yields no header and is rejected.
    if (t.header.empty()) throw std::runtime_error("\"" + path + "\": no header row");
    return t;
}

std::uint8_t DepthClass(double metres)
{
    // Zero, negative and NaN depths give class 0, the same as a missing value.
    if (!(metres > 0)) return 0;
    // Whole feet, rounded down: a class never promises more water than there is.
    const double feet = std::floor(metres / 0.3048 + 1e-9);
    // Classes run in five-foot bands, from 1 (76 ft or more) to 16 (5 ft or less). For example, 10
    // m is 32.8 ft, floored to 32, giving class 15 - (32 - 6) / 5 = 10.
    if (feet >= 76) return 1;
    if (feet <= 5) return 16;
    return static_cast<std::uint8_t>(15 - (int(feet) - 6) / 5);
}

// Turns each WPI row with valid coordinates and a non-empty name into one port record. Every row
// is counted as read, but only kept rows are counted as kept. Every column named below must exist
// in the table, or Row throws.
std::vector<Location> PortsFromWorldPortIndex(const CsvTable& wpi, SourceCounts& counts)
{
    std::vector<Location> out;
    struct Map {
        int attribute;
        const char* column;
    };
    // Pairs each port attribute index with the WPI column that holds its Yes/No answer; each value
    // is stored through YesNo.
    static const Map kYesNo[] = {
        {TideRestrictions, "Entrance Restriction - Tide"},
        {Swell, "Entrance Restriction - Heavy Swell"},
        {Ice, "Entrance Restriction - Ice"},
        {OtherRestrictions, "Entrance Restriction - Other"},
        {OverheadLimits, "Overhead Limits"},
        {GoodHoldingGround, "Good Holding Ground"},
        {TurningArea, "Turning Area"},
        {FirstPortOfEntry, "First Port of Entry"},
        {USRepresentative, "US Representative"},
        {ETAMessage, "Estimated Time of Arrival Message"},
        {PilotageCompulsory, "Pilotage - Compulsory"},
        {PilotageAvailable, "Pilotage - Available"},
        {PilotageLocalAssist, "Pilotage - Local Assistance"},
        {PilotageAdvisable, "Pilotage - Advisable"},
        {TugsSalvage, "Tugs - Salvage"},
        {TugsAssist, "Tugs - Assistance"},
        {QuarantinePratique, "Quarantine - Pratique"},
        {QuarantineDerattCert, "Quarantine - Sanitation"},
        {QuarantineOther, "Quarantine - Other"},
        {CommTelephone, "Communications - Telephone"},
        {CommTelegraph, "Communications - Telefax"},
        {CommRadio, "Communications - Radio"},
        {CommRadioTel, "Communications - Radiotelephone"},
        {CommAir, "Communications - Airport"},
        {CommRail, "Communications - Rail"},
        {LoadWharves, "Facilities - Wharves"},
        {LoadAnchor, "Facilities - Anchorage"},
        {LoadMedMoor, "Facilities - Med Mooring"},
        {LoadBeachMoor, "Facilities - Beach Mooring"},
        {LoadIceMoor, "Facilities - Ice Mooring"},
        {MedicalFacilities, "Medical Facilities"},
        {GarbageDisposal, "Garbage Disposal"},
        {Degauss, "Degaussing"},
        {DirtyBallast, "Dirty Ballast Disposal"},
        {CraneFixed, "Cranes - Fixed"},
        {CraneMobile, "Cranes - Mobile"},
        {CraneFloating, "Cranes - Floating"},
        {Lift100TonsPlus, "Lifts - 100+ Tons"},
        {Lift50to100Tons, "Lifts - 50-100 Tons"},
        {Lift25to49Tons, "Lifts - 25-49 Tons"},
        {Lift0to24Tons, "Lifts - 0-24 Tons"},
        {ServiceLongShore, "Services - Longshoremen"},
        {ServiceElect, "Services - Electricity"},
        {ServiceSteam, "Services - Steam"},
        {ServiceNavigEquip, "Services - Navigation Equipment"},
        {ServiceElectRepair, "Services - Electrical Repair"},
        {SupplyProvisions, "Supplies - Provisions"},
        {SupplyWater, "Supplies - Potable Water"},
        {SupplyFuelOil, "Supplies - Fuel Oil"},
        {SupplyDieselOil, "Supplies - Diesel Oil"},
        {SupplyDeck, "Supplies - Deck"},
        {SupplyEngine, "Supplies - Engine"},
    };
    // Depths are given in metres and stored as DepthClass codes, or 0 when the cell is blank.
    static const Map kDepths[] = {{Channel, "Channel Depth (m)"},
                                  {Anchorage, "Anchorage Depth (m)"},
                                  {CargoPier, "Cargo Pier Depth (m)"},
                                  {OilTerminal, "Oil Terminal Depth (m)"}};
    for (const auto& cells : wpi.rows) {
        const Row r(wpi, cells);
        ++counts.read["World Port Index"];
        double lat = 0, lon = 0;
        if (!Number(r["Latitude"], lat) || !Number(r["Longitude"], lon) || !OnGlobe(lat, lon)) continue;
        Location loc;
        loc.Name = Fit(r["Main Port Name"], kLocationNameRoom);
        if (loc.Name.empty()) continue;
        loc.Country = Fit(r["Country Code"], kLocationCountryRoom);
        loc.Lat = static_cast<float>(lat);
        loc.Lon = static_cast<float>(lon);
        const std::string size = r["Harbor Size"];
        loc.Port[HarborSize] = Code(size, {{"Large", 1}, {"Medium", 2}, {"Small", 3}, {"Very Small", 4}});
        // A port of unknown size is listed with the smallest ones.
        loc.WPType = static_cast<std::uint8_t>(loc.Port[HarborSize] == 0 ? int(TypeVerySmallPort) : loc.Port[HarborSize] - 1);
        loc.Port[HarborType] = Code(r["Harbor Type"], {{"Coastal (Breakwater)", 1},
                                                       {"Coastal (Natural)", 2},
                                                       {"Coastal (Tide Gates)", 3},
                                                       {"Canal or Lake", 4},
                                                       {"Open Roadstead", 5},
                                                       {"River (Basins)", 6},
                                                       {"River (Natural)", 7},
                                                       {"River (Tide Gates)", 8},
                                                       {"Typhoon Harbor", 9}});
        loc.Port[Shelter] =
            Code(r["Shelter Afforded"], {{"Excellent", 1}, {"Fair", 2}, {"Good", 3}, {"None", 4}, {"Poor", 5}});
        for (const Map& m : kYesNo) loc.Port[std::size_t(m.attribute)] = YesNo(r[m.column]);
        for (const Map& m : kDepths) {
            double d = 0;
            loc.Port[std::size_t(m.attribute)] = Number(r[m.column], d) ? DepthClass(d) : 0;
        }
        double tide = 0;
        // Stores the tidal range in whole feet, rounded to nearest and capped at 98. For example,
        // 4 m is 13.1 ft and is stored as 13. A blank or negative range gives kTideUnknown.
        loc.Port[Tide] = Number(r["Tidal Range (m)"], tide) && tide >= 0
                             ? static_cast<std::uint8_t>(std::min(98L, std::lround(tide / 0.3048)))
                             : kTideUnknown;
        double length = 0;
        // Stores 1 for a maximum length over 500 ft (152.4 m), 2 for any positive length up to
        // that, and 0 when the length is blank or not positive.
        loc.Port[MaxSizeVessel] =
            Number(r["Maximum Vessel Length (m)"], length) && length > 0 ? (length > 500 * 0.3048 ? 1 : 2) : 0;
        loc.Port[Repair] = Code(r["Repairs"], {{"Major", 1}, {"Moderate", 2}, {"Limited", 3}, {"Emergency Only", 4},
                                               {"None", 5}});
        loc.Port[DryDock] = Code(r["Dry Dock"], {{"Large", 1}, {"Medium", 2}, {"Small", 3}});
        loc.Port[Railway] = Code(r["Railway"], {{"Large", 1}, {"Medium", 2}, {"Small", 3}});
        loc.Publication = ShortPublication(r["Sailing Direction or Publication"]);
        loc.Chart = WholeNumberText(r["Standard Nautical Chart"]);
        // Builds the notes in a fixed order (index number, UN/LOCODE, alternate name, water body,
        // full publication) and fits them as a whole, so the last parts are the first to be cut.
        std::string notes;
        AppendNote(notes, "World Port Index " + WholeNumberText(r["World Port Index Number"]));
        if (const std::string code = r["UN/LOCODE"]; !code.empty()) AppendNote(notes, "UN/LOCODE " + code);
        if (const std::string alt = r["Alternate Port Name"]; !alt.empty()) AppendNote(notes, "Also " + alt);
        if (const std::string water = r["World Water Body"]; !water.empty()) AppendNote(notes, water);
        if (const std::string pub = r["Sailing Direction or Publication"]; !pub.empty()) AppendNote(notes, pub);
        loc.Notes = Fit(notes, kLocationNotesRoom);
        loc.Display_Flag = 1;
        out.push_back(std::move(loc));
        ++counts.kept["World Port Index"];
    }
    return out;
}

std::vector<Location> CitiesFromNaturalEarth(const CsvTable& places, SourceCounts& counts)
{
    std::vector<Location> out;
    for (const auto& cells : places.rows) {
        const Row r(places, cells);
        ++counts.read["Natural Earth populated places"];
        // rank starts at 99, so a place with a blank scalerank is not drawn unless its adm0cap is
        // 1.
        double lat = 0, lon = 0, rank = 99, capital = 0, pop = 0;
        if (!Number(r["latitude"], lat) || !Number(r["longitude"], lon) || !OnGlobe(lat, lon)) continue;
        Number(r["scalerank"], rank);
        Number(r["adm0cap"], capital);
        Number(r["pop_max"], pop);
        Location loc;
        loc.WPType = TypeCity;
        std::string name = Fit(r["name"], kLocationNameRoom);
        // When the fitted name contains a '?', the ASCII name column is used instead.
        if (name.find('?') != std::string::npos) name = Fit(r["nameascii"], kLocationNameRoom);
        loc.Name = name;
        if (loc.Name.empty()) continue;
        loc.Country = Fit(r["adm0name"], kLocationCountryRoom);
        loc.Lat = static_cast<float>(lat);
        loc.Lon = static_cast<float>(lon);
        std::string notes = r["featurecla"];
        AppendNote(notes, r["adm1name"]);
        // The population is truncated to a whole number.
        if (pop > 0) AppendNote(notes, "Population " + std::to_string(static_cast<long long>(pop)));
        loc.Notes = Fit(notes, kLocationNotesRoom);
        // Thousands of towns would bury the coast at world scale: only the
        // important places start out drawn.
        loc.Display_Flag = rank <= 3 || capital == 1 ? 1 : 0;
        out.push_back(std::move(loc));
        ++counts.kept["Natural Earth populated places"];
    }
    return out;
}

// Makes one country record per label point, using the subunit as both name and country. Rows
// without valid coordinates are skipped, but a row with an empty name is still kept.
std::vector<Location> CountriesFromLabelPoints(const CsvTable& labels, SourceCounts& counts)
{
    std::vector<Location> out;
    for (const auto& cells : labels.rows) {
        const Row r(labels, cells);
        ++counts.read["Natural Earth country label points"];
        double lat = 0, lon = 0;
        if (!Number(r["lat"], lat) || !Number(r["lon"], lon) || !OnGlobe(lat, lon)) continue;
        Location loc;
        loc.WPType = TypeCountry;
        std::string name = r["subunit"];
        if (Utf8ToLatin1(name).size() > kLocationNameRoom) {  // "Bajo Nuevo Bank (Petrel Is.)"
            if (const auto paren = name.find(" ("); paren != std::string::npos) name.resize(paren);
        }
        loc.Name = Fit(name, kLocationNameRoom);
        loc.Country = loc.Name;
        loc.Lat = static_cast<float>(lat);
        loc.Lon = static_cast<float>(lon);
        loc.Display_Flag = 1;
        out.push_back(std::move(loc));
        ++counts.kept["Natural Earth country label points"];
    }
    return out;
}

std::vector<Location> LightsFromLists(const CsvTable& osm, const CsvTable& nga, SourceCounts& counts)
{
    std::vector<Location> out;
    std::vector<std::string> numbers;  // international light numbers kept, normalised
    auto near = [&](const Location& loc, double nm) {
        // The latitude test is a cheap prefilter: 0.1 degrees of latitude is 6 nautical miles,
        // well above the 0.5 used here, so only nearby lights reach the distance call.
        for (const Location& o : out)
            if (o.WPType == loc.WPType && std::fabs(o.Lat - loc.Lat) < 0.1 &&
                Distance(o.Lat, o.Lon, loc.Lat, loc.Lon) < nm)
                return true;
        return false;
    };
    auto known = [&](const std::string& number) {
        // An empty number never matches, so a light without a reference is deduplicated only by
        // distance.
        return !number.empty() && std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    };

    for (const auto& cells : osm.rows) {
        const Row r(osm, cells);
        ++counts.read["OpenStreetMap lights"];
        const std::string kind = r["seamark_type"];
        // Only light vessels, light floats, major lights and lighthouses that have a name and
        // valid coordinates are taken.
        const bool ship = kind == "light_vessel" || kind == "light_float";
        const bool house = kind == "light_major" || r["man_made"] == "lighthouse";
        double lat = 0, lon = 0;
        if (!(ship || house) || r["name"].empty() || !Number(r["lat"], lat) || !Number(r["lon"], lon) ||
            !OnGlobe(lat, lon))
            continue;
        Location loc;
        loc.WPType = ship ? TypeLightShip : TypeLighthouse;
        loc.Name = Fit(r["name"], kLocationNameRoom);
        loc.Lat = static_cast<float>(lat);
        loc.Lon = static_cast<float>(lon);
        const std::string number = NormalisedLightNumber(r["light_reference"]);
        if (known(number) || near(loc, 0.5)) continue;
        // Characteristic as a chart writes it: Fl(3) W 18s 36m 14M.
        std::string light = r["character"];
        if (!r["group"].empty()) light += "(" + r["group"] + ")";
        // Keeps only the first letter of the colour, uppercased, so "white" gives "W".
        if (const std::string colour = r["colour"]; !colour.empty())
            light += " " + std::string(1, char(std::toupper(static_cast<unsigned char>(colour[0]))));
        if (!r["period_s"].empty()) light += " " + r["period_s"] + "s";
        if (!r["height_m"].empty()) light += " " + r["height_m"] + "m";
        if (!r["range_nm"].empty()) light += " " + r["range_nm"] + "M";
        // Trimming removes the leading space left when the character column is empty.
        std::string notes = Trim(light);
        if (!r["light_reference"].empty()) AppendNote(notes, "Light " + r["light_reference"]);
        AppendNote(notes, kOsmNote);
        loc.Notes = Fit(notes, kLocationNotesRoom);
        double range = 0;
        Number(r["range_nm"], range);
        // Only the long-range lights start out drawn; light ships are few and all drawn.
        loc.Display_Flag = ship || range >= 20 ? 1 : 0;
        // Empty numbers are stored as well; `known` ignores them.
        numbers.push_back(number);
        out.push_back(std::move(loc));
        ++counts.kept["OpenStreetMap lights"];
    }

    for (const auto& cells : nga.rows) {
        const Row r(nga, cells);
        ++counts.read["NGA List of Lights Pub. 114"];
        std::string name = r["name"];
        // Sub-entries ("-Staddon Point.") belong to a heading light; only the headings are lights of their own.
        if (name.empty() || name[0] == '-' || r["charNo"] != "1") continue;
        std::string upper = UpperLatin1(name);
        // Light ships are recognised by words in the uppercased name.
        const bool ship = upper.find("LIGHTSHIP") != std::string::npos || upper.find("LIGHTFLOAT") != std::string::npos ||
                          upper.find("LANBY") != std::string::npos || upper.find("LIGHT VESSEL") != std::string::npos;
        // The largest number in the range text ("18/15" for a sectored light). The text is
        // kept in a local: the row hands out copies.
        double range = 0;
        const std::string rangeText = r["range"];
        for (const char* p = rangeText.c_str(); *p;) {
            if (!std::isdigit(static_cast<unsigned char>(*p))) {
                ++p;
                continue;
            }
            char* end = nullptr;
            range = std::max(range, std::strtod(p, &end));
            // Advancing to `end`, or by one character when strtod read nothing, always moves
            // forward. For example, "18/15" yields 18 and then 15, and a decimal such as 12.5 is
            // read whole.
            p = end > p ? end : p + 1;
        }
        // Other headings count as lighthouses only when the name equals its uppercase form, does
        // not mention a buoy, and the range is at least 10.
        const bool house = !ship && name == upper && upper.find("BUOY") == std::string::npos && range >= 10;
        double lat = 0, lon = 0;
        if (!(ship || house) || !ParseDms(r["position"], lat, lon)) continue;
        // Keeps only the part of the name before the first comma, then removes trailing dots and
        // spaces, so "START POINT, SW END." becomes "START POINT".
        if (const auto comma = name.find(','); comma != std::string::npos) name.resize(comma);
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        Location loc;
        loc.WPType = ship ? TypeLightShip : TypeLighthouse;
        loc.Name = Fit(name, kLocationNameRoom);
        loc.Lat = static_cast<float>(lat);
        loc.Lon = static_cast<float>(lon);
        const std::string feature = r["featureNumber"];
        const auto nl = feature.find('\n');
        // The number is the text after the first newline in the feature number cell; without a
        // newline the light has none.
        const std::string number = nl == std::string::npos ? std::string() : NormalisedLightNumber(feature.substr(nl + 1));
        if (known(number) || near(loc, 0.5)) continue;
        std::string characteristic = r["characteristic"];
        std::replace(characteristic.begin(), characteristic.end(), '\n', ' ');
        std::string notes = Trim(characteristic);
        if (!r["range"].empty()) {
            std::string rr = r["range"];
            std::replace(rr.begin(), rr.end(), '\n', ' ');
            AppendNote(notes, "Range " + Trim(rr) + " M");
        }
        if (!number.empty()) AppendNote(notes, "Light " + number);
        AppendNote(notes, "Source: NGA List of Lights Pub. 114");
        loc.Notes = Fit(notes, kLocationNotesRoom);
        loc.Publication = "Pub. 114";
        // Applies the same drawing rule as for OpenStreetMap lights, using the largest range found
        // above.
        loc.Display_Flag = ship || range >= 20 ? 1 : 0;
        numbers.push_back(number);
        out.push_back(std::move(loc));
        ++counts.kept["NGA List of Lights Pub. 114"];
    }
    return out;
}

// Gives each light without a country the country of the nearest place within radiusNM that has
// one. A light with no such place keeps its empty country.
void CountriesForLights(std::vector<Location>& lights, const std::vector<Location>& places, double radiusNM)
{
    // One degree of latitude is 60 nautical miles, so with a radius of 60 this is 1 degree. Places
    // farther apart in latitude than this cannot be within the radius and skip the distance call.
    const double degrees = radiusNM / 60.0;
    for (Location& light : lights) {
        if (!light.Country.empty()) continue;
        // Starting at the radius means only places at or inside it can win. Because the test is
        // `<=`, a later place at an equal distance replaces an earlier one.
        double best = radiusNM;
        const Location* nearest = nullptr;
        for (const Location& p : places) {
            if (p.Country.empty() || std::fabs(p.Lat - light.Lat) > degrees) continue;
            const double d = Distance(light.Lat, light.Lon, p.Lat, p.Lon);
            if (d <= best) {
                best = d;
                nearest = &p;
            }
        }
        if (nearest) light.Country = nearest->Country;
    }
}

}  // namespace tsr2::buildlocations
