// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/OptimiserDialog.h"

#include "ui/HelpController.h"

#include "map/LandPolygons.h"

#include "map/MapView.h"
#include "map/OptimiserMapDrawing.h"
#include "ui/WindowPlacement.h"
#include "settings/Settings.h"
#include "dialogs/ParameterSentence.h"
#include "passage/Passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace tsr2 {

namespace {

const app::WindowPlaceNames kPlace{"GATop", "GALeft", "", ""};

// The quantities the sentence offers; "Pressure" stands for "Atmospheric Pressure".
const QStringList& ParameterChoices()
{
    static const QStringList list = {QStringLiteral("Passage Time"),    QStringLiteral("Mean Wind Speed"),
                                     QStringLiteral("Gales"),           QStringLiteral("Wave Height"),
                                     QStringLiteral("Sea Temperature"), QStringLiteral("Air Temperature"),
                                     QStringLiteral("Pressure")};
    return list;
}

QStringList Numbers(int from, int to, int step)
{
    QStringList out;
    for (int v = from; v <= to; v += step) out << QString::number(v);
    return out;
}

const QString kMinimize = QStringLiteral("Minimize");
const QString kMaximize = QStringLiteral("Maximize");
const QString kNonOptimized = QStringLiteral("Non-Optimized Result:");
const QString kOptimized = QStringLiteral("Optimized Result:");

// The integer a link's text starts with; 0 when it is not a number.
int LeadingInteger(const QString& text)
{
    bool ok = false;
    const int v = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

OptimiserDialog::OptimiserDialog(Environment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment))
{
    // Every control is built and wired here, but the sentence's values, labels and buttons only
    // get their real state in prepare, which must run before each showing.
    setObjectName(QStringLiteral("OptimiserDialog"));
    setWindowTitle(QStringLiteral("Route Optimization"));
    // A small tool window; closing it during a run stops the run.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Owned through a unique_ptr so that the destructor can end a run before any widget its
    // signals touch is destroyed.
    run_ = std::make_unique<OptimiserRun>(env_.sources);
    // Without a map there is no drawing, and every later use of drawing_ checks it for null first.
    if (env_.map) drawing_ = new OptimiserMapDrawing(env_.map, this);

    sentence_ = new ParameterSentence(this);
    sentence_->setObjectName(QStringLiteral("ParamLabel1"));
    sentence_->setMinimumWidth(317);
    // The link names added here ("parameter1", "minmax2", "newwpcount" and the rest) are the keys
    // that ParameterChanged, SetDefaults, ReadStoredChoices and Ok look values up by.
    BuildSentence();
    connect(sentence_, &ParameterSentence::parameterChanged, this, &OptimiserDialog::ParameterChanged);

    auto* favour = new QLabel(QStringLiteral("Move slider to favor either parameter:"), this);
    favour->setAlignment(Qt::AlignCenter);
    lblParameter1_ = new QLabel(QStringLiteral("Passage Time"), this);
    lblParameter2_ = new QLabel(QStringLiteral("Wave Height"), this);
    lblParameter1_->setObjectName(QStringLiteral("lblParameter1"));
    lblParameter2_->setObjectName(QStringLiteral("lblParameter2"));
    for (QLabel* l : {lblParameter1_, lblParameter2_}) l->setAlignment(Qt::AlignCenter);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("Slider"));
    // The slider runs from -100 to 100 in steps of 10, with 0 in the middle; currentChoices passes
    // its raw value on as Slider.
    slider_->setRange(-100, 100);
    slider_->setSingleStep(10);
    slider_->setPageStep(10);
    slider_->setTickInterval(10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setValue(0);
    // Each move sends fresh choices to the run at once, so the weighting can change while a run is
    // in progress.
    connect(slider_, &QSlider::valueChanged, this, [this] { run_->setChoices(currentChoices()); });

    // Builds the four result labels in the highlight colour; they are filled by the run's signals
    // and by RunFinished, and cleared in prepare and Ok.
    auto value = [this](const char* name, Qt::Alignment align) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(align | Qt::AlignVCenter);
        l->setForegroundRole(QPalette::Highlight);
        l->setMinimumWidth(81);
        return l;
    };
    lblOrig1_ = value("lblOrigParameter1", Qt::AlignLeft);
    lblOrig2_ = value("lblOrigParameter2", Qt::AlignRight);
    lblNew1_ = value("lblNewParameter1", Qt::AlignLeft);
    lblNew2_ = value("lblNewParameter2", Qt::AlignRight);
    // ShowIdle restores these two captions, since RunFinished may overwrite the optimized one with
    // the no-better-route message.
    lblNonOptimized_ = new QLabel(kNonOptimized, this);
    lblOptimized_ = new QLabel(kOptimized, this);
    lblNonOptimized_->setObjectName(QStringLiteral("lblNonOptimizedResult"));
    lblOptimized_->setObjectName(QStringLiteral("lblOptimizedResult"));
    for (QLabel* l : {lblNonOptimized_, lblOptimized_}) l->setAlignment(Qt::AlignCenter);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    stop_ = new QPushButton(QStringLiteral("&Stop"), this);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    stop_->setObjectName(QStringLiteral("btnStop"));
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    ok_->setDefault(true);
    // Stop is shown only while a run is going: Ok hides OK and Cancel and shows it, and ShowIdle
    // or RunFinished swaps them back.
    stop_->hide();
    connect(ok_, &QPushButton::clicked, this, &OptimiserDialog::Ok);
    connect(stop_, &QPushButton::clicked, this, &OptimiserDialog::Stop);
    // Cancel goes through the reject override, so cancelling during a run marks it abandoned and
    // asks it to stop.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Advanced options: a seed, so that a run can be repeated.
    advanced_ = new QPushButton(QStringLiteral("Advanced >>"), this);
    advanced_->setObjectName(QStringLiteral("btnAdvanced"));
    advanced_->setCheckable(true);
    advanced_->setFlat(true);
    advancedBox_ = new QWidget(this);
    seedCheck_ = new QCheckBox(QStringLiteral("Repeatable run with the seed"), advancedBox_);
    seedCheck_->setObjectName(QStringLiteral("chkSeed"));
    seed_ = new QSpinBox(advancedBox_);
    seed_->setObjectName(QStringLiteral("edtSeed"));
    // Any non-negative int can be a seed; Ok casts it to a 64-bit unsigned value and passes it
    // only while the box is ticked.
    seed_->setRange(0, INT_MAX);
    seed_->setValue(1);
    seed_->setEnabled(false);
    connect(seedCheck_, &QCheckBox::toggled, seed_, &QWidget::setEnabled);
    // Off by default, so that runs give the algorithm's own results.
    avoidLand_ = new QCheckBox(QStringLiteral("Reject routes that cross land"), advancedBox_);
    avoidLand_->setObjectName(QStringLiteral("chkAvoidLand"));
    auto* advancedRow = new QHBoxLayout(advancedBox_);
    advancedRow->setContentsMargins(0, 0, 0, 0);
    advancedRow->addWidget(seedCheck_);
    advancedRow->addWidget(seed_, 1);
    advancedRow->addWidget(avoidLand_);
    advancedBox_->setVisible(false);
    // adjustSize lets the dialog grow or shrink with the advanced row, which starts hidden.
    connect(advanced_, &QPushButton::toggled, this, [this](bool on) {
        advancedBox_->setVisible(on);
        advanced_->setText(on ? QStringLiteral("Advanced <<") : QStringLiteral("Advanced >>"));
        adjustSize();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(lblParameter1_, 0, 0);
    grid->addWidget(slider_, 0, 1);
    grid->addWidget(lblParameter2_, 0, 2);
    grid->addWidget(lblOrig1_, 1, 0);
    grid->addWidget(lblNonOptimized_, 1, 1);
    grid->addWidget(lblOrig2_, 1, 2);
    grid->addWidget(lblNew1_, 2, 0);
    grid->addWidget(lblOptimized_, 2, 1);
    grid->addWidget(lblNew2_, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(advanced_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(stop_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sentence_);
    layout->addWidget(favour);
    layout->addLayout(grid);
    layout->addWidget(progress_);
    layout->addWidget(advancedBox_);
    layout->addLayout(buttons);

    // The reference texts are the figures of the leg as it stands; the third argument is not used
    // here.
    connect(run_.get(), &OptimiserRun::referenceReady, this, [this](const QString& t1, const QString& t2, bool) {
        lblOrig1_->setText(t1);
        lblOrig2_->setText(t2);
    });
    connect(run_.get(), &OptimiserRun::bestImproved, this, [this](const QString& t1, const QString& t2) {
        lblNew1_->setText(t1);
        lblNew2_->setText(t2);
    });
    connect(run_.get(), &OptimiserRun::progressed, progress_, &QProgressBar::setValue);
    connect(run_.get(), &OptimiserRun::populationReady, this,
            [this](const OptimiserMapDrawing::Population& population) {
                // A run closed from the window keeps going until its next generation, so routes
                // arriving after that are not drawn; otherwise they would stay on the map.
                if (drawing_ && !abandoned_) drawing_->setPopulation(population);
            });
    // Each run, whether it ended, failed or was stopped, comes back through RunFinished.
    connect(run_.get(), &OptimiserRun::finished, this, &OptimiserDialog::RunFinished);
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::Optimiser);
}

OptimiserDialog::~OptimiserDialog()
{
    run_.reset();  // stops a run and waits for it before the controls go
}

bool OptimiserDialog::isRunning() const { return run_->isRunning(); }

// Clears and rebuilds the whole sentence. The waypoints link gets no choices because prepare fills
// it and the user does not pick it. The numeric links offer 1 to MaxNewWaypoints new waypoints, 5
// to 50 routes and 5 to 100 iterations, all in steps shown as text.
void OptimiserDialog::BuildSentence()
{
    ParameterSentence& s = *sentence_;
    s.clearSentence();
    s.addText(QStringLiteral("Between waypoints "));
    s.addLink(QStringLiteral("waypoints"), {});
    s.addText(QStringLiteral(", "));
    s.addLink(QStringLiteral("minmax1"), {kMinimize, kMaximize});
    s.addText(QStringLiteral(" the "));
    s.addLink(QStringLiteral("parameter1"), ParameterChoices());
    s.addText(QStringLiteral(" and "));
    s.addLink(QStringLiteral("minmax2"), {kMinimize, kMaximize});
    s.addText(QStringLiteral(" the "));
    s.addLink(QStringLiteral("parameter2"), ParameterChoices());
    s.addText(QStringLiteral("."));
    s.addLineBreak();
    s.addText(QStringLiteral("Insert "));
    s.addLink(QStringLiteral("newwpcount"), Numbers(1, MaxNewWaypoints, 1));
    s.addText(QStringLiteral(" new waypoints as part of the optimization.  Simulate "));
    s.addLink(QStringLiteral("populationcount"), Numbers(5, 50, 5));
    s.addText(QStringLiteral(" routes during each of the "));
    s.addLink(QStringLiteral("iterations"), Numbers(5, 100, 5));
    s.addText(QStringLiteral(" iterations."));
}

// A which of 1 sets the first parameter and any other value sets the second. The sentence gets the
// full name from OptimisationParameterName, while the label above the slider shows "Pressure" for
// OP_Pressure.
void OptimiserDialog::SetParameter(int which, int code)
{
    QString name = QString::fromLatin1(OptimisationParameterName(code));
    QString caption = code == OP_Pressure ? QStringLiteral("Pressure") : name;
    sentence_->setValue(which == 1 ? QStringLiteral("parameter1") : QStringLiteral("parameter2"), name);
    (which == 1 ? lblParameter1_ : lblParameter2_)->setText(caption);
    (which == 1 ? code1_ : code2_) = code;
}

// The defaults are 5 new waypoints, 10 routes per iteration, 25 iterations, and minimising passage
// time against wave height.
void OptimiserDialog::SetDefaults()
{
    sentence_->setValue(QStringLiteral("newwpcount"), QStringLiteral("5"));
    sentence_->setValue(QStringLiteral("populationcount"), QStringLiteral("10"));
    sentence_->setValue(QStringLiteral("iterations"), QStringLiteral("25"));
    sentence_->setValue(QStringLiteral("minmax1"), kMinimize);
    sentence_->setValue(QStringLiteral("minmax2"), kMinimize);
    max1_ = max2_ = false;
    SetParameter(1, OP_PassageTime);
    SetParameter(2, OP_WaveHeight);
}

// The stored set is used only as a whole: if the window place cannot be restored or any one of the
// seven settings is missing, the defaults are used instead. A direction other than 0 or 1, or a
// parameter code outside 0 to OptimisationParameterCount-1, is skipped and keeps its default.
void OptimiserDialog::ReadStoredChoices()
{
    // The remembered place (kept on a screen), else over the main window.
    const bool placed = app::RestoreWindowPlace(this, kPlace);
    const auto nw = ReadSettingInteger("NewWPCount");
    const auto pc = ReadSettingInteger("PopulationCount");
    const auto it = ReadSettingInteger("Iterations");
    const auto m1 = ReadSettingInteger("minmax1");
    const auto m2 = ReadSettingInteger("minmax2");
    const auto p1 = ReadSettingInteger("OptimizationParameter1");
    const auto p2 = ReadSettingInteger("OptimizationParameter2");
    if (!placed || !nw || !pc || !it || !m1 || !m2 || !p1 || !p2) {
        SetDefaults();
        return;
    }
    sentence_->setValue(QStringLiteral("newwpcount"), QString::number(*nw));
    sentence_->setValue(QStringLiteral("populationcount"), QString::number(*pc));
    sentence_->setValue(QStringLiteral("iterations"), QString::number(*it));
    for (int which : {1, 2}) {
        const int flag = which == 1 ? *m1 : *m2;
        if (flag != 0 && flag != 1) continue;
        sentence_->setValue(which == 1 ? QStringLiteral("minmax1") : QStringLiteral("minmax2"),
                            flag ? kMaximize : kMinimize);
        (which == 1 ? max1_ : max2_) = flag == 1;
    }
    for (int which : {1, 2}) {
        const int code = which == 1 ? *p1 : *p2;
        if (code >= 0 && code < OptimisationParameterCount) SetParameter(which, code);
    }
}

// The order matters: the sentence is rebuilt, defaults are set and then overwritten by stored
// choices, and only then do the labels, buttons and run get reset. For firstWaypoint 3 the
// waypoints link reads "3 and 4", which Ok later reads back as 3 through LeadingInteger.
void OptimiserDialog::prepare(int firstWaypoint)
{
    BuildSentence();
    SetDefaults();
    ReadStoredChoices();
    for (QLabel* l : {lblOrig1_, lblOrig2_, lblNew1_, lblNew2_}) l->clear();
    ShowIdle();
    sentence_->setValue(QStringLiteral("waypoints"),
                        QStringLiteral("%1 and %2").arg(firstWaypoint).arg(firstWaypoint + 1));
    // A fresh showing must not inherit the abandoned mark of a run closed earlier, or its routes
    // would not be drawn.
    abandoned_ = false;
    // The run holds these choices before any start, so slider moves and sentence changes only need
    // to send updates.
    run_->setChoices(currentChoices());
}

void OptimiserDialog::ShowIdle()
{
    ok_->show();
    cancel_->show();
    stop_->hide();
    lblNonOptimized_->setText(kNonOptimized);
    lblOptimized_->setText(kOptimized);
    progress_->setValue(0);
}

// Takes a snapshot of the codes and directions kept in members, not the sentence text, together
// with the slider's current value.
OptimiserChoices OptimiserDialog::currentChoices() const
{
    OptimiserChoices c;
    c.Parameter1 = code1_;
    c.Parameter2 = code2_;
    c.Maximize1 = max1_;
    c.Maximize2 = max2_;
    c.Slider = slider_->value();
    return c;
}

// Called for each link change in the sentence and by Ok. The digit at the end picks the first or
// second parameter. A name that OptimisationParameterCode does not know (a negative result) still
// changes the label but leaves the stored code as it was. Any direction other than exactly
// "Minimize" counts as maximize.
void OptimiserDialog::ParameterChanged(const QString& name, const QString& value)
{
    if (name == QLatin1String("parameter1") || name == QLatin1String("parameter2")) {
        const int which = name.endsWith(QLatin1Char('1')) ? 1 : 2;
        (which == 1 ? lblParameter1_ : lblParameter2_)->setText(value);
        const int code = OptimisationParameterCode(value.toStdString());
        if (code >= 0) (which == 1 ? code1_ : code2_) = code;
    } else if (name == QLatin1String("minmax1")) {
        max1_ = value != kMinimize;
    } else if (name == QLatin1String("minmax2")) {
        max2_ = value != kMinimize;
    }
    // Choices take effect at once, also during a run.
    run_->setChoices(currentChoices());
}

// Does nothing while a run is in progress. Otherwise it syncs the choices, saves them, then starts
// a run on a copy of the active passage.
void OptimiserDialog::Ok()
{
    if (run_->isRunning()) return;
    // 1. The quantities and directions as the sentence shows them.
    for (const char* name : {"parameter1", "parameter2", "minmax1", "minmax2"})
        ParameterChanged(QString::fromLatin1(name), sentence_->value(QString::fromLatin1(name)));

    // 2. The choices are kept for the next time.
    const int n = LeadingInteger(sentence_->value(QStringLiteral("newwpcount")));
    const int N = LeadingInteger(sentence_->value(QStringLiteral("populationcount")));
    const int iterations = LeadingInteger(sentence_->value(QStringLiteral("iterations")));
    app::SaveWindowPlace(this, kPlace);
    WriteInteger("NewWPCount", n);
    WriteInteger("PopulationCount", N);
    WriteInteger("Iterations", iterations);
    WriteInteger("OptimizationParameter1", code1_);
    WriteInteger("OptimizationParameter2", code2_);
    WriteInteger("MinMax1", max1_ ? 1 : 0);
    WriteInteger("MinMax2", max2_ ? 1 : 0);

    // 3. The run.
    const PassageData* passage = env_.workspace ? env_.workspace->Active() : nullptr;
    if (!passage) return;
    OptimiserRun::Request request;
    request.passage = *passage;
    request.firstWaypoint = LeadingInteger(sentence_->value(QStringLiteral("waypoints")));
    request.parameters.NewWaypoints = n;
    request.parameters.Population = N;
    request.parameters.Iterations = iterations;
    request.parameters.Workers = workers_;
    // With the box unticked no seed is set, so the request keeps the default Seed of the
    // parameters.
    if (seedCheck_->isChecked()) request.parameters.Seed = static_cast<std::uint64_t>(seed_->value());
    if (avoidLand_->isChecked()) request.parameters.RejectLandCrossings = ProgramLandIndex().get();
    if (env_.settings) request.settings = env_.settings();
    if (env_.units) request.units = env_.units();
    request.choices = currentChoices();
    if (drawing_ && env_.lineColour) drawing_->setLineColour(env_.lineColour());
    abandoned_ = false;
    // If the start is refused, its error is shown (when prompts exist) and the dialog stays idle,
    // with OK still showing.
    if (!run_->start(std::move(request))) {
        if (env_.prompts) env_.prompts->Info(run_->error());
        return;
    }
    for (QLabel* l : {lblOrig1_, lblOrig2_, lblNew1_, lblNew2_}) l->clear();
    progress_->setValue(0);
    ok_->hide();
    cancel_->hide();
    stop_->show();
    stop_->setFocus();
}

// Only asks the run to stop; the labels, map and buttons are reset later, when the finished signal
// reaches RunFinished.
void OptimiserDialog::Stop() { run_->requestStop(); }

// Every outcome clears the map drawing and emits runConcluded. Only the path where the user
// accepts saving closes the dialog; the other paths leave it open and idle.
void OptimiserDialog::RunFinished()
{
    auto clearMap = [this] {
        if (drawing_) drawing_->clear();
    };
    if (abandoned_) {  // the window was closed during the run
        clearMap();
        ShowIdle();
        emit runConcluded();
        return;
    }
    const RouteOptimiser* o = run_->optimiser();
    // An error message or a missing optimiser both count as failure, and the error text is shown
    // even if it is empty.
    if (!run_->error().isEmpty() || !o) {
        if (env_.prompts) env_.prompts->Err(run_->error());
        clearMap();
        ShowIdle();
        emit runConcluded();
        return;
    }
    // The final figures, with the choices in force at the end: those of the leg as it is
    // and of the route that would go into the passage.
    lblOrig1_->setText(run_->referenceText(1));
    lblOrig2_->setText(run_->referenceText(2));
    // The buttons are reset by hand here rather than by calling ShowIdle, because ShowIdle would
    // replace the no-better-route message just put in lblOptimized_.
    if (!o->FoundBetterRoute()) {
        lblOptimized_->setText(QString::fromLatin1(NoBetterRouteMessage));
        lblNew1_->clear();
        lblNew2_->clear();
        if (env_.prompts) env_.prompts->Info(QString::fromLatin1(NoBetterRouteMessage));
        clearMap();
        ok_->show();
        cancel_->show();
        stop_->hide();
        progress_->setValue(0);
        emit runConcluded();
        return;
    }
    lblNew1_->setText(run_->offeredText(1));
    lblNew2_->setText(run_->offeredText(2));
    // Without prompts the answer is No, so the new route is never inserted.
    const Answer answer = env_.prompts ? env_.prompts->Question(MessageKind::Information, SaveOptimisedQuestion,
                                                                Buttons::YesNo)
                                       : Answer::No;
    if (answer == Answer::Yes && env_.workspace) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The dialog is accepted even when the insertion fails; the failure is only reported.
        const bool inserted = InsertOptimisedWaypoints(*env_.workspace, run_->firstWaypoint(), o->Offered());
        QApplication::restoreOverrideCursor();
        clearMap();
        if (!inserted && env_.prompts)
            env_.prompts->Err(QStringLiteral("The new waypoints could not be inserted into the passage."));
        emit runConcluded();
        accept();
        return;
    }
    clearMap();
    ShowIdle();
    emit runConcluded();
}

// abandoned_ is set before the stop request, so RunFinished and populationReady both take the
// abandoned path when the run ends.
void OptimiserDialog::reject()
{
    if (run_->isRunning()) {
        // Closed during a run: stop it at the next generation and offer nothing.
        abandoned_ = true;
        run_->requestStop();
        if (drawing_) drawing_->clear();
    }
    QDialog::reject();
}

// Closing from the title bar goes through the same path as Cancel, and the event is then accepted.
void OptimiserDialog::closeEvent(QCloseEvent* event)
{
    reject();
    event->accept();
}

// The selected waypoint must be at least 1 and below the count, because the leg runs from it to
// the next one. For example, with 5 waypoints, choosing 4 optimises the leg from 4 to 5, and
// choosing 5 is refused as the last waypoint.
void OptimiseFollowingLeg(OptimiserDialog& dialog, PassageWorkspace& workspace, app::UiPrompts& prompts,
                          int selectedWaypoint)
{
    const PassageData* passage = workspace.Active();
    if (selectedWaypoint <= 0 || !passage) {
        prompts.Information(NoWaypointToOptimiseMessage);
        return;
    }
    const int count = WaypointCount(*passage);
    if (count < 2) {
        prompts.Information(TooFewWaypointsToOptimiseMessage);
        return;
    }
    if (selectedWaypoint >= count) {
        prompts.Information(LastWaypointOptimiseMessage);
        return;
    }
    if (dialog.isRunning()) {
        // A run closed a moment ago is still ending its generation: let it finish first.
        dialog.run().waitForFinished();
        QCoreApplication::sendPostedEvents(&dialog.run());
    }
    dialog.prepare(selectedWaypoint);
    // exec shows the dialog modally and returns only when it is accepted or rejected.
    dialog.exec();
}

}  // namespace tsr2
