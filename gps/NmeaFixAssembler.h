// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds one position fix per receiver cycle from checked NMEA 0183 sentences.
//
// A receiver sends several sentences about the same moment (RMC, GGA, GLL, VTG, ZDA),
// in an order of its own, and a serial line or a network may deliver them one by one
// or many cycles at once. The time stamp in each sentence says which moment it
// describes, so sentences are gathered by time stamp and a fix is made from the
// sentences of that moment only: never from a sentence that says it has no fix (RMC
// status V, GGA quality 0, GLL status V, mode indicator N), never from a field of an
// earlier moment, and never from a value out of its range. An empty field gives no
// value, not the last one.
//
// A cycle is complete when the next moment's first sentence arrives, or as soon as it
// holds every kind of sentence the previous cycle held (so a steady receiver is not
// reported a cycle late), or when the caller flushes it after a pause in the data. A
// sentence of a cycle already complete adds nothing to its fix, except that its date is
// carried on to the next cycles. VTG carries no time stamp: it belongs to the cycle
// under way.
//
// Plain C++: tested on tables of sentence streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tsr2 {

struct NmeaFix {
    // The UTC date: from RMC or ZDA of the same cycle, else carried on from the last
    // dated cycle (a day on when the time of day passed midnight). Two-digit years
    // 80..99 are 1980..1999 and 00..79 are 2000..2079 (GPS time starts in 1980).
    bool hasDate = false;
    int year = 0, month = 0, day = 0;
    std::int64_t msOfDay = 0;  // UTC time of day from the sentences' time stamp, ms
    double lat = 0, lon = 0;   // degrees, north and east positive
    double speedKnots = 0;     // NaN when this cycle gave none
    double course = 0;         // degrees true, [0, 360); NaN when this cycle gave none
};

class NmeaFixAssembler {
public:
    // Beyond this a speed field is damaged (no vessel or airliner goes that fast).
    static constexpr double kMaxSpeedKnots = 1000.0;

    using Sink = std::function<void(const NmeaFix&)>;
    explicit NmeaFixAssembler(Sink sink) : sink_(std::move(sink)) {}

    // One sentence whose checksum was checked ("$GPRMC,...*hh", no line end).
    void Sentence(std::string_view sentence);
    // Completes the cycle under way (the data paused); its late sentences are dropped.
    void Flush();
    // Forgets everything (the source was closed or changed).
    void Reset();
    // True while a cycle has sentences that were not yet made into a fix.
    bool Pending() const { return open_ && !current_.done; }

private:
    enum Kind : unsigned { kRmc = 1, kGga = 2, kGll = 4, kVtg = 8, kZda = 16 };

    struct Cycle {
        std::int64_t msOfDay = -1;
        unsigned kinds = 0;
        bool done = false;            // made into a fix (or found void) already
        bool reported = false;        // and that fix given out
        bool positionVoid = false;    // a sentence of this moment said "no fix"
        bool hasPosition = false;
        int positionRank = 0;         // GGA before RMC before GLL
        double lat = 0, lon = 0;
        bool rmcValid = false;
        double rmcSpeed = 0, rmcCourse = 0;  // NaN when empty or out of range
        bool vtgValid = false;
        double vtgSpeed = 0, vtgCourse = 0;
        bool hasDate = false;
        int year = 0, month = 0, day = 0;
    };

    void Begin(std::int64_t msOfDay);
    void Finish();
    void Rmc(std::string_view fields);
    void Gga(std::string_view fields);
    void Gll(std::string_view fields);
    void Vtg(std::string_view fields);
    void Zda(std::string_view fields);
    // Joins the cycle of this time stamp (starting it when it is a new moment); false
    // when the sentence cannot be placed.
    bool Join(std::int64_t msOfDay, unsigned kind);
    void SetPosition(double lat, double lon, int rank);
    // A date from a valid RMC or a ZDA of the cycle under way.
    void Date(int year, int month, int day);
    void AfterSentence();

    Sink sink_;
    Cycle current_;
    bool open_ = false;
    unsigned previousKinds_ = 0;  // the kinds the last complete cycle held
    bool lastDated_ = false;
    int lastYear_ = 0, lastMonth_ = 0, lastDay_ = 0;
    std::int64_t lastMsOfDay_ = 0;
};

}  // namespace tsr2
