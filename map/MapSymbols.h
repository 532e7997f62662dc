// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Location symbols: the character codes of the classic Wingdings symbol font,
// drawn with a free font that has the same pictures at their Unicode places.
#pragma once

#include <QString>

namespace tsr2 {

// The Unicode character showing the picture of Wingdings code 32..255 (space for
// codes without a picture, and for codes outside that range).
char32_t WingdingsToUnicode(int code);

// The font family used in place of "Wingdings" (Symbola, falling back to DejaVu Sans).
QString SymbolFontFamily();

}  // namespace tsr2
