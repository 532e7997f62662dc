// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped database as the builder writes it, and `tsr2 locations` on it.
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const std::string kShipped = std::string(TSR2_SHARE_DIR) + "/loc2.bin";

const tsr2::LocationLoad& Shipped()
{
    static const tsr2::LocationLoad db = tsr2::LoadLocations(kShipped);
    return db;
}

const tsr2::Location* Find(const std::string& name, int type)
{
    for (const auto& l : Shipped().records)
        if (l.Name == name && l.WPType == type) return &l;
    return nullptr;
}

TEST(ShippedLocations, CountsPerType)
{
    const auto& db = Shipped();
    ASSERT_TRUE(db.ok()) << db.error;
    EXPECT_TRUE(db.notes.empty()) << db.notes.front();
    std::array<int, tsr2::kLocationTypeCount> n{};
    for (const auto& l : db.records) ++n[l.WPType];
    // The World Port Index's size classes (the 131 ports of unknown size count as very small).
    EXPECT_EQ(n[tsr2::TypeLargePort], 174);
    EXPECT_EQ(n[tsr2::TypeMediumPort], 367);
    EXPECT_EQ(n[tsr2::TypeSmallPort], 1017);
    EXPECT_EQ(n[tsr2::TypeVerySmallPort], 2116 + 131);
    EXPECT_EQ(n[tsr2::TypeCity], 7343);
    EXPECT_EQ(n[tsr2::TypeCountry], 357);
    EXPECT_GT(n[tsr2::TypeLighthouse], 1000);
    EXPECT_GT(n[tsr2::TypeLightShip], 5);
    for (int t : {tsr2::TypeBuoyLight, tsr2::TypeBuoyRed, tsr2::TypeBuoyGreen, tsr2::TypeObstruction,
                  tsr2::TypeRocksReef, tsr2::TypeOther})
        EXPECT_EQ(n[std::size_t(t)], 0) << tsr2::LocationTypeText(t);
    for (const auto& l : db.records) {
        ASSERT_TRUE(l.IsSound()) << l.Name;
        if (tsr2::IsPortType(l.WPType) || l.WPType == tsr2::TypeCountry) {
            EXPECT_EQ(l.Display_Flag, 1) << l.Name;
        }
    }
}

TEST(ShippedLocations, KnownPlaces)
{
    struct Known {
        const char* name;
        int type;
        double lat, lon;
        int harborSize;  // -1: not a port
    };
    const Known known[] = {
        {"Horta", tsr2::TypeSmallPort, 38.533333, -28.633333, 3},
        {"Papeete", tsr2::TypeSmallPort, -17.533333, -149.583333, 3},
        {"Cape Town", tsr2::TypeLargePort, -33.916667, 18.416667, 1},
        {"Lisbon", tsr2::TypeCity, 38.7227, -9.1449, -1},
        {"Fastnet Rock", tsr2::TypeLighthouse, 51.38919, -9.60289, -1},
    };
    for (const Known& k : known) {
        const tsr2::Location* l = Find(k.name, k.type);
        ASSERT_NE(l, nullptr) << k.name;
        EXPECT_NEAR(l->Lat, k.lat, 1e-4) << k.name;
        EXPECT_NEAR(l->Lon, k.lon, 1e-4) << k.name;
        if (k.harborSize >= 0) {
            EXPECT_EQ(l->port(tsr2::HarborSize), k.harborSize) << k.name;
        }
    }
    const tsr2::Location* horta = Find("Horta", tsr2::TypeSmallPort);
    EXPECT_EQ(horta->Country, "Portugal");
    EXPECT_EQ(horta->port(tsr2::HarborType), 1);  // Coastal Breakwater
    EXPECT_EQ(horta->port(tsr2::Shelter), 2);     // Fair
    EXPECT_EQ(horta->port(tsr2::Repair), 3);      // Limited
    EXPECT_EQ(horta->port(tsr2::Anchorage), 1);   // 23.2 m = 76.1 ft: "76 Feet and Over"
}

TEST(LocationsCommand, FindShowNearAndErrors)
{
    using tsr2::test::RunTsr2;
    const std::string file = " --file " + kShipped;
    auto r = RunTsr2("locations find horta --json" + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"name\": \"Horta\""), std::string::npos) << r.out;
    r = RunTsr2("locations near 38.53 -28.63 --radius 5 --type 2" + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Horta"), std::string::npos) << r.out;
    r = RunTsr2("locations show 0 --json" + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"port\": {"), std::string::npos);
    r = RunTsr2("locations show 99999999" + file);
    EXPECT_EQ(r.status, 1) << r.out;
    r = RunTsr2("locations near 95 0" + file);
    EXPECT_EQ(r.status, 2) << r.out;
    r = RunTsr2("locations list --file /nonexistent/LOC2.BIN");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("/nonexistent/LOC2.BIN"), std::string::npos) << r.out;
    r = RunTsr2("locations --help");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
