// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The instant report (InstantReportWindow): a narrow window beside the map with the
// fifteen summary figures of the active passage, in the user's order, and the
// legend bar of the quantity the map colours the track by.
#pragma once

#include "ui/UiPrompts.h"
#include "climate/InstantReport.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

// What a simulation reads from the settings record, with the month in force.
tsr2::SimulationSettings ProgramSimulationSettings(int month);

// The bar between the minimum and maximum colours.
class ColorBar : public QWidget {
    Q_OBJECT
public:
    explicit ColorBar(QWidget* parent = nullptr);
    void SetColors(const QColor& min, const QColor& max);
    QColor MinColor() const { return min_; }
    QColor MaxColor() const { return max_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor min_ = Qt::blue, max_ = Qt::red;
};

class InstantReportWindow : public QWidget {
    Q_OBJECT
public:
    InstantReportWindow(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Instant Report";
    static constexpr const char* kCalculating = "Calculating...";

    // Hooks from the main window.
    std::function<int()> month;             // pilot chart month in force (default 1)
    std::function<bool()> otherViewers;     // noon positions shown or the waypoint editor open
    std::function<void()> repaintMap;
    std::function<void()> hidden;           // the window was closed or hidden

    // The refresh every change calls.
    void RefreshInstantReport();
    // Simulates when needed and fills the items.
    void ComputeInstantReport();
    // Every value "N/A", legend bar hidden.
    void ClearInstantReport();

    // Item order (indices, top first) from the order list of the settings.
    void SetOrder(const std::vector<std::string>& names);
    const std::vector<int>& Order() const { return order_; }

    int LegendParameter() const { return legendParameter_; }
    void SetLegendParameter(int index);
    QColor MinColor() const { return bar_->MinColor(); }
    QColor MaxColor() const { return bar_->MaxColor(); }
    void SetColors(const QColor& min, const QColor& max);

    // What the map reads and writes.
    QString ValueText(int index) const;
    QLabel* TitleLabel(int index) const { return titles_[index]; }
    QLabel* ValueLabel(int index) const { return values_[index]; }
    QWidget* LegendBar() const { return legend_; }
    QLabel* lblMinValue = nullptr;
    QLabel* lblMaxValue = nullptr;
    ColorBar* colorBar() const { return bar_; }
    const tsr2::InstantReportTotals& Totals() const { return totals_; }

    // Legs of the active passage that cross land ("Leg 3 crosses land near ..."), shown
    // in red under the items; an empty list hides the line.
    void SetLandWarnings(const QStringList& warnings);
    QString LandWarningText() const;

    // Whether the last simulation (whoever ran it) ended with an error; the figures then
    // read "N/A" and the map draws plain legs instead of the coloured track.
    static bool LastSimulationFailed();

    // Reads the placement, colours and legend parameter (defaults when any is
    // missing) and keeps the window on the desktop.
    void ReadPlacement();
    void WritePlacement() const;
    // Width fixed by the widest title; height at least everything stacked.
    int FixedWidth() const;
    int MinimumHeight() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void LayItems();
    void ChooseColor(bool max);
    int LineHeight() const;

    tsr2::PassageWorkspace& ws_;
    // Prompts whose dialogs belong to this window (the given ones when they show none).
    std::unique_ptr<UiPrompts> ownPrompts_;
    UiPrompts& prompts_;
    QLabel* landWarnings_ = nullptr;
    QLabel* cycloneRisk_ = nullptr;  // the passage's cyclone risk, hidden when not known
    std::vector<int> order_;
    QLabel* titles_[tsr2::InstantReportItemCount] = {};
    QLabel* values_[tsr2::InstantReportItemCount] = {};
    QWidget* legend_ = nullptr;
    QLabel* minLabel_ = nullptr;
    QLabel* maxLabel_ = nullptr;
    ColorBar* bar_ = nullptr;
    int legendParameter_ = tsr2::DefaultLegendParameter;
    tsr2::InstantReportTotals totals_;
    bool placed_ = false;
    bool writing_ = false;
};

}  // namespace tsr2::app
