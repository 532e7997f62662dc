// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ChartPalettes.h"

#include "ui/WindowLook.h"
#include "dialogs/ColourPreferencesPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tsr2::app {

using tsr2::RGBColor;

// Built once, on the first call, as a function-local static, so the references this and
// ChartPaletteNamed hand out stay valid for the rest of the program. The order here is the order
// the chooser's list shows. Classic takes its colours from tsr2::DefaultColors(). Chart sets
// labelHalo. Night sets only the fourth field, nightWindows, so it changes the window look but
// draws no label halo.
const std::vector<ChartPalette>& ChartPalettes()
{
    // Order of the colours: active passage, inactive passage, great-circle lines, scale,
    // land, water, land outline, grid, grid text, background, selected waypoint,
    // wind overlay, current overlay.
    static const std::vector<ChartPalette> palettes = {
        {QStringLiteral("Classic"), tsr2::DefaultColors(), false},
        {QStringLiteral("Chart"),
         {RGBColor(200, 0, 140), RGBColor(110, 110, 120), RGBColor(0, 60, 170), RGBColor(40, 40, 40),
          RGBColor(242, 228, 186), RGBColor(204, 228, 246), RGBColor(70, 55, 35), RGBColor(150, 172, 196),
          RGBColor(35, 55, 90), RGBColor(228, 234, 240), RGBColor(255, 190, 0), RGBColor(0, 90, 200),
          RGBColor(0, 130, 90)},
         true},
        {QStringLiteral("Night"),
         {RGBColor(255, 70, 40), RGBColor(120, 35, 20), RGBColor(170, 45, 20), RGBColor(200, 50, 30),
          RGBColor(55, 18, 10), RGBColor(18, 4, 4), RGBColor(140, 40, 20), RGBColor(80, 22, 14),
          RGBColor(170, 55, 30), RGBColor(0, 0, 0), RGBColor(255, 130, 0), RGBColor(210, 60, 30),
          RGBColor(160, 80, 20)},
         false, true},
    };
    return palettes;
}

const ChartPalette& ChartPaletteNamed(const QString& name)
{
    // Compares without regard to case and returns the first match. An empty or unknown name falls
    // through to the front entry, Classic.
    for (const ChartPalette& p : ChartPalettes())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return ChartPalettes().front();
}

const ChartPalette& StoredChartPalette()
{
    // "Classic" stands in when the setting is missing. A stored name that matches no palette also
    // ends at Classic, through ChartPaletteNamed.
    return ChartPaletteNamed(QString::fromStdString(tsr2::ReadString(kChartPaletteSetting, "Classic")));
}

void ApplyWindowLookOf(const ChartPalette& palette)
{
    // Only the nightWindows flag decides. Every palette without it puts the windows in the desktop
    // look, whatever its map colours.
    ApplyWindowLook(palette.nightWindows ? WindowLook::Night : WindowLook::Desktop);
}

ChartPaletteChooser::ChartPaletteChooser(ColourPreferencesPage* page) : QWidget(page), page_(page)
{
    setObjectName(QStringLiteral("pnlChartPalette"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Chart &Palette:"));
    list_ = new QComboBox;
    list_->setObjectName(QStringLiteral("cbChartPalette"));
    for (const ChartPalette& p : ChartPalettes()) list_->addItem(p.name);
    list_->setToolTip(QStringLiteral("Sets every map colour at once; single colours can be changed afterwards."));
    label->setBuddy(list_);
    h->addWidget(label);
    h->addWidget(list_, 1);
    page_->ExtraArea()->addWidget(this);
    // activated fires only on a choice made in the list itself, not on setCurrentText. A
    // programmatic selection through setCurrent therefore never reaches choose.
    connect(list_, &QComboBox::activated, this, [this](int i) { choose(list_->itemText(i)); });
}

QString ChartPaletteChooser::current() const { return list_->currentText(); }

void ChartPaletteChooser::setCurrent(const QString& name)
{
    // Signals are blocked so that selecting an entry here never sets the swatches or calls
    // preview. The name goes through ChartPaletteNamed first, so an unknown name selects Classic.
    const QSignalBlocker block(list_);
    list_->setCurrentText(ChartPaletteNamed(name).name);
}

void ChartPaletteChooser::choose(const QString& name)
{
    const ChartPalette& p = ChartPaletteNamed(name);
    // Selects the palette's own spelling of its name. A name typed in another case, or an unknown
    // one, still shows the entry that is actually applied.
    setCurrent(p.name);
    page_->SetColours(p.colours);
    // preview is optional. When it is unset, only the swatches change and the map waits for OK.
    if (preview) preview(p.colours, p.labelHalo);
}

}  // namespace tsr2::app
