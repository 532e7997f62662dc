// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/RouteFinderDialog.h"

#include "climate/CycloneClimatology.h"
#include "climate/LandCheck.h"
#include "climate/PilotChart.h"
#include "fileio/Encoding.h"
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "navigation/CoordText.h"
#include "ui/HelpController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {

// Converts a serial date (whole days plus a fraction for the time of day) to a QDateTime, with the
// time rounded to the nearest minute. The minutes are added to midnight rather than passed to
// QTime, so a fraction that rounds up to 1440 minutes rolls over to the next midnight.
QDateTime ToQDateTime(SerialDateTime t)
{
    int y, m, d;
    DecodeDate(t, y, m, d);
    // Example: a fraction of 0.75 gives 0.75 * 1440 = 1080 minutes, which is 18:00.
    const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 24 * 60));
    return QDateTime(QDate(y, m, d), QTime(0, 0)).addSecs(60LL * minutes);
}

// The inverse of ToQDateTime: the day serial plus milliseconds since midnight over the 86,400,000
// in a day. Example: 12:00 adds 43,200,000 / 86,400,000 = 0.5. Seconds are kept here, while
// ToQDateTime rounds to minutes.
SerialDateTime FromQDateTime(const QDateTime& t)
{
    return EncodeDate(t.date().year(), t.date().month(), t.date().day()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// Four decimals, for example 28.12 becomes "28.1200". ChooseLocation, MapClicked and the
// constructor all write positions into the fields in this form.
QString Degrees(double v) { return QString::number(v, 'f', 4); }

// A small modal window over the locations database: type part of a name or country,
// pick a row. False when cancelled or the database cannot be read (said in the window).
bool ChooseFromDatabase(QWidget* parent, const std::string& path, GeoPoint& where, QString& name)
{
    // The database is read once for each opening. A load error does not stop the window: it is
    // shown as a label, the list stays empty and the function returns false because no row can be
    // current.
    const LocationLoad load = LoadLocations(path);
    QDialog box(parent);
    box.setWindowTitle(QObject::tr("Choose a Location"));
    auto* layout = new QVBoxLayout(&box);
    auto* search = new QLineEdit(&box);
    search->setObjectName(QStringLiteral("edtSearch"));
    search->setPlaceholderText(QObject::tr("Part of a name or country"));
    auto* list = new QListWidget(&box);
    list->setObjectName(QStringLiteral("lstLocations"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    layout->addWidget(search);
    layout->addWidget(list, 1);
    if (!load.ok()) layout->addWidget(new QLabel(QString::fromStdString(load.error), &box));
    layout->addWidget(buttons);
    constexpr int kShown = 200;  // a longer list is no help: type more
    // Rebuilds the list from scratch on every change of the search text. It is connected only to
    // textChanged, so the list is empty until something is typed. The typed UTF-8 is converted to
    // CP1252 before matching, and names are converted back for display.
    auto fill = [&] {
        list->clear();
        if (!load.ok()) return;
        const auto found = FindLocations(load.records, Utf8ToCp1252(search->text().toStdString()));
        for (std::size_t k = 0; k < found.size() && static_cast<int>(k) < kShown; ++k) {
            const Location& l = load.records[found[k]];
            auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(l.Name) + ", " + Cp1252ToUtf8(l.Country) +
                                                                     "  (" + RoutePositionText({l.Lat, l.Lon}) + ")"),
                                             list);
            // The record's index is kept on the item, so the accepted row maps back to its record
            // whatever order FindLocations returned.
            item->setData(Qt::UserRole, static_cast<qulonglong>(found[k]));
        }
        // Selecting the first match lets OK take the top hit without a click.
        if (list->count() > 0) list->setCurrentRow(0);
    };
    QObject::connect(search, &QLineEdit::textChanged, &box, fill);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // A double click accepts the row under the pointer, which is the current row.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &box, &QDialog::accept);
    box.resize(460, 420);
    // False when the window was cancelled or no row is current, as happens when nothing is typed
    // or nothing matches.
    if (box.exec() != QDialog::Accepted || !list->currentItem()) return false;
    const Location& l = load.records[list->currentItem()->data(Qt::UserRole).toULongLong()];
    where = {l.Lat, l.Lon};
    name = QString::fromStdString(Cp1252ToUtf8(l.Name));
    return true;
}

// The waypoints that are not noon positions.
std::vector<std::size_t> Waypoints(const PassageData& p)
{
    // Collects indices into p.Waypoints rather than copies, skipping noon positions.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < p.Waypoints.size(); ++i)
        if (!IsNoonPosition(p.Waypoints[i])) out.push_back(i);
    return out;
}

QString DaysText(double days)
{
    // Rounds to whole hours before splitting into days and hours. Example: 3.6 days is 86.4 hours,
    // rounded to 86, which prints as "3d 14h (3.60 days)". The hour part is zero-padded to two
    // digits.
    const int hours = static_cast<int>(std::lround(days * 24));
    return QStringLiteral("%1d %2h (%3 days)").arg(hours / 24).arg(hours % 24, 2, 10, QLatin1Char('0')).arg(days, 0, 'f', 2);
}

}  // namespace

// Copies the passage and settings into members. land and cyclones are held by reference and
// pointer and must outlive the dialog. The constructor builds every field, leaves Use and New
// Passage disabled, and wires the watcher and the poll timer.
RouteFinderDialog::RouteFinderDialog(const PassageData& passage, const SimulationSettings& settings, int month,
                                     std::string cellFolder, const LandIndex& land, const CycloneClimatology* cyclones,
                                     Hooks hooks, QWidget* parent)
    : QDialog(parent), passage_(passage), settings_(settings), cellFolder_(std::move(cellFolder)), land_(land),
      cyclones_(cyclones), hooks_(std::move(hooks))
{
    setWindowTitle(tr("Find Route"));
    setObjectName(QStringLiteral("RouteFinderDialog"));
    auto* layout = new QVBoxLayout(this);

    // Start and destination: the passage's first and last waypoints, or typed.
    auto* ends = new QGroupBox(tr("From and to"), this);
    auto* grid = new QGridLayout(ends);
    auto edit = [&](const char* name, double value) {
        auto* e = new QLineEdit(Degrees(value), ends);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tr("Decimal degrees (north and east positive) or as sailors write it: 28 07.2 N, 15 21.6 W"));
        return e;
    };
    // The start and destination fields take the first and last waypoints that are not noon
    // positions. When there are none, both take a default-constructed PassagePoint's coordinates.
    const auto wps = Waypoints(passage_);
    const PassagePoint first = wps.empty() ? PassagePoint{} : passage_.Waypoints[wps.front()];
    const PassagePoint last = wps.empty() ? PassagePoint{} : passage_.Waypoints[wps.back()];
    fromLat_ = edit("edtFromLat", first.Lat);
    fromLon_ = edit("edtFromLon", first.Lon);
    toLat_ = edit("edtToLat", last.Lat);
    toLon_ = edit("edtToLon", last.Lon);
    grid->addWidget(new QLabel(tr("Latitude"), ends), 0, 1);
    grid->addWidget(new QLabel(tr("Longitude"), ends), 0, 2);
    grid->addWidget(new QLabel(tr("Start"), ends), 1, 0);
    grid->addWidget(fromLat_, 1, 1);
    grid->addWidget(fromLon_, 1, 2);
    grid->addWidget(new QLabel(tr("Destination"), ends), 2, 0);
    grid->addWidget(toLat_, 2, 1);
    grid->addWidget(toLon_, 2, 2);
    // Makes the two rows of buttons: end 0 is the start and end 1 is the destination. The captured
    // end value decides which fields a click affects.
    for (int end = 0; end < 2; ++end) {
        auto* pick = new QPushButton(tr("Pick on Map"), ends);
        pick->setObjectName(end == 0 ? QStringLiteral("btnPickStart") : QStringLiteral("btnPickDestination"));
        pick->setToolTip(end == 0 ? tr("Then click the map where the route starts")
                                  : tr("Then click the map where the route ends"));
        connect(pick, &QPushButton::clicked, this, [this, end] {
            // Arms the next MapClicked call, which takes this one click and then disarms.
            picking_ = end;
            resultText_->setText(end == 0 ? tr("Click the map where the route starts.")
                                          : tr("Click the map where the route ends."));
        });
        grid->addWidget(pick, 1 + end, 3);
        auto* location = new QPushButton(tr("Location..."), ends);
        location->setObjectName(end == 0 ? QStringLiteral("btnLocationStart") : QStringLiteral("btnLocationDestination"));
        location->setToolTip(tr("A place from the locations database"));
        connect(location, &QPushButton::clicked, this, [this, end] { ChooseLocation(end); });
        grid->addWidget(location, 1 + end, 4);
    }
    // Set after the buttons are connected, but those buttons call through the member when clicked,
    // so a test can replace it after construction.
    chooseLocation = ChooseFromDatabase;
    layout->addWidget(ends);

    // When: the passage's departure (the chart month follows the clock) or a month.
    auto* when = new QGroupBox(tr("When"), this);
    auto* whenGrid = new QGridLayout(when);
    dateMode_ = new QRadioButton(tr("Departing"), when);
    dateMode_->setObjectName(QStringLiteral("optDeparting"));
    monthMode_ = new QRadioButton(tr("In the month of"), when);
    monthMode_->setObjectName(QStringLiteral("optMonth"));
    departure_ = new QDateTimeEdit(when);
    departure_->setObjectName(QStringLiteral("dtDeparture"));
    departure_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    departure_->setCalendarPopup(true);
    // Date mode is offered only when the first waypoint holds a real departure date. Otherwise the
    // month radio is checked and the date field shows today at noon.
    const bool hasDeparture = first.DateType == DT_Departure && first.Date > 0;
    departure_->setDateTime(hasDeparture ? ToQDateTime(first.Date) : QDateTime(QDate::currentDate(), QTime(12, 0)));
    month_ = new QComboBox(when);
    month_->setObjectName(QStringLiteral("cboMonth"));
    // C-locale month names keep the list in English whatever the system locale is. The item data
    // holds the month number, 1 to 12.
    for (int m = 1; m <= 12; ++m) month_->addItem(QLocale::c().monthName(m), m);
    // Out-of-range months are clamped: 0 selects January and 13 selects December.
    month_->setCurrentIndex(std::clamp(month, 1, 12) - 1);
    (hasDeparture ? dateMode_ : monthMode_)->setChecked(true);
    whenGrid->addWidget(dateMode_, 0, 0);
    whenGrid->addWidget(departure_, 0, 1);
    whenGrid->addWidget(monthMode_, 1, 0);
    whenGrid->addWidget(month_, 1, 1);
    layout->addWidget(when);

    // Limits: where the route may not go.
    auto* limits = new QGroupBox(tr("Keep out of"), this);
    auto* form = new QFormLayout(limits);
    maxGales_ = new QDoubleSpinBox(limits);
    maxGales_->setObjectName(QStringLiteral("spnMaxGales"));
    maxGales_->setRange(0, 100);
    // Both percentage limits start at 100, which means no limit.
    maxGales_->setValue(100);
    maxGales_->setSuffix(QStringLiteral(" %"));
    maxGales_->setToolTip(tr("Enter no cell with more gales than this; 100 % is no limit"));
    form->addRow(tr("Cells with gales above"), maxGales_);
    auto* ice = new QHBoxLayout;
    iceLimit_ = new QCheckBox(tr("Sea colder than"), limits);
    iceLimit_->setObjectName(QStringLiteral("chkIce"));
    minSea_ = new QDoubleSpinBox(limits);
    minSea_->setObjectName(QStringLiteral("spnMinSea"));
    minSea_->setRange(-10, 110);
    minSea_->setValue(40);
    minSea_->setSuffix(QStringLiteral(" \u00B0F"));
    minSea_->setEnabled(false);
    connect(iceLimit_, &QCheckBox::toggled, minSea_, &QWidget::setEnabled);
    ice->addWidget(iceLimit_);
    ice->addWidget(minSea_);
    ice->addStretch();
    form->addRow(tr("Ice"), ice);
    maxCyclone_ = new QDoubleSpinBox(limits);
    maxCyclone_->setObjectName(QStringLiteral("spnMaxCyclone"));
    maxCyclone_->setRange(0, 100);
    maxCyclone_->setValue(100);
    maxCyclone_->setSuffix(QStringLiteral(" %"));
    maxCyclone_->setToolTip(tr("Enter no cell whose chance of a tropical cyclone centre within 150 NM in the month is "
                               "above this; 100 % is no limit"));
    // Without a cyclone climatology the field is disabled, and Request ignores it.
    maxCyclone_->setEnabled(cyclones_ != nullptr);
    form->addRow(tr("Cyclone chance above"), maxCyclone_);
    layout->addWidget(limits);

    // Run, Stop and the outcome.
    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton(tr("&Run"), this);
    run_->setObjectName(QStringLiteral("btnRun"));
    run_->setDefault(true);
    stop_ = new QPushButton(tr("&Stop"), this);
    stop_->setObjectName(QStringLiteral("btnStop"));
    stop_->setEnabled(false);
    progress_ = new QProgressBar(this);
    // A range of 0 to 1000 shows the search fraction, from 0 to 1, in tenths of a percent.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    runRow->addWidget(run_);
    runRow->addWidget(stop_);
    runRow->addWidget(progress_, 1);
    layout->addLayout(runRow);
    resultText_ = new QLabel(this);
    resultText_->setObjectName(QStringLiteral("lblResult"));
    resultText_->setWordWrap(true);
    resultText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultText_->setMinimumWidth(420);
    resultText_->setText(tr("The fastest route on average over the years the pilot charts summarise: "
                            "not a forecast for next week's weather."));
    layout->addWidget(resultText_);

    auto* buttons = new QDialogButtonBox(this);
    use_ = buttons->addButton(tr("&Use This Route"), QDialogButtonBox::ActionRole);
    use_->setObjectName(QStringLiteral("btnUseRoute"));
    newPassage_ = buttons->addButton(tr("&New Passage from Route"), QDialogButtonBox::ActionRole);
    newPassage_->setObjectName(QStringLiteral("btnNewPassage"));
    use_->setEnabled(false);
    newPassage_->setEnabled(false);
    auto* help = buttons->addButton(QDialogButtonBox::Help);
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);

    connect(run_, &QPushButton::clicked, this, &RouteFinderDialog::StartSearch);
    connect(stop_, &QPushButton::clicked, this, &RouteFinderDialog::StopSearch);
    connect(use_, &QPushButton::clicked, this, [this] {
        // Checks both Ok and the hook, so a missing hook or a failed result makes the button do
        // nothing.
        if (result_.Ok && hooks_.useRoute) hooks_.useRoute(result_, request_);
    });
    connect(newPassage_, &QPushButton::clicked, this, [this] {
        if (result_.Ok && hooks_.newPassage) hooks_.newPassage(result_, request_);
    });
    connect(help, &QPushButton::clicked, this, [this] { app::ShowHelpContext(this, app::helpcontext::RouteFinder); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The watcher's finished signal arrives on the dialog's thread, so Finished can touch widgets.
    connect(&watcher_, &QFutureWatcher<RouteResult>::finished, this, &RouteFinderDialog::Finished);
    app::InstallContextHelp(this, app::helpcontext::RouteFinder);
    // The poll runs every 50 ms from StartSearch until Finished. It carries progress and
    // isochrones from the worker to the window.
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &RouteFinderDialog::Poll);
}

RouteFinderDialog::~RouteFinderDialog()
{
    // The search reads members of this dialog: let it stop before they go.
    stopRequested_ = true;
    // The worker lambda captures this and reads land_, fraction_, isochrones_ and stopRequested_.
    // Setting the stop flag and then waiting keeps it from outliving those members.
    watcher_.waitForFinished();
}

// Reads the fields into a RouteRequest. The request is returned even when error is set, so callers
// must check error first.
RouteRequest RouteFinderDialog::Request(std::string& error) const
{
    RouteRequest r;
    error.clear();
    auto read = [&](QLineEdit* e, bool latitude, const char* what, double& out) {
        // Once one field fails, the later reads are skipped, so the message always names the first
        // bad field.
        if (!error.empty()) return;
        std::string why;
        const std::string text = e->text().trimmed().toStdString();
        const auto v = latitude ? ParseLatitude(text, &why) : ParseLongitude(text, &why);
        // Uses the parser's reason when it gives one, otherwise the raw text. Example: "The
        // start's latitude is not a position: abc."
        if (!v) error = std::string("The ") + what + " is not a position: " + (why.empty() ? text : why) + ".";
        else out = *v;
    };
    read(fromLat_, true, "start's latitude", r.From.Lat);
    read(fromLon_, false, "start's longitude", r.From.Lon);
    read(toLat_, true, "destination's latitude", r.To.Lat);
    read(toLon_, false, "destination's longitude", r.To.Lon);
    r.Profile = passage_.Profile;
    r.Settings = settings_;
    r.DateMode = dateMode_->isChecked();
    // In month mode only Settings.Month changes and Departure keeps its default value.
    if (r.DateMode) r.Departure = FromQDateTime(departure_->dateTime());
    else r.Settings.Month = month_->currentData().toInt();
    r.Limits.MaxGalePercent = maxGales_->value();
    // An unchecked ice box leaves MinSeaTemperatureF at RouteLimits' default.
    if (iceLimit_->isChecked()) r.Limits.MinSeaTemperatureF = minSea_->value();
    // A value of 100 means no limit, so in that case the climatology pointer is not passed either.
    if (cyclones_ && maxCyclone_->value() < 100) {
        r.Limits.MaxCycloneChancePercent = maxCyclone_->value();
        r.Limits.Cyclones = cyclones_;
    }
    // Whole-request checks run only after all four positions have parsed.
    if (error.empty()) error = RouteRequestProblem(r);
    return r;
}

void RouteFinderDialog::StartSearch()
{
    // Run is ignored while a search is in progress. A validation error is shown and nothing
    // starts.
    if (watcher_.isRunning()) return;
    std::string error;
    const RouteRequest request = Request(error);
    if (!error.empty()) {
        resultText_->setText(QString::fromStdString(error));
        return;
    }
    // Stored so that the Use and New Passage hooks get the same request that produced result_.
    request_ = request;
    result_ = {};
    stopRequested_ = false;
    fraction_ = 0;
    {
        // Cleared under isoMutex_, like every other access to the shared list. The changed flag
        // makes the next Poll draw an empty set.
        const std::lock_guard<std::mutex> lock(isoMutex_);
        isochrones_.clear();
        isochronesChanged_ = true;
    }
    // Lets Finished handle this search's result exactly once.
    finishedHandled_ = false;
    run_->setEnabled(false);
    stop_->setEnabled(true);
    use_->setEnabled(false);
    newPassage_->setEnabled(false);
    progress_->setValue(0);
    resultText_->setText(tr("Searching..."));
    // Clears the map of the previous search's isochrones and route.
    if (hooks_.showOnMap) hooks_.showOnMap({}, {});
    // The request and the folder are captured by value; the worker reaches everything else through
    // this.
    const std::string folder = cellFolder_;
    // Runs on the global thread pool. The chart source is created there, so reading the chart
    // folder stays off the dialog's thread.
    watcher_.setFuture(QtConcurrent::run([this, request, folder]() {
        RouteResult r;
        try {
            auto cells = MakePilotChartSource(folder);
            RouteFinder finder(*cells, land_);
            RouteCallbacks callbacks;
            // Written by the worker and read by Poll, with no lock because fraction_ is atomic.
            callbacks.Progress = [this](double f) { fraction_ = f; };
            callbacks.Isochrone = [this](const RouteIsochrone& iso) {
                const std::lock_guard<std::mutex> lock(isoMutex_);
                // A widened search starts its isochrones again: one of the same hours replaces it.
                auto same = std::find_if(isochrones_.begin(), isochrones_.end(),
                                         [&](const RouteIsochrone& i) { return i.Hours == iso.Hours; });
                if (same != isochrones_.end()) {
                    isochrones_.erase(same, isochrones_.end());
                }
                isochrones_.push_back(iso);
                isochronesChanged_ = true;
            };
            // Find receives the stop flag's address, which StopSearch and the destructor set.
            r = finder.Find(request, callbacks, &stopRequested_);
        } catch (const std::exception& e) {
            r.Ok = false;
            r.Error = e.what();
        }
        return r;
    }));
    poll_.start();
}

// Only sets the flag. Run is re-enabled when Finished handles whatever Find returns.
void RouteFinderDialog::StopSearch() { stopRequested_ = true; }

void RouteFinderDialog::ChooseLocation(int end)
{
    GeoPoint where;
    QString name;
    // Returns without changing anything when there is no chooser or the choice is cancelled.
    if (!chooseLocation || !chooseLocation(this, locationsPath_, where, name)) return;
    (end == 0 ? fromLat_ : toLat_)->setText(Degrees(where.Lat));
    (end == 0 ? fromLon_ : toLon_)->setText(Degrees(where.Lon));
    resultText_->setText((end == 0 ? tr("Start: %1.") : tr("Destination: %1.")).arg(name));
}

bool RouteFinderDialog::MapClicked(double lat, double lon)
{
    // False unless a Pick on Map button is armed and both coordinates are finite, so the window
    // keeps ordinary clicks.
    if (picking_ < 0 || !std::isfinite(lat) || !std::isfinite(lon)) return false;
    QLineEdit* latEdit = picking_ == 0 ? fromLat_ : toLat_;
    QLineEdit* lonEdit = picking_ == 0 ? fromLon_ : toLon_;
    latEdit->setText(Degrees(lat));
    lonEdit->setText(Degrees(lon));
    resultText_->setText(picking_ == 0 ? tr("Start placed at %1.").arg(QString::fromStdString(RoutePositionText({lat, lon})))
                                       : tr("Destination placed at %1.")
                                             .arg(QString::fromStdString(RoutePositionText({lat, lon}))));
    // One pick per button press: later clicks go back to the window.
    picking_ = -1;
    return true;
}

bool RouteFinderDialog::Running() const { return watcher_.isRunning(); }

void RouteFinderDialog::WaitForSearch()
{
    // Returns at once when no search is running and the last one has been handled, which is also
    // the state before any search.
    if (!watcher_.isRunning() && finishedHandled_) return;
    watcher_.waitForFinished();
    // Handles the result before returning. The queued finished signal that follows then stops at
    // Finished's guard.
    Finished();  // now rather than at the next turn of the event loop
}

void RouteFinderDialog::Poll()
{
    // Progress updates on every tick. Example: a fraction of 0.4567 becomes 457 of 1000.
    progress_->setValue(static_cast<int>(std::lround(fraction_.load() * 1000)));
    std::vector<RouteIsochrone> copy;
    {
        const std::lock_guard<std::mutex> lock(isoMutex_);
        if (!isochronesChanged_) return;
        isochronesChanged_ = false;
        // The list is copied under the lock and drawn after it is released, so the map hook never
        // holds the worker back.
        copy = isochrones_;
    }
    if (hooks_.showOnMap) hooks_.showOnMap(copy, {});
}

void RouteFinderDialog::Finished()
{
    // Both the finished signal and WaitForSearch call this, and the guard makes the second call a
    // no-op.
    if (finishedHandled_) return;
    finishedHandled_ = true;
    poll_.stop();
    result_ = watcher_.result();
    run_->setEnabled(true);
    stop_->setEnabled(false);
    // The bar is full on success and empty on failure. The map gets the final isochrones and
    // waypoints, or nothing when the search failed.
    progress_->setValue(result_.Ok ? 1000 : 0);
    use_->setEnabled(result_.Ok);
    newPassage_->setEnabled(result_.Ok);
    if (hooks_.showOnMap) hooks_.showOnMap(result_.Ok ? result_.Isochrones : std::vector<RouteIsochrone>{},
                                           result_.Ok ? result_.Waypoints : std::vector<GeoPoint>{});
    ShowResult();
    emit searchFinished();
}

QString RouteFinderDialog::ResultText() const { return resultText_->text(); }

void RouteFinderDialog::ShowResult()
{
    // A failed search shows only its error text.
    if (!result_.Ok) {
        resultText_->setText(QString::fromStdString(result_.Error));
        return;
    }
    QString text = tr("Elapsed time: %1, %2 NM, %3 waypoints.")
                       .arg(DaysText(result_.ElapsedDays))
                       .arg(result_.DistanceNm, 0, 'f', 1)
                       .arg(result_.Waypoints.size());
    // The great-circle line is added only when the route differs from the great circle and the
    // great circle was sailed. Land and limits take precedence over the time saved. Example: 20.5
    // great-circle days against 19.75 route days gives (0.75 * 24) = 18.0 hours saved.
    if (result_.IsGreatCircle) {
        text += QLatin1Char('\n') + tr("The great circle is the fastest way.");
    } else if (result_.GreatCircleSailed) {
        text += QLatin1Char('\n') + tr("Great circle: %1, %2 NM").arg(DaysText(result_.GreatCircleElapsedDays))
                                        .arg(result_.GreatCircleDistanceNm, 0, 'f', 1);
        if (result_.GreatCircleCrossesLand) text += tr(", crosses land");
        else if (result_.GreatCircleBreaksLimits) text += tr(", breaks the limits");
        else
            text += tr(": the route saves %1 hours")
                        .arg((result_.GreatCircleElapsedDays - result_.ElapsedDays) * 24, 0, 'f', 1);
        text += QLatin1Char('.');
    }
    text += QLatin1Char('\n') + tr("Lattice of %1 NM; the best route on average over the years, not a forecast.")
                                    .arg(result_.Coverage.ResolutionNm, 0, 'f', 1);
    resultText_->setText(text);
}

}  // namespace tsr2
