// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ColourPreferencesPage.h"

#include "ui/UiPrompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tsr2::app {

QColor ColourFromValue(int value)
{
    // Splits a stored value into its three channels. Alpha is not stored, so every colour made
    // here is opaque.
    return QColor(tsr2::ColorRed(value), tsr2::ColorGreen(value), tsr2::ColorBlue(value));
}

int ValueFromColour(const QColor& c)
{
    // Keeps red, green and blue only; any alpha of the QColor is lost on the way back.
    return tsr2::RGBColor(c.red(), c.green(), c.blue());
}

ColourSwatch::ColourSwatch(UiPrompts& prompts, const QString& title, QWidget* parent)
    : QWidget(parent), prompts_(prompts), title_(title)
{
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(this);
    button_->setFixedSize(48, 22);
    button_->setToolTip(title);
    h->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this]() { Choose(); });
}

void ColourSwatch::SetColour(const QColor& c)
{
    colour_ = c;
    // The colour shows as the button's background through a style sheet, using its #rrggbb name.
    // The same text goes into the accessible description, since the button carries no caption.
    button_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid palette(dark); }")
                               .arg(c.name()));
    button_->setAccessibleDescription(c.name());
}

bool ColourSwatch::Choose()
{
    const auto c = prompts_.ChooseColor(colour_, title_);
    // Cancelling the prompt, or getting back an invalid colour, leaves the swatch and its colour
    // as they were, emits nothing and returns false.
    if (!c || !c->isValid()) return false;
    SetColour(*c);
    // SetColour runs before the signal, so a receiver that reads Colour() already sees the new
    // value.
    emit colourChosen(*c);
    return true;
}

ColourPreferencesPage::ColourPreferencesPage(UiPrompts& prompts, QWidget* parent) : QWidget(parent)
{
    // Two columns of swatches, in the order the page has always shown them.
    struct Item {
        const char* label;
        tsr2::ColorIndex index;
        const char* name;
    };
    // The array order is the display order, not ColorIndex order. Each entry carries its own
    // index, so swatches_ is filled by index whatever the position on the page.
    static const Item items[] = {
        {"Active Passage:", tsr2::ActivePassageColor, "shpActivePassage"},
        {"Inactive Passages:", tsr2::InactivePassageColor, "shpInactivePassage"},
        {"GreatCircle Lines:", tsr2::GCLinesColor, "shpGCLines"},
        {"Water:", tsr2::WaterColor, "shpWater"},
        {"Land Outline:", tsr2::LandOutlineColor, "shpLandOutline"},
        {"Grid:", tsr2::GridColor, "shpGrid"},
        {"Scale:", tsr2::ScaleColor, "shpScale"},
        {"Selected Waypoint:", tsr2::SelectedWaypointColor, "shpSelectedWaypoint"},
        {"Land:", tsr2::LandColor, "shpLand"},
        {"Map Background:", tsr2::MapBackgroundColor, "shpMapBackground"},
        {"Grid Text:", tsr2::GridTextColor, "shpGridText"},
        {"Wind Overlay:", tsr2::WindOverlayColor, "shpWindOverlay"},
        {"Current Overlay:", tsr2::CurrentOverlayColor, "shpCurrentOverlay"},
    };
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const int perColumn = 7;
    int i = 0;
    for (const Item& it : items) {
        const QString label = QString::fromLatin1(it.label);
        // chopped(1) drops the trailing colon of the label, giving the title used for the tooltip
        // and the colour prompt.
        auto* s = new ColourSwatch(prompts, label.chopped(1), this);
        s->setObjectName(QString::fromLatin1(it.name));
        swatches_[static_cast<std::size_t>(it.index)] = s;
        // Fills the grid column by column, seven items to a column. Item 9 (Map Background), for
        // example, lands in row 9 % 7 = 2, with its label in grid column (9 / 7) * 2 = 2 and its
        // swatch in column 3.
        const int row = i % perColumn, col = (i / perColumn) * 2;
        grid->addWidget(new QLabel(label, this), row, col);
        grid->addWidget(s, row, col + 1);
        ++i;
    }
    // Only the swatch columns 1 and 3 stretch, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    v->addLayout(grid);
    // The extra area sits under the grid and above the final stretch. Widgets placed there, such
    // as the palette chooser, appear directly below the swatches.
    extra_ = new QVBoxLayout;
    v->addLayout(extra_);
    v->addStretch();
}

void ColourPreferencesPage::SetColours(const std::array<int, tsr2::ColorCount>& colours)
{
    // Value i goes to the swatch at ColorIndex i, so the array is read in ColorIndex order, not in
    // the page's display order.
    for (int i = 0; i < tsr2::ColorCount; ++i)
        swatches_[static_cast<std::size_t>(i)]->SetColour(ColourFromValue(colours[static_cast<std::size_t>(i)]));
}

std::array<int, tsr2::ColorCount> ColourPreferencesPage::Colours() const
{
    std::array<int, tsr2::ColorCount> out{};
    // Reads back in ColorIndex order, so Colours() and SetColours() round-trip the same layout.
    for (int i = 0; i < tsr2::ColorCount; ++i)
        out[static_cast<std::size_t>(i)] = ValueFromColour(swatches_[static_cast<std::size_t>(i)]->Colour());
    return out;
}

}  // namespace tsr2::app
