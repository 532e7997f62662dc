// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The thematic map's legend ("Legend": a tool window on top, the parameter's title,
// one line per class with its colour in the right quarter, and the two colour
// shapes that start and end the colour ramp) and the small progress window shown
// while a slow build runs.
#pragma once

#include "map/ThematicMap.h"
#include "ui/UiPrompts.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;

namespace tsr2::app {

class UiPrompts;

class ThematicLegend : public QWidget {
    Q_OBJECT
public:
    explicit ThematicLegend(UiPrompts& prompts, QWidget* parent = nullptr);

    // Reads the frame's place ("LegendTop", "LegendLeft"; without them the window goes
    // near the lower right of the main window) and the colours ("MinOverlayColor",
    // "MaxOverlayColor": the user's own when both are stored; the default scale
    // otherwise). The window is kept on a screen.
    void readPlacement();
    // Writes the place, and the colours when they are the user's own (the default scale
    // is not stored, so that a later default reaches everyone who never chose).
    void writePlacement() const;

    void setLines(const tsr2::ThematicLegendLines& lines);
    // The two ends of the scale, as the MinColor and MaxColor shapes show them.
    QColor minColour() const { return colours_.low(); }
    QColor maxColour() const { return colours_.high(); }
    const tsr2::ThematicColours& colours() const { return colours_; }
    void setColours(const tsr2::ThematicColours& colours);
    void setColours(const QColor& minColour, const QColor& maxColour);
    // The MinColor / MaxColor shapes: asks for a colour (the other end keeps its
    // colour), then `reclassify` runs either way.
    void chooseColour(bool maximum);
    // Back to the default scale (the shapes' menu), then `reclassify`.
    void useDefaultColours();

    // The pair of colours earlier versions stored whether or not the user chose them
    // (blue and red): read as the default scale.
    static bool IsFormerDefault(int storedMin, int storedMax);

    std::function<void()> reclassify;

    QLabel* titleLabel() const { return title_; }
    QListWidget* breaks() const { return list_; }

protected:
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PaintShapes();

    // Prompts whose dialogs belong to this window (the given ones when they show none).
    std::unique_ptr<UiPrompts> ownPrompts_;
    UiPrompts& prompts_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* minShape_ = nullptr;
    QLabel* maxShape_ = nullptr;
    tsr2::ThematicColours colours_;
    bool placed_ = false;
};

class OverlayWaitWindow : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWaitWindow(QWidget* parent = nullptr);
    // Centres the window on `over` and shows it.
    void showOver(QWidget* over);
    QProgressBar* progressBar() const { return bar_; }

private:
    QProgressBar* bar_ = nullptr;
};

}  // namespace tsr2::app
