// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One place of the user's locations database ("LOC2.BIN"): a port, city, light,
// buoy, danger, country or other named position, as a 420-byte little-endian
// record. The file is these records back to back, without a header; record i
// starts at byte 420 x i. Texts are one length byte followed by room for the
// longest allowed text, in single-byte Latin-1 characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

inline constexpr std::size_t kLocationRecordSize = 420;
inline constexpr int kLocationTypeCount = 14;
inline constexpr int kPortAttributeCount = 64;

// Room of each text field, in characters (the field is one byte longer).
inline constexpr std::size_t kLocationNameRoom = 25;
inline constexpr std::size_t kLocationCountryRoom = 25;
inline constexpr std::size_t kLocationNotesRoom = 255;
inline constexpr std::size_t kLocationPublicationRoom = 15;
inline constexpr std::size_t kLocationChartRoom = 15;

// Byte offsets of the record's fields.
namespace location_offset {
inline constexpr std::size_t Name = 0, Country = 26, Notes = 52, LRTB_Flag = 308, Display_Flag = 309,
                             Dot_Flag = 310, Publication = 311, Chart = 327, Lat = 344, Lon = 348,
                             WPType = 352, PortAttributes = 353;
}

// Location types (WPType). Codes 0 to 3 are ports, the only ones whose port
// attributes mean something.
enum LocationType : std::uint8_t {
    TypeLargePort = 0, TypeMediumPort, TypeSmallPort, TypeVerySmallPort, TypeCity, TypeBuoyLight, TypeBuoyRed,
    TypeBuoyGreen, TypeLighthouse, TypeObstruction, TypeRocksReef, TypeLightShip, TypeCountry, TypeOther
};
inline bool IsPortType(int type) { return type >= 0 && type <= 3; }

// "Large Port" ... "Other" (the editor's type list).
const char* LocationTypeText(int type);
// "Large Ports" ... "Other" (the class selector and the overlay menu).
const char* LocationTypePlural(int type);

// The value sets of the port attributes; a code is the position of its text.
enum class PortValueSet { Size, HarbourType, Shelter, Depth, VesselSize, YesNo, Repair, DockSize, TideHeight };
// The texts of a value set in code order (empty for the tide height, a plain number).
const std::vector<const char*>& PortValueTexts(PortValueSet set);
// The text of `code` in `set` ("Unknown" for a tide of 99, the number for other tides,
// "?" for a code outside the set).
std::string PortValueText(PortValueSet set, int code);

// Yes/no codes and the tide's unknown mark.
inline constexpr std::uint8_t kNo = 0, kYes = 1, kUnknownYesNo = 2, kTideUnknown = 99;

// The port attributes in record order (offset 353 + index).
enum PortAttribute : int {
    HarborSize = 0, HarborType, Shelter, TideRestrictions, Swell, Ice, OtherRestrictions, OverheadLimits, Channel,
    Anchorage, CargoPier, OilTerminal, Tide, MaxSizeVessel, GoodHoldingGround, TurningArea, FirstPortOfEntry,
    USRepresentative, ETAMessage, PilotageCompulsory, PilotageAvailable, PilotageLocalAssist, PilotageAdvisable,
    TugsSalvage, TugsAssist, QuarantinePratique, QuarantineDerattCert, QuarantineOther, CommTelephone,
    CommTelegraph, CommRadio, CommRadioTel, CommAir, CommRail, LoadWharves, LoadAnchor, LoadMedMoor,
    LoadBeachMoor, LoadIceMoor, MedicalFacilities, GarbageDisposal, Degauss, DirtyBallast, CraneFixed,
    CraneMobile, CraneFloating, Lift100TonsPlus, Lift50to100Tons, Lift25to49Tons, Lift0to24Tons,
    ServiceLongShore, ServiceElect, ServiceSteam, ServiceNavigEquip, ServiceElectRepair, SupplyProvisions,
    SupplyWater, SupplyFuelOil, SupplyDieselOil, SupplyDeck, SupplyEngine, Repair, DryDock, Railway,
    PortAttributeEnd
};
static_assert(PortAttributeEnd == kPortAttributeCount);

struct PortAttributeInfo {
    const char* field;  // the record field's name, e.g. "TideRestrictions"
    const char* label;  // the editor's label, e.g. "Tide"
    const char* group;  // the editor's heading ("Entrance Restrictions"), or "" when none
    const char* column; // the port grid's column caption
    PortValueSet set;
};
const PortAttributeInfo& PortAttributeDetails(int attribute);

struct Location {
    std::string Name;        // up to 25 characters, Latin-1
    std::string Country;     // up to 25
    std::string Notes;       // up to 255
    std::uint8_t LRTB_Flag = 0;     // carried over from the legacy file, not interpreted
    std::uint8_t Display_Flag = 1;  // 1: drawn on the map
    std::uint8_t Dot_Flag = 0;      // not interpreted
    std::string Publication;  // up to 15
    std::string Chart;        // up to 15
    float Lat = 0, Lon = 0;   // decimal degrees, north and east positive
    std::uint8_t WPType = TypeOther;
    std::array<std::uint8_t, kPortAttributeCount> Port{};

    // The record as read, so that writing an unchanged record gives back the same
    // bytes (reserved bytes and bytes past a text's length are not significant but
    // are kept). Zero for a new record.
    std::array<char, kLocationRecordSize> raw{};

    std::uint8_t port(int attribute) const { return Port[std::size_t(attribute)]; }

    // Why the record cannot be placed on the map (a position off the globe, a type
    // outside 0..13); empty when it is sound.
    std::string Fault() const;
    bool IsSound() const { return Fault().empty(); }
};

// A new location: type Other, drawn on the map, everything else zero.
Location NewLocation();

// The 420 bytes of `loc`: its raw bytes with every field written over them; texts
// cut to their room.
std::array<char, kLocationRecordSize> EncodeLocation(const Location& loc);

// The record in `bytes` (420 of them). A text length past its room is cut to the
// room and noted in `note` (when given); nothing else is checked here.
Location DecodeLocation(const char* bytes, std::string* note = nullptr);

// Texts of the file are Latin-1; the rest of the program speaks UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// Characters outside Latin-1 become '?'.
std::string Utf8ToLatin1(std::string_view utf8);

// Upper case of a Latin-1 text (accented letters included).
std::string UpperLatin1(std::string_view latin1);

}  // namespace tsr2
