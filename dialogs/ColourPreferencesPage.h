// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Colors" page of the preferences: one swatch per map colour, each opening the
// colour dialog. Kept apart from the rest of the dialog so further colour choices
// (whole palettes, say) can join it without touching the other pages.
#pragma once

#include "settings/Settings.h"

#include <QWidget>
#include <array>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace tsr2::app {

class UiPrompts;

// A button showing a colour; a click asks for another through the prompts.
class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    ColourSwatch(UiPrompts& prompts, const QString& title, QWidget* parent = nullptr);
    QColor Colour() const { return colour_; }
    void SetColour(const QColor& c);
    // Asks for a colour (as a click does); true when one was chosen.
    bool Choose();
    QPushButton* Button() const { return button_; }

signals:
    void colourChosen(const QColor& colour);

private:
    UiPrompts& prompts_;
    QString title_;
    QColor colour_;
    QPushButton* button_ = nullptr;
};

// QColor of a stored colour value (red + 256 green + 65536 blue) and back.
QColor ColourFromValue(int value);
int ValueFromColour(const QColor& colour);

class ColourPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit ColourPreferencesPage(UiPrompts& prompts, QWidget* parent = nullptr);

    // The 13 colours in the settings' order (tsr2::ColorIndex).
    void SetColours(const std::array<int, tsr2::ColorCount>& colours);
    std::array<int, tsr2::ColorCount> Colours() const;
    ColourSwatch* Swatch(tsr2::ColorIndex index) const { return swatches_[static_cast<std::size_t>(index)]; }

    // Where further colour controls go, under the swatches.
    QVBoxLayout* ExtraArea() const { return extra_; }

private:
    std::array<ColourSwatch*, tsr2::ColorCount> swatches_{};
    QVBoxLayout* extra_ = nullptr;
};

}  // namespace tsr2::app
