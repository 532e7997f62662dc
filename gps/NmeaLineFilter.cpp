// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/NmeaLineFilter.h"

namespace tsr2 {

namespace {
// Returns the value 0 to 15 of one hex digit in either case, or -1 for any other character, which
// the caller treats as a bad checksum.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool NmeaLineFilter::ChecksumValid(std::string_view s)
{
    // The shortest form accepted is "$*00": a start character, nothing between, a star and two
    // digits. Its empty XOR of 0 matches, so it counts as good.
    if (s.size() < 4 || (s[0] != '$' && s[0] != '!')) return false;
    // The checksum must be the last three characters, with nothing after the two digits. Line ends
    // are never in the buffer, because Feed stops at them.
    const std::size_t star = s.size() - 3;
    if (s[star] != '*') return false;
    const int hi = HexDigit(s[star + 1]), lo = HexDigit(s[star + 2]);
    if (hi < 0 || lo < 0) return false;
    unsigned char sum = 0;
    // Worked example for "$A*41": the only character is 'A' (0x41), so the sum is 0x41; hi 4 and
    // lo 1 give (4 << 4) | 1 = 0x41, so the sentence is valid.
    for (std::size_t i = 1; i < star; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c > 0x7E || c == '$' || c == '*') return false;  // printable ASCII only
        sum ^= c;
    }
    return sum == ((hi << 4) | lo);
}

void NmeaLineFilter::EndLine()
{
    // A line that grew too long counts once as damaged, however many bytes it had.
    if (overlong_) {
        ++damaged_;
    } else if (!line_.empty()) {
        if (ChecksumValid(line_)) {
            ++good_;
            sink_(line_);
        } else {
            ++damaged_;
        }
    }
    line_.clear();
    overlong_ = false;
}

void NmeaLineFilter::Feed(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            // Bytes before the first start character on a line stay in the buffer. Such a line
            // then fails the checksum and counts as damaged.
            EndLine();
        } else if (c == '$' || c == '!') {
            // A new sentence starts: whatever came before it on this line is damaged.
            if (!line_.empty() || overlong_) EndLine();
            line_.push_back(c);
        } else if (!overlong_) {
            // Once the buffer reaches kMaxLine characters, the next byte discards it. Later bytes
            // are ignored until a line end or a new start character, so the buffer never holds
            // more than kMaxLine characters.
            if (line_.size() >= kMaxLine) {
                overlong_ = true;
                line_.clear();
            } else {
                line_.push_back(c);
            }
        }
    }
}

}  // namespace tsr2
