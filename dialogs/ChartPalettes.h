// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sets of map colours: "Classic" (the program's own colours, the default),
// "Chart" (pale blue sea, buff land, dark coastline and haloed labels, as on a paper
// or plotter chart) and "Night" (dark and red, to keep night vision at the chart table:
// the windows, tool bars and dialogs turn dark and red with the map).
// Choosing one sets the 13 colour values; each colour can still be changed afterwards.
#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QComboBox;

namespace tsr2::app {

class ColourPreferencesPage;

// The setting holding the name of the palette last chosen ("Classic" when missing).
inline constexpr const char* kChartPaletteSetting = "ChartPalette";

struct ChartPalette {
    QString name;
    std::array<int, tsr2::ColorCount> colours{};  // in tsr2::ColorIndex order
    bool labelHalo = false;  // labels drawn with a ring of the sea colour
    bool nightWindows = false;  // every window in the night look too (WindowLook), not the map alone
};

const std::vector<ChartPalette>& ChartPalettes();
// By name without regard to case; the classic palette for an unknown name.
const ChartPalette& ChartPaletteNamed(const QString& name);
// The palette in the settings.
const ChartPalette& StoredChartPalette();
// Puts every window in the look the palette asks for.
void ApplyWindowLookOf(const ChartPalette& palette);

// The palette list under the colour swatches. Choosing an entry sets every swatch and
// calls `preview` so the map shows it at once; OK stores the name with the colours.
class ChartPaletteChooser : public QWidget {
    Q_OBJECT
public:
    // Places itself in the page's extra area.
    explicit ChartPaletteChooser(ColourPreferencesPage* page);

    std::function<void(const std::array<int, tsr2::ColorCount>& colours, bool labelHalo)> preview;

    QString current() const;
    void setCurrent(const QString& name);  // selects without changing the swatches
    void choose(const QString& name);      // as the user's choice: swatches and preview
    QComboBox* list() const { return list_; }

private:
    ColourPreferencesPage* page_;
    QComboBox* list_ = nullptr;
};

}  // namespace tsr2::app
