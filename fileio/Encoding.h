// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Texts in passage and profile files are single-byte Windows-1252; the rest of the
// program (and this system's file names) speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tsr2 {

// Every byte maps to a character; the five unassigned bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same value, as the system code page does.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters with no Windows-1252 byte become '?' and clear *lossless when given.
// Malformed UTF-8 bytes are taken as Windows-1252 bytes as they are.
std::string Utf8ToCp1252(std::string_view utf8, bool* lossless = nullptr);

// True when `text` is well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);

// User text (notes, names, setting values) made safe to print on a terminal: every
// control character, tab and line breaks included, is shown as an escape instead of
// acting on the terminal: "\x1b" for C0 controls, DEL and bytes that are not UTF-8,
// "\u009b" for the C1 controls. Everything else is kept. For text output only; JSON
// output has its own escapes. `keepLineFeeds` keeps "\n" for text of several lines.
std::string EscapeControlCharacters(std::string_view utf8, bool keepLineFeeds = false);
// EscapeControlCharacters of a stored (Windows-1252) text.
std::string ShownText(std::string_view cp1252);

}  // namespace tsr2
