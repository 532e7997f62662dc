// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/store/Location.h"

#include <cmath>
#include <cstring>

namespace tsr2 {

namespace {

// Indexed by type code. LocationTypeText and LocationTypePlural give "" outside 0 to
// kLocationTypeCount - 1, and the two arrays must stay in the same order.
const char* const kTypeTexts[kLocationTypeCount] = {
    "Large Port", "Medium Port", "Small Port", "Very Small Port", "City",        "Buoy-Light", "Buoy-Red",
    "Buoy-Green", "Lighthouse",  "Obstruction", "Rocks/Reef",    "Light Ship", "Country",    "Other"};
const char* const kTypePlurals[kLocationTypeCount] = {
    "Large Ports", "Medium Ports", "Small Ports", "Very Small Ports", "Cities",      "Buoys-Light", "Buoys-Red",
    "Buoys-Green", "Lighthouses",  "Obstructions", "Rocks/Reefs",    "Light Ships", "Countries",   "Other"};

using VS = PortValueSet;
// Shared group headings. Attributes that carry the same one belong together, and "" means no
// group.
constexpr const char* kEntrance = "Entrance Restrictions";
constexpr const char* kPilotage = "Pilotage";
constexpr const char* kQuarantine = "Quarantine";
constexpr const char* kComms = "Communications";
constexpr const char* kLoad = "Load / Offload";
constexpr const char* kCranes = "Cranes";
constexpr const char* kLifts = "Lifts";
constexpr const char* kServices = "Services";
constexpr const char* kSupplies = "Supplies";

// The position of an entry is its attribute number, the index into Location::Port and
// PortAttributeDetails. Each entry holds a key, two display texts, the group heading and the value
// set that names its codes.
const PortAttributeInfo kAttributes[kPortAttributeCount] = {
    {"HarborSize", "Harbor Size", "", "Harbor Size", VS::Size},
    {"HarborType", "Harbor Type", "", "Harbor Type", VS::HarbourType},
    {"Shelter", "Shelter", "", "Shelter Afforded", VS::Shelter},
    {"TideRestrictions", "Tide", kEntrance, "Tide", VS::YesNo},
    {"Swell", "Swell", kEntrance, "Swell", VS::YesNo},
    {"Ice", "Ice", kEntrance, "Ice", VS::YesNo},
    {"OtherRestrictions", "Other", kEntrance, "Other", VS::YesNo},
    {"OverheadLimits", "Overhead Limits", "", "Overhead Limits", VS::YesNo},
    {"Channel", "Channel", "", "Channel", VS::Depth},
    {"Anchorage", "Anchorage", "", "Anchorage", VS::Depth},
    {"CargoPier", "Cargo Pier", "", "Cargo Pier", VS::Depth},
    {"OilTerminal", "Oil Terminal", "", "Oil Terminal", VS::Depth},
    {"Tide", "Tide", "", "Tide", VS::TideHeight},
    {"MaxSizeVessel", "Max Size Vessel", "", "Max Size Vessel", VS::VesselSize},
    {"GoodHoldingGround", "Good Holding Ground", "", "Good Holding Ground", VS::YesNo},
    {"TurningArea", "Turning Area", "", "Turning Area", VS::YesNo},
    {"1stPortofEntry", "1st Port of Entry", "", "1st Port of Entry", VS::YesNo},
    {"USRepresentative", "US Representative", "", "US Representative", VS::YesNo},
    {"ETAMessage", "ETA Message", "", "ETA Message", VS::YesNo},
    {"Compulsory", "Compulsory", kPilotage, "Compulsory", VS::YesNo},
    {"Available", "Available", kPilotage, "Available", VS::YesNo},
    {"LocalAssist", "Local Assist", kPilotage, "Local Assist", VS::YesNo},
    {"Advisable", "Advisable", kPilotage, "Advisable", VS::YesNo},
    {"TugsSalvage", "Tugs Salvage", "", "Tugs Salvage", VS::YesNo},
    {"TugsAssist", "Tugs Assist", "", "Tugs Assist", VS::YesNo},
    {"Pratique", "Pratique", kQuarantine, "Pratique", VS::YesNo},
    {"DerattCert", "Deratt Cert", kQuarantine, "Deratt Cert", VS::YesNo},
    {"Other", "Other", kQuarantine, "Other", VS::YesNo},
    {"Telephone", "Telephone", kComms, "Telephone", VS::YesNo},
    {"Telegraph", "Telegraph", kComms, "Telegraph", VS::YesNo},
    {"Radio", "Radio", kComms, "Radio", VS::YesNo},
    {"RadioTel", "Radio Tel", kComms, "Radio Tel", VS::YesNo},
    {"Air", "Air", kComms, "Air", VS::YesNo},
    {"Rail", "Rail", kComms, "Rail", VS::YesNo},
    {"Wharves", "Wharves", kLoad, "Wharves", VS::YesNo},
    {"Anchor", "Anchor", kLoad, "Anchor", VS::YesNo},
    {"MedMoor", "Med Moor", kLoad, "Med Moor", VS::YesNo},
    {"BeachMoor", "Beach Moor", kLoad, "Beach Moor", VS::YesNo},
    {"IceMoor", "Ice Moor", kLoad, "Ice Moor", VS::YesNo},
    {"MedicalFacilities", "Medical Facilities", "", "Medical Facilities", VS::YesNo},
    {"GarbageDisposal", "Garbage Disposal", "", "Garbage Disposal", VS::YesNo},
    {"Degauss", "Degauss", "", "Degauss", VS::YesNo},
    {"DirtyBallast", "Dirty Ballast", "", "Dirty Ballast", VS::YesNo},
    {"Fixed", "Fixed", kCranes, "Fixed", VS::YesNo},
    {"Mobile", "Mobile", kCranes, "Mobile", VS::YesNo},
    {"Floating", "Floating", kCranes, "Floating", VS::YesNo},
    {"100TonsPlus", "100 Tons Plus", kLifts, "100 Tons Plus", VS::YesNo},
    {"50100Tons", "50 - 100 Tons", kLifts, "50-100 Tons", VS::YesNo},
    {"2549Tons", "25 - 49 Tons", kLifts, "25-49 Tons", VS::YesNo},
    {"024Tons", "0 - 24 Tons", kLifts, "0-24 Tons", VS::YesNo},
    {"LongShore", "Longshore", kServices, "Longshore", VS::YesNo},
    {"Elect", "Elect", kServices, "Elect", VS::YesNo},
    {"Steam", "Steam", kServices, "Steam", VS::YesNo},
    {"NavigEquip", "Navig Equip", kServices, "Navig Equip", VS::YesNo},
    {"ElectRepair", "Elect Repair", kServices, "Elect Repair", VS::YesNo},
    {"Provisions", "Provisions", kSupplies, "Provisions", VS::YesNo},
    {"Water", "Water", kSupplies, "Water", VS::YesNo},
    {"FuelOil", "Fuel Oil", kSupplies, "Fuel Oil", VS::YesNo},
    {"DieselOil", "Diesel Oil", kSupplies, "Diesel Oil", VS::YesNo},
    {"Deck", "Deck", kSupplies, "Deck", VS::YesNo},
    {"Engine", "Engine", kSupplies, "Engine", VS::YesNo},
    {"Repair", "Repair", "", "Repair", VS::Repair},
    {"DryDock", "Dry Dock", "", "Drydock", VS::DockSize},
    {"Railway", "Railway", "", "Railway", VS::DockSize},
};

// A record text is one length byte followed by up to room bytes. A length past room is cut to
// room, and the cut is added to *note, joined by "; " to earlier notes. For example, room 30 with
// length byte 40 reads 30 bytes and notes "Name length 40 is past its room of 30 (cut)".
std::string ReadText(const char* bytes, std::size_t offset, std::size_t room, const char* field, std::string* note)
{
    std::size_t n = static_cast<unsigned char>(bytes[offset]);
    if (n > room) {
        if (note) {
            if (!note->empty()) *note += "; ";
            *note += std::string(field) + " length " + std::to_string(n) + " is past its room of " +
                     std::to_string(room) + " (cut)";
        }
        n = room;
    }
    return std::string(bytes + offset + 1, n);
}

// Text longer than room is cut. For example, "ABCDEFG" with room 5 writes length 5 and "ABCDE".
// Bytes after the new text up to room keep what the buffer already held.
void WriteText(char* bytes, std::size_t offset, std::size_t room, const std::string& text)
{
    const std::size_t n = std::min(text.size(), room);
    bytes[offset] = static_cast<char>(n);
    std::memcpy(bytes + offset + 1, text.data(), n);
}

}  // namespace

const char* LocationTypeText(int type)
{
    return type >= 0 && type < kLocationTypeCount ? kTypeTexts[type] : "";
}

const char* LocationTypePlural(int type)
{
    return type >= 0 && type < kLocationTypeCount ? kTypePlurals[type] : "";
}

// The lists are built once, on first call. Code 0 means "Unknown" in each list except yesNo, where
// 0 is "No" and 2 is "Unknown". TideHeight has no list, because its code is the value itself.
const std::vector<const char*>& PortValueTexts(PortValueSet set)
{
    static const std::vector<const char*> size = {"Unknown", "Large", "Medium", "Small", "Very Small"};
    static const std::vector<const char*> harbour = {
        "Unknown",     "Coastal Breakwater", "Coastal Natural", "Coastal Tide Gate", "Lake or Canal",
        "Open Roadstead", "River Basin",     "River Natural",   "River Tide Gate",   "Typhoon Harbor"};
    static const std::vector<const char*> shelter = {"Unknown", "Excellent", "Fair", "Good", "None", "Poor"};
    static const std::vector<const char*> depth = {
        "Unknown",    "76 Feet and Over", "71-75 Feet", "66-70 Feet", "61-65 Feet", "56-60 Feet",
        "51-55 Feet", "46-50 Feet",       "41-45 Feet", "36-40 Feet", "31-35 Feet", "26-30 Feet",
        "21-25 Feet", "16-20 Feet",       "11-15 Feet", "6-10 Feet",  "0-5 Feet"};
    static const std::vector<const char*> vessel = {"Unknown", "Over 500' Length", "Up to 500' Length"};
    static const std::vector<const char*> yesNo = {"No", "Yes", "Unknown"};
    static const std::vector<const char*> repair = {"Unknown", "Major", "Moderate", "Limited", "Emergency Only",
                                                    "None"};
    static const std::vector<const char*> dock = {"Unknown", "Large", "Medium", "Small"};
    static const std::vector<const char*> none;
    switch (set) {
    case PortValueSet::Size: return size;
    case PortValueSet::HarbourType: return harbour;
    case PortValueSet::Shelter: return shelter;
    case PortValueSet::Depth: return depth;
    case PortValueSet::VesselSize: return vessel;
    case PortValueSet::YesNo: return yesNo;
    case PortValueSet::Repair: return repair;
    case PortValueSet::DockSize: return dock;
    case PortValueSet::TideHeight: return none;
    }
    return none;
}

// Tide heights print as the number, or "Unknown" for kTideUnknown. Other sets index their list, so
// Depth code 2 gives "71-75 Feet", and a code outside the list gives "?".
std::string PortValueText(PortValueSet set, int code)
{
    if (set == PortValueSet::TideHeight) return code == kTideUnknown ? "Unknown" : std::to_string(code);
    const auto& texts = PortValueTexts(set);
    return code >= 0 && code < int(texts.size()) ? texts[std::size_t(code)] : "?";
}

// An attribute number out of range falls back to entry 0 rather than reading past the table.
const PortAttributeInfo& PortAttributeDetails(int attribute)
{
    return kAttributes[attribute >= 0 && attribute < kPortAttributeCount ? attribute : 0];
}

// Returns "" for a sound record, otherwise the first failing check. NaN and infinity fail the
// finite test. The type is checked only against its upper bound.
std::string Location::Fault() const
{
    if (!std::isfinite(Lat) || Lat < -90.0f || Lat > 90.0f) return "latitude " + std::to_string(Lat) + " is off the globe";
    if (!std::isfinite(Lon) || Lon < -180.0f || Lon > 180.0f)
        return "longitude " + std::to_string(Lon) + " is off the globe";
    if (WPType >= kLocationTypeCount) return "type " + std::to_string(WPType) + " is not a location type";
    return {};
}

Location NewLocation()
{
    return Location{};
}

// Encoding starts from the bytes the record was read from, so any byte no field covers is written
// back unchanged. The fields are then laid over it.
std::array<char, kLocationRecordSize> EncodeLocation(const Location& loc)
{
    namespace o = location_offset;
    std::array<char, kLocationRecordSize> b = loc.raw;
    WriteText(b.data(), o::Name, kLocationNameRoom, loc.Name);
    WriteText(b.data(), o::Country, kLocationCountryRoom, loc.Country);
    WriteText(b.data(), o::Notes, kLocationNotesRoom, loc.Notes);
    b[o::LRTB_Flag] = static_cast<char>(loc.LRTB_Flag);
    b[o::Display_Flag] = static_cast<char>(loc.Display_Flag);
    b[o::Dot_Flag] = static_cast<char>(loc.Dot_Flag);
    WriteText(b.data(), o::Publication, kLocationPublicationRoom, loc.Publication);
    WriteText(b.data(), o::Chart, kLocationChartRoom, loc.Chart);
    std::memcpy(b.data() + o::Lat, &loc.Lat, 4);  // little-endian host
    std::memcpy(b.data() + o::Lon, &loc.Lon, 4);
    b[o::WPType] = static_cast<char>(loc.WPType);
    std::memcpy(b.data() + o::PortAttributes, loc.Port.data(), kPortAttributeCount);
    return b;
}

// bytes must hold at least kLocationRecordSize bytes. The whole record is first kept in raw so
// that EncodeLocation can write the unmodelled bytes back. A null note skips the notes on cut
// texts.
Location DecodeLocation(const char* bytes, std::string* note)
{
    namespace o = location_offset;
    Location loc;
    std::memcpy(loc.raw.data(), bytes, kLocationRecordSize);
    loc.Name = ReadText(bytes, o::Name, kLocationNameRoom, "Name", note);
    loc.Country = ReadText(bytes, o::Country, kLocationCountryRoom, "Country", note);
    loc.Notes = ReadText(bytes, o::Notes, kLocationNotesRoom, "Notes", note);
    loc.LRTB_Flag = static_cast<std::uint8_t>(bytes[o::LRTB_Flag]);
    loc.Display_Flag = static_cast<std::uint8_t>(bytes[o::Display_Flag]);
    loc.Dot_Flag = static_cast<std::uint8_t>(bytes[o::Dot_Flag]);
    loc.Publication = ReadText(bytes, o::Publication, kLocationPublicationRoom, "Publication", note);
    loc.Chart = ReadText(bytes, o::Chart, kLocationChartRoom, "Chart", note);
    std::memcpy(&loc.Lat, bytes + o::Lat, 4);
    std::memcpy(&loc.Lon, bytes + o::Lon, 4);
    loc.WPType = static_cast<std::uint8_t>(bytes[o::WPType]);
    std::memcpy(loc.Port.data(), bytes + o::PortAttributes, kPortAttributeCount);
    return loc;
}

// Each byte is one Latin-1 code point. Bytes of 0x80 and up become two UTF-8 bytes, so 0xE9 gives
// 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The lead byte decides the length. Sequences running past the end are taken as one stray byte,
// and stray bytes and all three- and four-byte sequences become '?'. Two-byte sequences above 0xFF
// also give '?'. The bytes after the lead are not checked. For example, 0xC3 0xA9 gives ((0x03 <<
// 6) | 0x29) = 0xE9.
std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > utf8.size()) len = 1;
        unsigned cp = c;
        if (len == 2) cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        if (len == 1 && c >= 0x80) cp = '?';  // a stray byte
        out += cp <= 0xFF && len <= 2 ? static_cast<char>(cp) : '?';
        i += len;
    }
    return out;
}

// Upper-cases ASCII letters and the Latin-1 range 0xE0 to 0xFE, except 0xF7, by subtracting 32, so
// 0xE9 becomes 0xC9. All other bytes are left as they are.
std::string UpperLatin1(std::string_view latin1)
{
    std::string out(latin1);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) ch = static_cast<char>(c - 32);
    }
    return out;
}

}  // namespace tsr2
