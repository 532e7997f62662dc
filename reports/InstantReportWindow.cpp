// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/InstantReportWindow.h"

#include "settings/SimulationSettings.h"

#include "climate/CycloneClimatology.h"
#include "passage/Passage.h"
#include "settings/Settings.h"
#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <exception>

namespace tsr2::app {

namespace {

// Stored colours are single integers split into channels by the tsr2 colour helpers; ToStored
// packs them back the same way.
QColor FromStored(int c)
{
    return QColor(tsr2::ColorRed(c), tsr2::ColorGreen(c), tsr2::ColorBlue(c));
}

int ToStored(const QColor& c)
{
    return tsr2::RGBColor(c.red(), c.green(), c.blue());
}

// ReadPlacement uses the stored colours and legend parameter only when all six of these settings
// exist.
const char* const kPlacementValues[] = {"InstantReportTop", "InstantReportLeft", "InstantReportHeight",
                                        "MinColor",         "MaxColor",          "LegendParameter"};
const WindowPlaceNames kPlace{"InstantReportTop", "InstantReportLeft", "", "InstantReportHeight"};

}  // namespace

tsr2::SimulationSettings ProgramSimulationSettings(int month)
{
    return tsr2::SimulationSettingsFrom(tsr2::Settings, month);
}

ColorBar::ColorBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorBar"));
}

void ColorBar::SetColors(const QColor& min, const QColor& max)
{
    min_ = min;
    max_ = max;
    update();
}

// The gradient runs left to right from the min colour to the max colour. The frame is drawn one
// pixel in from the right and bottom edges so that it stays inside the widget.
void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, min_);
    g.setColorAt(1, max_);
    p.fillRect(rect(), g);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// prompts_ binds to the window's own prompts when ForWindow returns one, and to the given prompts
// otherwise. This relies on ownPrompts_ being declared before prompts_.
InstantReportWindow::InstantReportWindow(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ws_(ws),
      ownPrompts_(prompts.ForWindow(this)),
      prompts_(ownPrompts_ ? *ownPrompts_ : prompts)
{
    setObjectName(QStringLiteral("InstantReportWindow"));
    setWindowTitle(QString::fromLatin1(kCaption));
    for (int i = 0; i < tsr2::InstantReportItemCount; ++i) {
        titles_[i] = new QLabel(QString::fromLatin1(tsr2::InstantReportCaption(i)), this);
        titles_[i]->setObjectName(QStringLiteral("lblTitle%1").arg(i));
        titles_[i]->setCursor(Qt::PointingHandCursor);
        titles_[i]->setToolTip(QStringLiteral("Colour the track by this value"));
        // The filter routes clicks on a title to eventFilter, where they choose the legend
        // parameter.
        titles_[i]->installEventFilter(this);
        values_[i] = new QLabel(QStringLiteral("N/A"), this);
        values_[i]->setObjectName(QStringLiteral("lblValue%1").arg(i));
        values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = values_[i]->font();
        f.setBold(true);
        values_[i]->setFont(f);
    }
    legend_ = new QWidget(this);
    legend_->setObjectName(QStringLiteral("pnlLegend"));
    minLabel_ = new QLabel(QStringLiteral("Min"), legend_);
    minLabel_->setObjectName(QStringLiteral("lblMin"));
    maxLabel_ = new QLabel(QStringLiteral("Max"), legend_);
    maxLabel_->setObjectName(QStringLiteral("lblMax"));
    for (QLabel* l : {minLabel_, maxLabel_}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Choose the colour"));
        l->installEventFilter(this);
    }
    bar_ = new ColorBar(legend_);
    lblMinValue = new QLabel(legend_);
    lblMinValue->setObjectName(QStringLiteral("lblMinValue"));
    landWarnings_ = new QLabel(this);
    landWarnings_->setObjectName(QStringLiteral("lblLandWarnings"));
    landWarnings_->setWordWrap(true);
    landWarnings_->setStyleSheet(QStringLiteral("color: #c00000;"));
    landWarnings_->hide();
    cycloneRisk_ = new QLabel(this);
    cycloneRisk_->setObjectName(QStringLiteral("lblCycloneRisk"));
    cycloneRisk_->setWordWrap(true);
    cycloneRisk_->setToolTip(QStringLiteral(
        "The chance that a tropical cyclone centre passes within 150 NM while under way: each segment adds its "
        "cell's chance for the month times the share of the month spent there."));
    cycloneRisk_->hide();
    lblMaxValue = new QLabel(legend_);
    lblMaxValue->setObjectName(QStringLiteral("lblMaxValue"));
    lblMaxValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legend_->hide();

    order_ = tsr2::InstantReportOrder(tsr2::Settings.IRParams);
    // The width is fixed to fit the caption "Boat Speed Made Good:" plus 21 pixels of margins.
    setFixedWidth(FixedWidth());
    setMinimumHeight(MinimumHeight());
    LayItems();
}

int InstantReportWindow::LineHeight() const
{
    return titles_[0]->sizeHint().height() + 3;
}

int InstantReportWindow::FixedWidth() const
{
    return titles_[0]->fontMetrics().horizontalAdvance(QStringLiteral("Boat Speed Made Good:")) + 21;
}

int InstantReportWindow::MinimumHeight() const
{
    const int lh = LineHeight();
    // There is room for every item (a title line, a value line and a 2 px gap) and one more block
    // of the same size for the legend, plus 64 pixels. For example, with lh = 20 and N items the
    // minimum is 42 + 42N + 64.
    return (2 * lh + 2) + tsr2::InstantReportItemCount * (2 * lh + 2) + 64;
}

void InstantReportWindow::SetOrder(const std::vector<std::string>& names)
{
    order_ = tsr2::InstantReportOrder(names);
    LayItems();
}

void InstantReportWindow::SetLegendParameter(int index)
{
    // An index read from settings that lies outside the items falls back to the default legend
    // parameter.
    legendParameter_ = index >= 0 && index < tsr2::InstantReportItemCount ? index : tsr2::DefaultLegendParameter;
    LayItems();
}

void InstantReportWindow::SetColors(const QColor& min, const QColor& max)
{
    bar_->SetColors(min, max);
}

QString InstantReportWindow::ValueText(int index) const
{
    return index >= 0 && index < tsr2::InstantReportItemCount ? values_[index]->text() : QString();
}

void InstantReportWindow::LayItems()
{
    const int lh = LineHeight();
    const int w = width() - 8;
    int y = 4;
    // Items are stacked in order_ from y = 4. The legend block goes directly under the item it
    // colours, and only while it is shown.
    for (int idx : order_) {
        titles_[idx]->setGeometry(4, y, w, lh);
        values_[idx]->setGeometry(4, y + lh, w, lh);
        y += 2 * lh + 2;
        if (idx == legendParameter_ && !legend_->isHidden()) {
            // Two lines: the bar between "Min" and "Max", the end values below it.
            legend_->setGeometry(4, y, w, 2 * lh);
            const int mw = std::max(minLabel_->sizeHint().width(), maxLabel_->sizeHint().width());
            minLabel_->setGeometry(0, 0, mw, lh);
            maxLabel_->setGeometry(w - mw, 0, mw, lh);
            // The bar sits between the Min and Max captions with a 3 px inset and is never
            // narrower than 4 px.
            bar_->setGeometry(mw + 3, 3, std::max(4, w - 2 * mw - 6), lh - 6);
            lblMinValue->setGeometry(0, lh, w / 2, lh);
            lblMaxValue->setGeometry(w / 2, lh, w - w / 2, lh);
            y += 2 * lh + 2;
        }
    }
    if (cycloneRisk_ && !cycloneRisk_->isHidden()) {
        const int h = cycloneRisk_->heightForWidth(w);
        cycloneRisk_->setGeometry(4, y, w, h);
        y += h + 4;
    }
    if (landWarnings_ && !landWarnings_->isHidden()) {
        const int h = landWarnings_->heightForWidth(w);
        landWarnings_->setGeometry(4, y, w, h);
        y += h + 4;
        // Only the land warnings grow the window when the content runs past its height; the window
        // is never shrunk here.
        if (y > height()) resize(width(), y);
    }
    QFont normal = titles_[0]->font();
    normal.setUnderline(false);
    // An underline marks the title of the current legend parameter and is cleared on all the
    // others.
    for (int i = 0; i < tsr2::InstantReportItemCount; ++i) {
        QFont f = normal;
        f.setUnderline(i == legendParameter_);
        titles_[i]->setFont(f);
    }
}

void InstantReportWindow::SetLandWarnings(const QStringList& warnings)
{
    landWarnings_->setText(warnings.join(QLatin1Char('\n')));
    // Because the label's height changes with its text, the layout is redone.
    landWarnings_->setVisible(!warnings.isEmpty());
    LayItems();
}

QString InstantReportWindow::LandWarningText() const { return landWarnings_->isHidden() ? QString() : landWarnings_->text(); }

void InstantReportWindow::RefreshInstantReport()
{
    const tsr2::PassageData* p = ws_.Active();
    if (p) {
        // Figures are worked out only when someone is looking: either this window is visible, or
        // the otherViewers callback reports another view that needs them.
        const bool wanted = isVisible() || (otherViewers && otherViewers());
        if (wanted && p->Waypoints.size() >= 2) {
            setWindowTitle(QString::fromLatin1(kCalculating));
            ComputeInstantReport();
            setWindowTitle(QString::fromLatin1(kCaption));
        } else if (isVisible() && p->Waypoints.size() < 2) {
            // Nothing to sail yet: the figures of the passage shown before must not stay.
            ClearInstantReport();
        }
    } else if (isVisible()) {
        ClearInstantReport();
    }
}

void InstantReportWindow::ComputeInstantReport()
{
    const tsr2::PassageData* p = ws_.Active();
    if (!p) {
        ClearInstantReport();
        return;
    }
    tsr2::PassageSimulator& sim = tsr2::ProgramSimulator();
    if (!sim.SimulationCurrent) {
        std::string error;
        try {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The simulation runs again only when the shared simulator is not current. Without a
            // month callback, month 1 is used.
            error = sim.SimulatePassage(*p, ProgramSimulationSettings(month ? month() : 1));
            QApplication::restoreOverrideCursor();
        } catch (const std::exception& e) {
            // The override cursor must be restored on both paths, or the wait cursor would stay
            // up.
            QApplication::restoreOverrideCursor();
            error = e.what();
            // A failure of the data files is not cured by asking again.
            sim.SimulationCurrent = true;
        }
        if (!error.empty()) prompts_.Plain(error);
    }
    // A failed run leaves part of the passage in the points: those are not its figures,
    // however often the report is refreshed before the next simulation succeeds.
    if (sim.LastSimulationFailed) {
        ClearInstantReport();
        if (repaintMap) repaintMap();
        return;
    }
    const bool useCurrents = tsr2::Settings.UseCurrents;
    // The totals are kept in totals_, and each formatted line carries the index of the value label
    // it fills.
    totals_ = tsr2::ComputeInstantReportTotals(sim.Points(), p->Profile.FuelRate, useCurrents);
    const auto lines = tsr2::FormatInstantReport(totals_, order_, tsr2::Settings.Units, useCurrents);
    for (const auto& line : lines) values_[line.Index]->setText(QString::fromStdString(line.Value));
    // The elapsed time says what it counts (the Passage Summary gives both times too).
    values_[tsr2::IR_ElapsedTime]->setToolTip(QString::fromStdString(tsr2::ElapsedTimeExplanation(totals_)));
    const double risk = sim.CycloneRisk();
    // The risk line appears only when cyclone data are loaded and the risk is a number.
    if (sim.Cyclones() && !std::isnan(risk)) {
        cycloneRisk_->setText(QStringLiteral("Cyclone risk: ") +
                              QString::fromStdString(tsr2::PassageCycloneRiskText(risk, *sim.Cyclones())));
        cycloneRisk_->show();
    } else {
        cycloneRisk_->hide();
    }
    legend_->show();
    LayItems();
    // The map is repainted after every successful or failed computation.
    if (repaintMap) repaintMap();
}

bool InstantReportWindow::LastSimulationFailed()
{
    return tsr2::ProgramSimulator().LastSimulationFailed;
}

void InstantReportWindow::ClearInstantReport()
{
    // Every value returns to "N/A". The elapsed-time tooltip, the cyclone line and the legend are
    // removed with it.
    for (QLabel* v : values_) v->setText(QStringLiteral("N/A"));
    values_[tsr2::IR_ElapsedTime]->setToolTip({});
    cycloneRisk_->hide();
    legend_->hide();
    LayItems();
}

void InstantReportWindow::ReadPlacement()
{
    bool complete = true;
    for (const char* n : kPlacementValues) complete = complete && tsr2::SettingExists(n);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 × 768 desktop is assumed.
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (complete) {
        bar_->SetColors(FromStored(tsr2::ReadInteger("MinColor", tsr2::RGBColor(0, 0, 255))),
                        FromStored(tsr2::ReadInteger("MaxColor", tsr2::RGBColor(255, 0, 0))));
        SetLegendParameter(tsr2::ReadInteger("LegendParameter", tsr2::DefaultLegendParameter));
    } else {
        bar_->SetColors(Qt::blue, Qt::red);
        SetLegendParameter(tsr2::DefaultLegendParameter);
    }
    // The remembered frame place and height, kept on a screen; without them four fifths
    // of the screen's height, beside its right edge.
    if (!complete || !RestoreWindowPlace(this, kPlace)) {
        resize(width(), qRound(desk.height() * 0.8));
        // The fallback places the window's left edge one and a half widths left of the screen's
        // right edge and centres it vertically. For example, on a 1080 px high screen the height
        // is 864 and the top is 108.
        MoveFrameTo(this, QPoint(desk.right() - qRound(1.5 * width()), desk.top() + (desk.height() - height()) / 2));
    }
    // A remembered height smaller than the room the items need is raised to that room.
    if (height() < MinimumHeight()) resize(width(), MinimumHeight());
}

void InstantReportWindow::WritePlacement() const
{
    std::vector<tsr2::SettingValue> v = WindowPlaceValues(this, kPlace);
    v.push_back({"MinColor", ToStored(bar_->MinColor())});
    v.push_back({"MaxColor", ToStored(bar_->MaxColor())});
    // The colours and legend parameter are added to the place values so that a single
    // WriteSettings call stores them all.
    v.push_back({"LegendParameter", legendParameter_});
    tsr2::WriteSettings(v);
}

void InstantReportWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous shows and hides, which come from the window system, do not reread or save
    // anything; only shows and hides requested by the program do.
    if (e->spontaneous()) return;
    order_ = tsr2::InstantReportOrder(tsr2::Settings.IRParams);
    ReadPlacement();
    ComputeInstantReport();
}

void InstantReportWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;
    WritePlacement();
    if (hidden) hidden();
    if (repaintMap) repaintMap();
}

void InstantReportWindow::closeEvent(QCloseEvent* e)
{
    // Accepting lets a close hide the window, so hideEvent saves the placement.
    e->accept();
}

void InstantReportWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayItems();
}

void InstantReportWindow::ChooseColor(bool max)
{
    const QColor cur = max ? bar_->MaxColor() : bar_->MinColor();
    const auto c = prompts_.ChooseColor(cur, max ? QStringLiteral("Max") : QStringLiteral("Min"));
    if (!c) return;
    if (max)
        bar_->SetColors(bar_->MinColor(), *c);
    else
        bar_->SetColors(*c, bar_->MaxColor());
    // The report is recomputed after a new colour is chosen. A cancelled dialog changes nothing.
    ComputeInstantReport();
}

bool InstantReportWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Only a left-button release on the Min or Max captions or on an item title is handled here;
    // every other event goes on to QWidget.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == minLabel_ || watched == maxLabel_) {
            ChooseColor(watched == maxLabel_);
            return true;
        }
        for (int i = 0; i < tsr2::InstantReportItemCount; ++i) {
            if (watched == titles_[i]) {
                SetLegendParameter(i);
                ComputeInstantReport();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace tsr2::app
