// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Splits a byte stream from a GPS receiver into NMEA 0183 sentences and passes on
// only whole sentences whose checksum is right. Everything else (a wrong or missing
// checksum, a line cut short by an unplugged cable, binary noise, an endless line
// without a newline) is counted and dropped, so nothing downstream sees it and no
// amount of garbage makes memory grow.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tsr2 {

class NmeaLineFilter {
public:
    // NMEA allows 82 characters; some receivers write longer proprietary lines.
    static constexpr std::size_t kMaxLine = 256;

    // Called with each good sentence, without its line end ("$GPRMC,...*1C").
    using Sink = std::function<void(std::string_view sentence)>;
    explicit NmeaLineFilter(Sink sink) : sink_(std::move(sink)) {}

    void Feed(const char* data, std::size_t size);
    void Feed(std::string_view data) { Feed(data.data(), data.size()); }
    // Drops a partial line (the source was closed or reconnected).
    void Reset() { line_.clear(); overlong_ = false; }

    std::size_t Good() const { return good_; }
    std::size_t Damaged() const { return damaged_; }

    // True for "$...*hh" (or "!...*hh") with the XOR of the characters between the
    // start character and '*' equal to hh (hex, either case).
    static bool ChecksumValid(std::string_view sentence);

private:
    void EndLine();
    Sink sink_;
    std::string line_;
    bool overlong_ = false;
    std::size_t good_ = 0, damaged_ = 0;
};

}  // namespace tsr2
