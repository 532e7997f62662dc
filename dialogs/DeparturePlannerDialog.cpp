// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/DeparturePlannerDialog.h"

#include "climate/PassageSimulator.h"
#include "climate/RouteDepartures.h"
#include "map/LandPolygons.h"
#include "navigation/Units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tsr2 {

namespace {

// Converts only the day. The fraction of the serial date (the time of day) is dropped.
QDate ToQDate(SerialDateTime t)
{
    int y, m, d;
    DecodeDate(t, y, m, d);
    return QDate(y, m, d);
}

// Midnight of the date plus timeOfDay, as a fraction of a day. FromQDate(d, 0.5), for example,
// gives noon of d.
SerialDateTime FromQDate(const QDate& d, double timeOfDay) { return EncodeDate(d.year(), d.month(), d.day()) + timeOfDay; }

}  // namespace

// The chart: one or two figures against the departure date, each on its own axis;
// a click picks the nearest departure.
class DepartureChart : public QWidget {
public:
    explicit DepartureChart(QWidget* parent) : QWidget(parent) { setMinimumSize(480, 220); }
    std::function<void(int)> onPick;
    const std::vector<DepartureResult>* rows = nullptr;
    // Figure codes for the left and right axes. A negative code hides that axis and its curve.
    int figures[2] = {0, -1};
    int selected = -1;
    std::function<double(const DepartureResult&, int)> value;
    std::function<QString(int)> name;
    // The passage as laid, drawn dashed under each curve when the rows are routed.
    const std::vector<DepartureResult>* laid = nullptr;

protected:
    // The margins leave 56 pixels on each side for the axis labels and names, and 36 below for the
    // month ticks.
    QRect Plot() const { return rect().adjusted(56, 12, -56, -36); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), palette().base());
        const QRect plot = Plot();
        p.setPen(palette().mid().color());
        p.drawRect(plot);
        if (!rows || rows->empty()) {
            p.setPen(palette().text().color());
            p.drawText(plot, Qt::AlignCenter, tr("Choose a span and press \"Sail\"."));
            return;
        }
        // The x range runs from the first to the last row's departure, so rows are taken to be in
        // departure order. It is always at least one day wide, so a single departure does not
        // divide by zero: one row at t gives x0 = t, x1 = t + 1, and its point sits at the left
        // edge.
        const double x0 = rows->front().Departure, x1 = std::max(rows->back().Departure, x0 + 1);
        auto xAt = [&](double t) { return plot.left() + (t - x0) / (x1 - x0) * plot.width(); };
        // Month ticks along the bottom.
        p.setPen(palette().text().color());
        // Starts at the first of x0's month and steps a month at a time. Ticks before x0 are
        // skipped, the walk stops past x1, and the guard caps it at 400 steps. January is labelled
        // with its year and every other month with its short name.
        QDate d = ToQDate(x0);
        d = QDate(d.year(), d.month(), 1);
        for (int guard = 0; guard < 400; ++guard, d = d.addMonths(1)) {
            const double t = EncodeDate(d.year(), d.month(), 1);
            if (t > x1) break;
            if (t < x0) continue;
            const int x = static_cast<int>(xAt(t));
            p.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
            p.drawText(QRect(x - 30, plot.bottom() + 6, 60, 16), Qt::AlignCenter,
                       d.month() == 1 ? QString::number(d.year()) : QLocale().monthName(d.month(), QLocale::ShortFormat));
        }
        const QColor colours[2] = {QColor(31, 119, 180), QColor(230, 120, 20)};
        for (int s = 0; s < 2; ++s) {
            const int f = figures[s];
            if (f < 0) continue;
            // The range spans both the routed and the laid rows, so the solid and dashed curves
            // share one axis. Rows that are not Ok, and non-finite values such as an unknown
            // cyclone risk, take no part.
            double lo = 1e300, hi = -1e300;
            for (const auto* set : {rows, laid})
                if (set)
                    for (const auto& r : *set)
                        if (r.Ok() && std::isfinite(value(r, f))) {
                            lo = std::min(lo, value(r, f));
                            hi = std::max(hi, value(r, f));
                        }
            // No finite value in either set: this axis gets no curve and no labels.
            if (lo > hi) continue;
            // A flat range is widened by one on each side so that yAt does not divide by zero. If
            // every value is 12.0, for example, the axis runs from 11 to 13 and the curve lies
            // across its middle.
            if (hi - lo < 1e-9) {
                lo -= 1;
                hi += 1;
            }
            auto yAt = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
            // The path breaks at every row that is not Ok or has no finite value. The pen is
            // lifted there, and the next finite point starts a new subpath with moveTo instead of
            // bridging the gap.
            auto curve = [&](const std::vector<DepartureResult>& set) {
                QPainterPath path;
                bool pen = false;
                for (const auto& r : set) {
                    const double v = r.Ok() ? value(r, f) : NAN;
                    if (!std::isfinite(v)) {
                        pen = false;
                        continue;
                    }
                    const QPointF pt(xAt(r.Departure), yAt(v));
                    if (pen) path.lineTo(pt);
                    else path.moveTo(pt);
                    pen = true;
                }
                return path;
            };
            // The laid passage is drawn first, thinner and dashed, so the routed curve is painted
            // over it.
            if (laid) {
                p.setPen(QPen(colours[s], 1.5, Qt::DashLine));
                p.drawPath(curve(*laid));
            }
            p.setPen(QPen(colours[s], 2));
            p.drawPath(curve(*rows));
            // Axis labels: lowest and highest value, and the name.
            const QRect axis = s == 0 ? QRect(0, plot.top(), plot.left() - 4, plot.height())
                                      : QRect(plot.right() + 4, plot.top(), width() - plot.right() - 4, plot.height());
            const Qt::Alignment al = s == 0 ? Qt::AlignRight : Qt::AlignLeft;
            // One decimal when the span is under 10, none otherwise. A range of 3.2 to 7.9 is
            // therefore labelled "7.9" and "3.2".
            p.drawText(axis, al | Qt::AlignTop, QString::number(hi, 'f', hi - lo < 10 ? 1 : 0));
            p.drawText(axis, al | Qt::AlignBottom, QString::number(lo, 'f', hi - lo < 10 ? 1 : 0));
            p.save();
            // Moves the origin to the middle of the axis and turns it a quarter turn back, so the
            // figure name reads bottom to top: at x = 12 for the left axis and at width() - 4 for
            // the right.
            p.translate(s == 0 ? 12 : width() - 4, plot.center().y());
            p.rotate(-90);
            p.drawText(QRect(-plot.height() / 2, -12, plot.height(), 14), Qt::AlignCenter, name(f));
            p.restore();
        }
        if (laid) {
            p.setPen(palette().text().color());
            p.drawText(plot.adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft,
                       tr("solid: the best route for each date; dashed: the passage as laid"));
        }
        // The index is checked against the current rows, so a selection is drawn only while it
        // points into them.
        if (selected >= 0 && selected < static_cast<int>(rows->size())) {
            const int x = static_cast<int>(xAt((*rows)[static_cast<std::size_t>(selected)].Departure));
            p.setPen(QPen(palette().highlight().color(), 1, Qt::DashLine));
            p.drawLine(x, plot.top(), x, plot.bottom());
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!rows || rows->empty() || !onPick) return;
        const QRect plot = Plot();
        const double x0 = rows->front().Departure, x1 = std::max(rows->back().Departure, x0 + 1);
        // Inverts xAt to turn the click into a time. A click outside the plot still maps to the
        // nearest end row.
        const double t = x0 + (e->position().x() - plot.left()) / plot.width() * (x1 - x0);
        int best = 0;
        // Nearest departure by absolute time difference. The comparison is strict, so a tie keeps
        // the earlier row.
        for (int i = 1; i < static_cast<int>(rows->size()); ++i)
            if (std::fabs((*rows)[static_cast<std::size_t>(i)].Departure - t) <
                std::fabs((*rows)[static_cast<std::size_t>(best)].Departure - t))
                best = i;
        // The pick may be a row that could not be sailed. SelectDeparture then clears the
        // selection instead.
        onPick(best);
    }
};

QString DeparturePlannerDialog::FigureName(int figure)
{
    switch (figure) {
    case ElapsedDays: return tr("Elapsed time (days)");
    case GalePercent: return tr("Gales met (%)");
    case CalmPercent: return tr("Calms met (%)");
    case BeatingHours: return tr("Beating (hours)");
    case MotoringHours: return tr("Motoring (hours)");
    case WaveHeight: return tr("Mean wave height");
    case MinimumAirTemperature: return tr("Lowest air temperature");
    case MinimumSeaTemperature: return tr("Lowest sea temperature");
    case WorstSegmentGales: return tr("Worst gale chance (%)");
    case CycloneRiskPercent: return tr("Cyclone risk (%)");
    // An unknown figure has an empty name; FigureValue gives NaN for it, so the chart draws
    // nothing.
    default: return {};
    }
}

double DeparturePlannerDialog::FigureValue(const DepartureResult& r, int figure)
{
    switch (figure) {
    case ElapsedDays: return r.ElapsedDays;
    case GalePercent: return r.GalePercent;
    case CalmPercent: return r.CalmPercent;
    case BeatingHours: return r.BeatingHours;
    case MotoringHours: return r.MotoringHours;
    case WaveHeight: return r.MeanWaveHeight;
    case MinimumAirTemperature: return r.MinimumAirTemperature;
    case MinimumSeaTemperature: return r.MinimumSeaTemperature;
    case WorstSegmentGales: return r.WorstSegmentGalePercent;
    // The risk is stored as a fraction and shown as a percentage: 0.034 becomes 3.4. NaN passes
    // through and keeps the row off this curve.
    case CycloneRiskPercent: return 100.0 * r.CycloneRisk;  // NaN when not known
    default: return NAN;
    }
}

DeparturePlannerDialog::DeparturePlannerDialog(const PassageData& passage, const SimulationSettings& settings,
                                               std::string cellFolder, UnitSettings units,
                                               std::function<void(SerialDateTime)> applyDeparture, QWidget* parent)
    : QDialog(parent), passage_(passage), settings_(settings), cellFolder_(std::move(cellFolder)), units_(units),
      apply_(std::move(applyDeparture))
{
    setWindowTitle(tr("Departure Planner"));
    setObjectName(QStringLiteral("DeparturePlanner"));
    auto* layout = new QVBoxLayout(this);

    // Span.
    auto* span = new QHBoxLayout;
    from_ = new QDateEdit(this);
    to_ = new QDateEdit(this);
    for (QDateEdit* e : {from_, to_}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    every_ = new QSpinBox(this);
    // Departures can be spaced from one day up to a year.
    every_->setRange(1, 366);
    every_->setSuffix(tr(" days"));
    sail_ = new QPushButton(tr("&Sail"), this);
    stop_ = new QPushButton(tr("S&top"), this);
    stop_->setEnabled(false);
    span->addWidget(new QLabel(tr("Depart between"), this));
    span->addWidget(from_);
    span->addWidget(new QLabel(tr("and"), this));
    span->addWidget(to_);
    span->addWidget(new QLabel(tr("every"), this));
    span->addWidget(every_);
    routed_ = new QCheckBox(tr("Best &route for each date"), this);
    routed_->setObjectName(QStringLiteral("chkBestRoute"));
    routed_->setToolTip(tr("Sail each departure along the fastest route found for its own date, from the first waypoint "
                           "to the last, beside the passage as laid: when to leave and which way to go"));
    span->addWidget(routed_);
    span->addStretch();
    span->addWidget(sail_);
    span->addWidget(stop_);
    layout->addLayout(span);
    progress_ = new QProgressBar(this);
    progress_->setVisible(false);
    layout->addWidget(progress_);

    // Chart.
    auto* figures = new QHBoxLayout;
    figure1_ = new QComboBox(this);
    figure2_ = new QComboBox(this);
    // Entry 0 of the second list is "(none)" with data -1, so figure f sits at index 1 + f there
    // but at index f in the first list. The index chosen below and chart_->figures[1] both start
    // on gales, and figures[0] starts on figure 0, matching figure1_'s first entry.
    figure2_->addItem(tr("(none)"), -1);
    for (int f = 0; f < FigureCount; ++f) {
        figure1_->addItem(FigureName(f), f);
        figure2_->addItem(FigureName(f), f);
    }
    figure2_->setCurrentIndex(1 + GalePercent);
    figures->addWidget(new QLabel(tr("Chart"), this));
    figures->addWidget(figure1_);
    figures->addWidget(new QLabel(tr("and"), this));
    figures->addWidget(figure2_);
    figures->addStretch();
    layout->addLayout(figures);
    chart_ = new DepartureChart(this);
    chart_->rows = &rows_;
    chart_->figures[1] = GalePercent;
    // Wave height and the two temperatures are turned into the user's display units here, and
    // non-finite values are passed on untouched. Ranges, curves and axis labels all go through
    // this, so the whole chart uses display units.
    chart_->value = [this](const DepartureResult& r, int f) {
        const double v = FigureValue(r, f);
        if (!std::isfinite(v)) return v;
        if (f == WaveHeight) return static_cast<double>(LengthToDisplay(static_cast<float>(v), units_));
        if (f == MinimumAirTemperature || f == MinimumSeaTemperature)
            return static_cast<double>(TemperatureToDisplay(static_cast<float>(v), units_));
        return v;
    };
    // WaveHeightUnits == 1 means metres and TemperatureUnits == 1 means Celsius; any other value
    // gives feet or Fahrenheit.
    chart_->name = [this](int f) {
        QString n = FigureName(f);
        if (f == WaveHeight) n += units_.WaveHeightUnits == 1 ? tr(" (m)") : tr(" (ft)");
        if (f == MinimumAirTemperature || f == MinimumSeaTemperature)
            n += units_.TemperatureUnits == 1 ? tr(" (C)") : tr(" (F)");
        return n;
    };
    chart_->onPick = [this](int row) { SelectDeparture(row); };
    layout->addWidget(chart_, 1);

    // Best departures.
    auto* crit = new QHBoxLayout;
    criterion_ = new QComboBox(this);
    criterion_->addItem(tr("Fastest"), static_cast<int>(DepartureCriterion::Fastest));
    criterion_->addItem(tr("Fewest gales"), static_cast<int>(DepartureCriterion::FewestGales));
    criterion_->addItem(tr("Least beating"), static_cast<int>(DepartureCriterion::LeastBeating));
    criterion_->addItem(tr("Weighted mix"), static_cast<int>(DepartureCriterion::Weighted));
    criterion_->addItem(tr("Least cyclone risk"), static_cast<int>(DepartureCriterion::LeastCycloneRisk));
    crit->addWidget(new QLabel(tr("Best departures:"), this));
    crit->addWidget(criterion_);
    weightsBox_ = new QWidget(this);
    auto* wl = new QHBoxLayout(weightsBox_);
    wl->setContentsMargins(0, 0, 0, 0);
    // The five weights are always in the order time, gales, beating, calms, cold, the same order
    // SetCriterion and Rerank use for DepartureWeights. By default only time, gales and beating
    // count.
    const QString weightNames[5] = {tr("time"), tr("gales"), tr("beating"), tr("calms"), tr("cold")};
    const double defaults[5] = {1, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        weights_[i] = new QDoubleSpinBox(weightsBox_);
        weights_[i]->setRange(0, 10);
        weights_[i]->setSingleStep(0.5);
        weights_[i]->setValue(defaults[i]);
        wl->addWidget(new QLabel(weightNames[i], weightsBox_));
        wl->addWidget(weights_[i]);
        // Every change of a weight re-ranks at once, even while the weights are hidden because
        // another criterion is chosen.
        connect(weights_[i], &QDoubleSpinBox::valueChanged, this, [this] { Rerank(); });
    }
    weightsBox_->setVisible(false);
    crit->addWidget(weightsBox_);
    crit->addStretch();
    layout->addLayout(crit);
    best_ = new QTableWidget(0, 7, this);
    best_->setHorizontalHeaderLabels({tr("Departure"), tr("Days"), tr("Gales %"), tr("Beating h"), tr("Calms %"),
                                      tr("Lowest air"), tr("Cyclone %")});
    best_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    best_->setSelectionBehavior(QAbstractItemView::SelectRows);
    best_->setSelectionMode(QAbstractItemView::SingleSelection);
    best_->verticalHeader()->setVisible(false);
    best_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    best_->setMinimumHeight(150);
    layout->addWidget(best_);

    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    setDeparture_ = new QPushButton(tr("Set &Departure"), this);
    setDeparture_->setEnabled(false);
    auto* close = new QPushButton(tr("Close"), this);
    buttons->addWidget(status_, 1);
    buttons->addWidget(setDeparture_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A span of one year from the passage's departure (or today).
    const auto& first = passage_.Waypoints.empty() ? PassagePoint{} : passage_.Waypoints.front();
    const bool dated = first.DateType == DT_Departure && first.Date > 0;
    // floor drops the current time of day, and + 0.5 puts the start at noon.
    const SerialDateTime start = dated ? first.Date : std::floor(NowDateTime()) + 0.5;
    SetSpan(start, start + 364, 1);

    connect(sail_, &QPushButton::clicked, this, &DeparturePlannerDialog::StartSweep);
    connect(stop_, &QPushButton::clicked, this, &DeparturePlannerDialog::Cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(setDeparture_, &QPushButton::clicked, this, &DeparturePlannerDialog::ApplySelectedDeparture);
    connect(figure1_, &QComboBox::currentIndexChanged, this, [this] {
        chart_->figures[0] = figure1_->currentData().toInt();
        chart_->update();
    });
    connect(figure2_, &QComboBox::currentIndexChanged, this, [this] {
        chart_->figures[1] = figure2_->currentData().toInt();
        chart_->update();
    });
    connect(criterion_, &QComboBox::currentIndexChanged, this, [this] {
        weightsBox_->setVisible(criterion_->currentData().toInt() == static_cast<int>(DepartureCriterion::Weighted));
        Rerank();
    });
    connect(best_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto items = best_->selectedItems();
        if (!items.isEmpty()) SelectDeparture(items.front()->data(Qt::UserRole).toInt());
    });
    connect(best_, &QTableWidget::cellDoubleClicked, this, [this] { ApplySelectedDeparture(); });
    connect(&watcher_, &QFutureWatcher<std::vector<DepartureResult>>::finished, this, &DeparturePlannerDialog::Finished);
    resize(760, 600);
}

DeparturePlannerDialog::~DeparturePlannerDialog()
{
    // The sweep reads members of this dialog: let it stop before they go.
    cancel_ = true;
    watcher_.waitForFinished();
}

void DeparturePlannerDialog::SetSpan(SerialDateTime from, SerialDateTime to, int everyDays)
{
    from_->setDate(ToQDate(from));
    to_->setDate(ToQDate(to));
    every_->setValue(everyDays);
}

bool DeparturePlannerDialog::Running() const { return watcher_.isRunning(); }

void DeparturePlannerDialog::WaitForSweep()
{
    if (!watcher_.isRunning()) return;
    watcher_.waitForFinished();
    // The watcher's own finished signal still arrives later; finishedHandled_ makes that second
    // call of Finished return at once.
    Finished();  // now rather than at the next turn of the event loop
}

void DeparturePlannerDialog::StartSweep()
{
    // Only one sweep at a time; a click while one is running is ignored.
    if (watcher_.isRunning()) return;
    if (passage_.Waypoints.size() < 2) {
        status_->setText(tr("The passage needs at least two waypoints."));
        return;
    }
    const auto& first = passage_.Waypoints.front();
    // Every departure keeps the first waypoint's time of day when it is a dated departure,
    // otherwise noon. A Date of 45000.25, for example, gives 0.25, so every candidate leaves at
    // 06:00.
    const double timeOfDay = first.DateType == DT_Departure && first.Date > 0 ? first.Date - std::floor(first.Date) : 0.5;
    DepartureSweepRequest request;
    request.From = FromQDate(from_->date(), timeOfDay);
    request.To = FromQDate(to_->date(), timeOfDay);
    request.EveryDays = every_->value();
    // The window's simulation holds the climatology when it could be read.
    request.Cyclones = cyclones_ ? cyclones_ : ProgramSimulator().Cyclones();
    // Both ends carry the same time of day, so equal dates are accepted and give a single
    // departure.
    if (request.To < request.From) {
        status_->setText(tr("The last departure is before the first."));
        return;
    }
    // Reset before the worker starts: clearing finishedHandled_ lets Finished handle this sweep's
    // result, and the counters start again from zero.
    cancel_ = false;
    finishedHandled_ = false;
    done_ = 0;
    total_ = 0;
    sweepError_.clear();
    sail_->setEnabled(false);
    stop_->setEnabled(true);
    status_->setText(tr("Sailing..."));
    // The bar only appears if the sweep is slow enough to notice.
    QTimer::singleShot(300, this, [this] {
        if (!watcher_.isRunning()) return;
        progress_->setVisible(true);
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this, tick] {
            if (!watcher_.isRunning()) {
                tick->deleteLater();
                return;
            }
            progress_->setRange(0, std::max(1, total_.load()));
            progress_->setValue(done_.load());
        });
        tick->start(50);
    });
    // The worker gets copies taken here, so it never reads passage_, settings_ or cellFolder_,
    // which the GUI thread may change meanwhile. ApplySelectedDeparture, for one, writes passage_.
    const PassageData passage = passage_;
    const SimulationSettings settings = settings_;
    const std::string folder = cellFolder_;
    sweepRouted_ = routed_->isChecked();
    const bool routed = sweepRouted_;
    // The land index is fetched only for a routed sweep, which is the only path that dereferences
    // it.
    std::shared_ptr<const LandIndex> land = routed ? ProgramLandIndex() : nullptr;
    laidPending_.clear();
    watcher_.setFuture(QtConcurrent::run([this, passage, settings, folder, request, routed, land]() {
        try {
            // Each sweep opens its own pilot chart source inside the worker thread.
            auto cells = MakePilotChartSource(folder);
            if (routed) {
                // Each result pairs the best route for a date with the passage as laid on that
                // date. Routed results go to the returned rows and laid ones to laidPending_ in
                // the same order, so index i in both refers to one departure. laidPending_ is
                // filled on the worker thread and read only in Finished, after the future has
                // completed.
                const auto both = SweepRoutedDepartures(passage, settings, *cells, *land, {}, request, false,
                                                        [this](int done, int total) {
                                                            done_ = done;
                                                            total_ = total;
                                                        },
                                                        &cancel_);
                std::vector<DepartureResult> out;
                for (const auto& d : both) {
                    out.push_back(d.Routed);
                    laidPending_.push_back(d.Fixed);
                }
                return out;
            }
            return SweepDepartures(passage, settings, *cells, request,
                                   [this](int done, int total) {
                                       done_ = done;
                                       total_ = total;
                                   },
                                   &cancel_);
        } catch (const std::exception& e) {
            sweepError_ = e.what();
            return std::vector<DepartureResult>{};
        }
    }));
}

void DeparturePlannerDialog::Cancel() { cancel_ = true; }

void DeparturePlannerDialog::SetRouted(bool routed) { routed_->setChecked(routed); }

void DeparturePlannerDialog::Finished()
{
    // Guards against the second call that follows WaitForSweep.
    if (finishedHandled_) return;
    finishedHandled_ = true;
    rows_ = watcher_.result();
    // Uses the routed flag recorded when the sweep started, so toggling the check box during a
    // sweep does not change how its results are read.
    laidRows_ = sweepRouted_ ? std::move(laidPending_) : std::vector<DepartureResult>{};
    laidPending_.clear();
    chart_->laid = sweepRouted_ ? &laidRows_ : nullptr;
    sail_->setEnabled(true);
    stop_->setEnabled(false);
    progress_->setVisible(false);
    selected_ = -1;
    setDeparture_->setEnabled(false);
    int failed = 0;
    for (const auto& r : rows_)
        if (!r.Ok()) ++failed;
    // Order of precedence: an error, then a stop (with the number of departures that came back),
    // then failures, else the plain count.
    if (!sweepError_.empty()) status_->setText(QString::fromStdString(sweepError_));
    else if (cancel_) status_->setText(tr("Stopped after %1 departures.").arg(rows_.size()));
    else if (failed) status_->setText(tr("%1 departures; %2 could not be sailed.").arg(rows_.size()).arg(failed));
    else status_->setText(tr("%1 departures sailed.").arg(rows_.size()));
    Rerank();
    chart_->update();
    emit SweepFinished();
}

void DeparturePlannerDialog::SetCriterion(DepartureCriterion criterion, const DepartureWeights& weights)
{
    // Each spin box is blocked while it is set, so the five values bring no re-rank of their own.
    // Changing the criterion may re-rank once more through its signal, on top of the explicit
    // Rerank below.
    const double w[5] = {weights.Time, weights.Gales, weights.Beating, weights.Calms, weights.Cold};
    for (int i = 0; i < 5; ++i) {
        const QSignalBlocker block(weights_[i]);
        weights_[i]->setValue(w[i]);
    }
    criterion_->setCurrentIndex(criterion_->findData(static_cast<int>(criterion)));
    Rerank();
}

void DeparturePlannerDialog::Rerank()
{
    const auto criterion = static_cast<DepartureCriterion>(criterion_->currentData().toInt());
    const DepartureWeights w{weights_[0]->value(), weights_[1]->value(), weights_[2]->value(), weights_[3]->value(),
                             weights_[4]->value()};
    // The ranking holds indexes into rows_, not copies of the rows.
    ranking_ = RankDepartures(rows_, criterion, w);
    ShowRanking();
}

void DeparturePlannerDialog::ShowRanking()
{
    // Blocked so that refilling the table does not fire itemSelectionChanged and select a
    // departure.
    const QSignalBlocker block(best_);
    // At most the top 20 of the ranking are listed.
    const int shown = static_cast<int>(std::min<std::size_t>(ranking_.size(), 20));
    best_->setRowCount(shown);
    for (int i = 0; i < shown; ++i) {
        const DepartureResult& r = rows_[ranking_[static_cast<std::size_t>(i)]];
        // A missing lowest air temperature or cyclone risk is shown as "-" instead of "nan".
        const QString air = std::isnan(r.MinimumAirTemperature)
                                ? QStringLiteral("-")
                                : QString::number(TemperatureToDisplay(static_cast<float>(r.MinimumAirTemperature), units_), 'f', 1) +
                                      QLatin1Char(' ') + QString::fromUtf8(TemperatureUnitText(units_));
        const QString risk = std::isnan(r.CycloneRisk) ? QStringLiteral("-") : QString::number(100.0 * r.CycloneRisk, 'f', 1);
        const QString cells[7] = {QString::fromStdString(DateTimeText(r.Departure)), QString::number(r.ElapsedDays, 'f', 1),
                                  QString::number(r.GalePercent, 'f', 1), QString::number(r.BeatingHours, 'f', 0),
                                  QString::number(r.CalmPercent, 'f', 1), air, risk};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell of the row stores the index into rows_, so a selection maps back to the
            // right departure whatever the ranking order.
            item->setData(Qt::UserRole, static_cast<int>(ranking_[static_cast<std::size_t>(i)]));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            best_->setItem(i, c, item);
        }
    }
}

void DeparturePlannerDialog::SelectDeparture(int row)
{
    // Only an in-range row that could be sailed becomes the selection. Anything else clears it and
    // disables Set Departure, and the status line then keeps its previous text.
    selected_ = row >= 0 && row < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(row)].Ok() ? row : -1;
    chart_->selected = selected_;
    chart_->update();
    setDeparture_->setEnabled(selected_ >= 0);
    if (selected_ >= 0) {
        const auto& r = rows_[static_cast<std::size_t>(selected_)];
        status_->setText(tr("Departing %1: %2 days, gales %3 %.")
                             .arg(QString::fromStdString(DateTimeText(r.Departure)))
                             .arg(r.ElapsedDays, 0, 'f', 1)
                             .arg(r.GalePercent, 0, 'f', 1));
    }
}

void DeparturePlannerDialog::ApplySelectedDeparture()
{
    // Nothing happens without a selection or when no apply callback was given.
    if (selected_ < 0 || !apply_) return;
    const SerialDateTime departure = rows_[static_cast<std::size_t>(selected_)].Departure;
    apply_(departure);
    // The dialog's own copy of the passage now departs at the applied time. The next sweep
    // therefore uses that time of day for every departure.
    if (!passage_.Waypoints.empty()) {
        passage_.Waypoints.front().DateType = DT_Departure;
        passage_.Waypoints.front().Date = departure;
    }
}

}  // namespace tsr2
