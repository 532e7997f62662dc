// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/VesselProfileDialog.h"

#include "ui/HelpController.h"
#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "dialogs/SpeedGraph.h"
#include "dialogs/VesselProfileFiles.h"
#include "navigation/Units.h"
#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/ValueRanges.h"
#include "passage/VesselProfile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tsr2::app {

int VesselProfileEditorMemory::selectedColumn = 1;
int VesselProfileEditorMemory::grabbedRow = 0;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLocale NumberLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

// A number as the user typed it: the system's decimal separator, or a point.
std::optional<double> ParseTyped(const QString& text)
{
    bool ok = false;
    double v = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e7) return std::nullopt;
    return v;
}

std::string FileNameOnly(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

float SpeedToDisplay(float knots, int units)
{
    return units == 1 ? tsr2::KnotsToMetresPerSecond(knots) : units == 2 ? tsr2::KnotsToKilometresPerHour(knots) : knots;
}

float SpeedFromDisplay(float value, int units)
{
    return units == 1 ? tsr2::MetresPerSecondToKnots(value) : units == 2 ? tsr2::KilometresPerHourToKnots(value) : value;
}

const char* SpeedUnitText(int units)
{
    return units == 1 ? "m/s" : units == 2 ? "km/h" : "knots";
}

// Angle button captions: sail, then power.
const char* const kSailCaptions[5] = {"Beat", "Close\nReach", "Broad\nReach", "Run", ""};
const char* const kPowerCaptions[5] = {"Ahead", "From\n45\xC2\xB0", "From\nAbeam", "From\n135\xC2\xB0", "From\nAft"};
const char* const kButtonNames[5] = {"sbBeat", "sbCloseReach", "sbBroadReach", "sbRun", "sbAft"};

}  // namespace

VesselProfileDialog::VesselProfileDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), ws_(ws), prompts_(&prompts)
{
    // Real message boxes belong to this window, not to the one behind it.
    if (dynamic_cast<WidgetPrompts*>(&prompts)) {
        ownPrompts_ = std::make_unique<WidgetPrompts>(this);
        prompts_ = ownPrompts_.get();
    }
    setObjectName(QStringLiteral("VesselProfileDialog"));
    setWindowTitle(QStringLiteral("Vessel Speed Profile"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildWindow();
    InstallContextHelp(this, helpcontext::VesselProfile);

    // The remembered place, kept on a screen; over the main window the first time.
    RestoreWindowPlace(this, {kTopValue, kLeftValue, "", ""});
}

VesselProfileDialog::~VesselProfileDialog() = default;

void VesselProfileDialog::BuildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // Menus and tool buttons.
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuProfileFile"));
    auto action = [this](QMenu* menu, const char* name, const char* text, auto slot) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* aNew = action(file, "New1", "&New", [this]() { New(); });
    QAction* aOpen = action(file, "Open1", "&Open", [this]() { Open(); });
    QAction* aSave = action(file, "Save1", "&Save", [this]() { Save(); });
    action(file, "SaveAs1", "Save &As...", [this]() { SaveAs(); });
    file->addSeparator();
    action(file, "ImportPolar1", "Import &Polar...", [this]() { ImportPolar(); });
    file->addSeparator();
    action(file, "Exit1", "E&xit", [this]() { close(); });
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    action(help, "HelponVesselProfiles1", "&Help on Vessel Profiles", [this]() { HelpOnProfiles(); });

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbProfile"));
    tools->setIconSize(QSize(20, 20));
    auto tool = [&](QAction* a, const char* name, QStyle::StandardPixmap icon, const char* hint) {
        auto* t = new QAction(style()->standardIcon(icon), QString::fromLatin1(hint), tools);
        t->setObjectName(QString::fromLatin1(name));
        t->setToolTip(QString::fromLatin1(hint));
        connect(t, &QAction::triggered, a, &QAction::trigger);
        tools->addAction(t);
    };
    tool(aNew, "tbNew", QStyle::SP_FileIcon, "Create a New Vessel Profile");
    tool(aOpen, "tbOpen", QStyle::SP_DialogOpenButton, "Open an Existing Vessel Profile");
    tool(aSave, "tbSave", QStyle::SP_DialogSaveButton, "Save the Vessel Profile");
    outer->addWidget(tools);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcProfile"));
    outer->addWidget(pages_, 1);

    // --- The vessel: name, type, hull, engine ---
    auto* vesselPage = new QWidget;
    vesselPage->setObjectName(QStringLiteral("tsVessel"));
    auto* sv = new QVBoxLayout(vesselPage);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Vessel Name:")));
    edShipName_ = new QLineEdit;
    edShipName_->setObjectName(QStringLiteral("edShipName"));
    nameRow->addWidget(edShipName_, 1);
    sv->addLayout(nameRow);

    auto* typeRow = new QHBoxLayout;
    rbSail_ = new QRadioButton(QStringLiteral("Sail Boat"));
    rbSail_->setObjectName(QStringLiteral("rbSail"));
    rbPower_ = new QRadioButton(QStringLiteral("Power Boat"));
    rbPower_->setObjectName(QStringLiteral("rbPower"));
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(rbSail_);
    typeGroup->addButton(rbPower_);
    typeRow->addWidget(rbSail_);
    typeRow->addWidget(rbPower_);
    typeRow->addStretch();
    sv->addLayout(typeRow);

    auto numberBox = [this](NumberBox& box, const char* name) {
        box.edit = new QLineEdit;
        box.edit->setObjectName(QString::fromLatin1(name));
        box.edit->setMaximumWidth(90);
        box.edit->installEventFilter(this);
        connect(box.edit, &QLineEdit::textEdited, this, [this]() { OnBoxEdited(); });
        return box.edit;
    };

    gbLength_ = new QGroupBox(QStringLiteral("Length at Waterline:"));
    gbLength_->setObjectName(QStringLiteral("gbLength"));
    auto* lh = new QHBoxLayout(gbLength_);
    lblLength_ = new QLabel(QStringLiteral("Feet:"));
    lblLength_->setObjectName(QStringLiteral("lblLength"));
    lh->addWidget(lblLength_);
    lh->addWidget(numberBox(length_, "edLength"));
    lh->addStretch();
    sv->addWidget(gbLength_);

    gbDisplacementType_ = new QGroupBox(QStringLiteral("Displacement Type"));
    gbDisplacementType_->setObjectName(QStringLiteral("gbDisplacementType"));
    auto* dh = new QHBoxLayout(gbDisplacementType_);
    auto radio = [this](QLayout* l, QRadioButton*& rb, const char* name, const char* text) {
        rb = new QRadioButton(QString::fromLatin1(text));
        rb->setObjectName(QString::fromLatin1(name));
        l->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this]() { OnTypeOrOptionClicked(); });
    };
    radio(dh, rbLight_, "rbLight", "Light");
    radio(dh, rbHeavy_, "rbHeavy", "Heavy");
    radio(dh, rbMultihull_, "rbMultihull", "Multihull");
    radio(dh, rbRacer_, "rbRacer", "Racer");
    sv->addWidget(gbDisplacementType_);

    gbPower_ = new QGroupBox(QStringLiteral("Power"));
    gbPower_->setObjectName(QStringLiteral("gbPower"));
    auto* pg = new QGridLayout(gbPower_);
    auto* powerBox = new QVBoxLayout;
    radio(powerBox, rbLowPower_, "rbLowPower", "Low");
    radio(powerBox, rbMediumPower_, "rbMediumPower", "Medium");
    radio(powerBox, rbHighPower_, "rbHighPower", "High");
    pg->addLayout(powerBox, 0, 0, 3, 1);
    pg->addWidget(new QLabel(QStringLiteral("BHP < 20% FSD")), 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("BHP > 20% and < 25% FSD")), 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("BHP > 25% FSD")), 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("FSD = Full Summer Displacement")), 3, 0, 1, 2);
    sv->addWidget(gbPower_);

    gbConstantSpeed_ = new QGroupBox(QStringLiteral("Constant Speed"));
    gbConstantSpeed_->setObjectName(QStringLiteral("gbConstantSpeed"));
    auto* ch = new QHBoxLayout(gbConstantSpeed_);
    lblConstantSpeed_ = new QLabel(QStringLiteral("Cruising Speed (Knots):"));
    lblConstantSpeed_->setObjectName(QStringLiteral("lblConstantSpeed"));
    ch->addWidget(lblConstantSpeed_);
    ch->addWidget(numberBox(constantSpeed_, "edConstantSpeed"));
    ch->addStretch();
    sv->addWidget(gbConstantSpeed_);

    // Sail and power groups take their sail/power place in turn; the boat's figures follow.
    connect(rbSail_, &QRadioButton::clicked, this, [this]() { OnTypeOrOptionClicked(); });
    connect(rbPower_, &QRadioButton::clicked, this, [this]() { OnTypeOrOptionClicked(); });

    auto* figures = new QGridLayout;
    auto figure = [&](int row, const char* labelName, const char* text, NumberBox& box, const char* boxName) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setObjectName(QString::fromLatin1(labelName));
        figures->addWidget(l, row, 0);
        figures->addWidget(numberBox(box, boxName), row, 1);
        return l;
    };
    figure(0, "lblPercentageOfSpeed", "Percentage of predicted speed to use in simulation:", userAdjust_, "edUserAdjust");
    figure(1, "lblFuelConsumption", "Fuel Consumption in units per hour:", fuel_, "edFuel");
    lblMinSpeed_ = figure(2, "lblMinSpeed", "Minimum Speed to Use in Simulation: (knots)", minSpeed_, "edMinSpeed");
    sv->addLayout(figures);
    edShipName_->installEventFilter(this);
    connect(edShipName_, &QLineEdit::textEdited, this, [this]() { OnBoxEdited(); });

    cbCheckSave1_ = new QCheckBox(QStringLiteral("Set as Default"));
    cbCheckSave1_->setObjectName(QStringLiteral("cbCheckSave1"));
    sv->addWidget(cbCheckSave1_);
    sv->addStretch();
    pages_->addTab(vesselPage, QStringLiteral("Vessel"));

    // --- Speed Graph ---
    auto* graphPage = new QWidget;
    graphPage->setObjectName(QStringLiteral("tsSpeedGraph"));
    auto* gh = new QGridLayout(graphPage);
    graph_ = new SpeedGraph(graphPage);
    graph_->SetTable(&working_.SpeedTable);
    graph_->SetGrabbedRow(VesselProfileEditorMemory::grabbedRow);
    graph_->speedDragged = [this](int row, float speed) {
        working_.SpeedTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(graph_->SelectedColumn())] = speed;
        marks_[static_cast<std::size_t>(row)][static_cast<std::size_t>(graph_->SelectedColumn())] = false;
        VesselProfileEditorMemory::grabbedRow = row;
        saved_ = false;
        FillTable();
    };
    gh->addWidget(graph_, 0, 0, 6, 1);
    angleGroup_ = new QButtonGroup(this);
    angleGroup_->setExclusive(true);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(graphPage);
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(45, 40);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, SpeedGraph::CurveColour(i + 1));
        b->setPalette(pal);
        angleGroup_->addButton(b, i + 1);
        angleButtons_[i] = b;
        gh->addWidget(b, i, 1);
        connect(b, &QToolButton::clicked, this, [this, b]() {
            if (b->isChecked()) SelectColumn(angleGroup_->id(b));
        });
    }
    angleButtons_[0]->setChecked(true);
    cbCheckSave2_ = new QCheckBox(QStringLiteral("Set as Default"));
    cbCheckSave2_->setObjectName(QStringLiteral("cbCheckSave2"));
    gh->addWidget(cbCheckSave2_, 6, 0, 1, 2);
    connect(cbCheckSave1_, &QCheckBox::clicked, cbCheckSave2_, [this]() { cbCheckSave2_->setChecked(cbCheckSave1_->isChecked()); });
    connect(cbCheckSave2_, &QCheckBox::clicked, cbCheckSave1_, [this]() { cbCheckSave1_->setChecked(cbCheckSave2_->isChecked()); });
    pages_->addTab(graphPage, QStringLiteral("Speed Graph"));

    // --- Speed Table ---
    auto* tablePage = new QWidget;
    tablePage->setObjectName(QStringLiteral("tsSpeedTable"));
    auto* tv = new QVBoxLayout(tablePage);
    table_ = new QTableWidget(13, 4, tablePage);
    table_->setObjectName(QStringLiteral("tblSpeeds"));
    QStringList rows;
    for (int f = 0; f <= 12; ++f) rows << QStringLiteral("Force %1").arg(f);
    table_->setVerticalHeaderLabels(rows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tv->addWidget(table_, 1);
    tableNote_ = new QLabel(tablePage);
    tableNote_->setObjectName(QStringLiteral("lblExtrapolated"));
    tableNote_->setWordWrap(true);
    tv->addWidget(tableNote_);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (fillingTable_) return;
        const int row = item->row() + 1, col = item->column() + 1;
        const auto v = ParseTyped(item->text());
        if (!v || *v < 0) {
            prompts_->Error(profilemsg::TableSpeedBound);
            FillTable();
            return;
        }
        const std::string tooFast =
            tsr2::RangeProblem(tsr2::ranges::TableSpeed, SpeedFromDisplay(static_cast<float>(*v), speedUnits_));
        if (!tooFast.empty()) {
            prompts_->Error(tooFast + ".");
            FillTable();
            return;
        }
        working_.SpeedTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
            SpeedFromDisplay(static_cast<float>(*v), speedUnits_);
        marks_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = false;
        saved_ = false;
        FillTable();
        graph_->update();
    });
    pages_->addTab(tablePage, QStringLiteral("Speed Table"));
    pages_->setCurrentIndex(0);
    graph_->SetMarks(&marks_);
}

void VesselProfileDialog::SetCaption()
{
    setWindowTitle(QStringLiteral("Vessel Profile - ") + Q(FileNameOnly(working_.FileName)));
}

void VesselProfileDialog::SetNumber(NumberBox& box, double value, int decimals)
{
    box.shownText = decimals == 0 ? NumberLocale().toString(static_cast<int>(std::lround(value)))
                                  : NumberLocale().toString(value, 'f', decimals);
    box.shownValue = value;
    box.edit->setText(box.shownText);
}

void VesselProfileDialog::ShowProfile()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    current_ = ws_.Active();
    if (current_) working_ = current_->Profile;
    marks_ = {};
    FillControls();
    QApplication::restoreOverrideCursor();
}

void VesselProfileDialog::FillControls()
{
    speedUnits_ = tsr2::Settings.Units.SpeedUnits;
    lengthUnits_ = tsr2::Settings.Units.WaveHeightUnits;
    SetCaption();
    showing_ = true;
    edited_ = false;

    std::string name = tsr2::Cp1252ToUtf8(working_.VesselName);
    const auto a = name.find_first_not_of(" \t");
    const auto b = name.find_last_not_of(" \t");
    name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
    edShipName_->setText(Q(name));
    lblLength_->setText(lengthUnits_ == 1 ? QStringLiteral("Meters:") : QStringLiteral("Feet:"));
    SetNumber(length_, lengthUnits_ == 1 ? tsr2::FeetToMetres(working_.WaterlineLength) : working_.WaterlineLength);
    length_.shownValue = working_.WaterlineLength;
    if (!(working_.CruisingSpeed > 0)) working_.CruisingSpeed = 1;

    switch (working_.DisplacementType) {
    case tsr2::DISP_Heavy: rbHeavy_->setChecked(true); break;
    case tsr2::DISP_Light: rbLight_->setChecked(true); break;
    case tsr2::DISP_Multihull: rbMultihull_->setChecked(true); break;
    case tsr2::DISP_Racer: rbRacer_->setChecked(true); break;
    default: break;
    }
    switch (working_.PowerLevel) {
    case tsr2::PL_Low: rbLowPower_->setChecked(true); break;
    case tsr2::PL_Medium: rbMediumPower_->setChecked(true); break;
    case tsr2::PL_High: rbHighPower_->setChecked(true); break;
    default: break;
    }
    SetNumber(userAdjust_, working_.SpeedPercent, 0);
    SetNumber(fuel_, working_.FuelRate);
    static const char* const cruising[] = {"Cruising Speed (Knots):", "Cruising Speed (m/s):", "Cruising Speed (km/h):"};
    static const char* const minimum[] = {"Minimum Speed to Use in Simulation: (knots)",
                                          "Minimum Speed to Use in Simulation: (m/s)",
                                          "Minimum Speed to Use in Simulation: (km/h)"};
    const int u = std::clamp(speedUnits_, 0, 2);
    lblConstantSpeed_->setText(QString::fromLatin1(cruising[u]));
    lblMinSpeed_->setText(QString::fromLatin1(minimum[u]));
    SetNumber(minSpeed_, SpeedToDisplay(working_.MinimumSpeed, u));
    minSpeed_.shownValue = working_.MinimumSpeed;
    SetNumber(constantSpeed_, SpeedToDisplay(working_.CruisingSpeed, u));
    constantSpeed_.shownValue = working_.CruisingSpeed;

    const bool sail = working_.VesselType == tsr2::VT_Sail;
    (sail ? rbSail_ : rbPower_)->setChecked(true);
    ApplyLayout(sail);

    graph_->SetSpeedUnits(u);
    saved_ = true;
    // The angle button that is down stays selected (Beat in a new window).
    int column = std::clamp(angleGroup_->checkedId(), 1, sail ? 4 : 5);
    angleButtons_[column - 1]->setChecked(true);
    SelectColumn(column);
    FillTable();
    showing_ = false;
}

void VesselProfileDialog::ApplyLayout(bool sail)
{
    gbLength_->setVisible(sail);
    gbDisplacementType_->setVisible(sail);
    gbPower_->setVisible(!sail);
    gbConstantSpeed_->setVisible(!sail);
    for (int i = 0; i < 5; ++i) angleButtons_[i]->setText(QString::fromUtf8(sail ? kSailCaptions[i] : kPowerCaptions[i]));
    angleButtons_[4]->setVisible(!sail);
    if (sail && angleButtons_[4]->isChecked()) {
        angleButtons_[3]->setChecked(true);
        SelectColumn(4);
    }
    graph_->SetColumnCount(sail ? 4 : 5);
}

void VesselProfileDialog::SelectColumn(int column)
{
    for (int i = 0; i < 5; ++i) {
        QFont f = angleButtons_[i]->font();
        f.setBold(i + 1 == column);
        angleButtons_[i]->setFont(f);
    }
    VesselProfileEditorMemory::selectedColumn = column;
    graph_->SetSelectedColumn(column);
}

int VesselProfileDialog::SelectedColumn() const
{
    return graph_->SelectedColumn();
}

void VesselProfileDialog::FillTable()
{
    fillingTable_ = true;
    const bool power = working_.VesselType == tsr2::VT_Power;
    const int columns = power ? 5 : 4;
    table_->setColumnCount(columns);
    QStringList heads;
    for (int c = 1; c <= columns; ++c) heads << QString::fromUtf8(tsr2::SpeedColumnName(working_.VesselType, c));
    table_->setHorizontalHeaderLabels(heads);
    bool anyMark = false;
    for (int r = 1; r <= 13; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const float knots = working_.SpeedTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            auto* item = new QTableWidgetItem(NumberLocale().toString(SpeedToDisplay(knots, speedUnits_), 'f', 2));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (marks_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) {
                anyMark = true;
                QFont f = item->font();
                f.setItalic(true);
                item->setFont(f);
                item->setBackground(QColor(255, 236, 179));
                item->setToolTip(QStringLiteral("Extrapolated beyond the polar's measured wind speeds or angles"));
            }
            table_->setItem(r - 1, c - 1, item);
        }
    }
    tableNote_->setText(
        QStringLiteral("Boat speeds in %1 before the speed percentage.").arg(QLatin1String(SpeedUnitText(speedUnits_))) +
        (anyMark ? QStringLiteral(" Shaded cells in italics (open circles on the graph) were extrapolated beyond the "
                                  "polar's measured wind speeds or angles; they never exceed the nearest measured speed.")
                 : QString()));
    fillingTable_ = false;
}

void VesselProfileDialog::OnBoxEdited()
{
    if (showing_) return;
    saved_ = false;
    edited_ = true;
}

void VesselProfileDialog::OnTypeOrOptionClicked()
{
    ApplyLayout(rbSail_->isChecked());
    if (showing_) return;
    if (!CollectProfileFields()) return;
    saved_ = false;
    RegenerateSpeedTable();
}

void VesselProfileDialog::RegenerateSpeedTable()
{
    if (showing_) return;
    tsr2::GenerateSpeedTable(working_);
    marks_ = {};
    FillTable();
    graph_->update();
}

VesselProfileDialog::NumberBox* VesselProfileDialog::BoxFor(QLineEdit* edit)
{
    for (NumberBox* b : {&length_, &constantSpeed_, &userAdjust_, &fuel_, &minSpeed_})
        if (b->edit == edit) return b;
    return nullptr;
}

std::optional<double> VesselProfileDialog::BoxValue(const NumberBox& box, std::string& message) const
{
    if (box.edit->text() == box.shownText) return box.shownValue;
    const auto typed = ParseTyped(box.edit->text());
    // Above the lower bounds the editor's own messages give, the limits every reader keeps.
    auto Ranged = [&message](const tsr2::ValueRange& range, double value) -> std::optional<double> {
        message = tsr2::RangeProblem(range, value);
        if (!message.empty()) {
            message += ".";
            return std::nullopt;
        }
        return value;
    };
    if (&box == &length_) {
        if (!typed || *typed < 5) {
            message = profilemsg::LengthBound;
            return std::nullopt;
        }
        return Ranged(tsr2::ranges::WaterlineLength,
                      lengthUnits_ == 1 ? tsr2::MetresToFeet(static_cast<float>(*typed)) : static_cast<float>(*typed));
    }
    if (&box == &constantSpeed_) {
        if (!typed || *typed < 0.1) {
            message = profilemsg::CruisingSpeedBound;
            return std::nullopt;
        }
        return Ranged(tsr2::ranges::CruisingSpeed, SpeedFromDisplay(static_cast<float>(*typed), speedUnits_));
    }
    if (&box == &minSpeed_) {
        if (!typed || *typed < 0) {
            message = profilemsg::MinimumSpeedBound;
            return std::nullopt;
        }
        return Ranged(tsr2::ranges::MinimumSpeed, SpeedFromDisplay(static_cast<float>(*typed), speedUnits_));
    }
    if (&box == &fuel_) {
        if (!typed || *typed < 0) {
            message = profilemsg::FuelBound;
            return std::nullopt;
        }
        return Ranged(tsr2::ranges::FuelRate, static_cast<float>(*typed));
    }
    // The percentage: a whole number that fits the file's 16-bit field.
    bool ok = false;
    const int v = box.edit->text().trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 32767) {
        message = profilemsg::PercentBound;
        return std::nullopt;
    }
    return v;
}

bool VesselProfileDialog::CollectProfileFields()
{
    // Every changed box is checked first, so nothing is half taken over.
    double values[5] = {};
    NumberBox* boxes[5] = {&length_, &constantSpeed_, &minSpeed_, &userAdjust_, &fuel_};
    for (int i = 0; i < 5; ++i) {
        std::string message;
        const auto v = BoxValue(*boxes[i], message);
        if (!v) {
            prompts_->Error(message);
            boxes[i]->edit->setFocus();
            boxes[i]->edit->selectAll();
            return false;
        }
        values[i] = *v;
    }
    working_.VesselName = tsr2::Utf8ToCp1252(edShipName_->text().toStdString());
    working_.VesselType = rbSail_->isChecked() ? tsr2::VT_Sail : tsr2::VT_Power;
    working_.WaterlineLength = static_cast<float>(values[0]);
    if (rbHeavy_->isChecked()) working_.DisplacementType = tsr2::DISP_Heavy;
    else if (rbLight_->isChecked()) working_.DisplacementType = tsr2::DISP_Light;
    else if (rbRacer_->isChecked()) working_.DisplacementType = tsr2::DISP_Racer;
    else if (rbMultihull_->isChecked()) working_.DisplacementType = tsr2::DISP_Multihull;
    working_.CruisingSpeed = static_cast<float>(values[1]);
    working_.MinimumSpeed = static_cast<float>(values[2]);
    working_.SpeedPercent = static_cast<std::int16_t>(values[3]);
    working_.FuelRate = static_cast<float>(values[4]);
    if (rbLowPower_->isChecked()) working_.PowerLevel = tsr2::PL_Low;
    else if (rbMediumPower_->isChecked()) working_.PowerLevel = tsr2::PL_Medium;
    else if (rbHighPower_->isChecked()) working_.PowerLevel = tsr2::PL_High;
    // What the boxes now show stands for the values just taken.
    for (int i = 0; i < 5; ++i) {
        boxes[i]->shownText = boxes[i]->edit->text();
        boxes[i]->shownValue = values[i];
    }
    return true;
}

bool VesselProfileDialog::LeaveBox(QLineEdit* edit)
{
    if (edit == edShipName_) {
        if (edited_) {
            CollectProfileFields();
            saved_ = false;
        }
        edited_ = false;
        return true;
    }
    NumberBox* box = BoxFor(edit);
    if (!box) return true;
    std::string message;
    if (!BoxValue(*box, message)) {
        leaving_ = true;
        prompts_->Error(message);
        edit->setFocus();
        edit->selectAll();
        leaving_ = false;
        return false;
    }
    if (edited_) {
        if (!CollectProfileFields()) return false;
        saved_ = false;
        if (box == &length_ || box == &constantSpeed_) RegenerateSpeedTable();
        edited_ = false;
    }
    return true;
}

void VesselProfileDialog::New()
{
    current_ = ws_.Active();
    if (!current_) return;
    tsr2::VesselProfile& p = current_->Profile;
    p.VesselType = tsr2::VT_Sail;
    p.ExtraText1.clear();
    p.WaterlineLength = 50;
    p.DisplacementType = tsr2::DISP_Light;
    p.VesselName = "NoName";
    p.Created = ws_.Now();
    p.SpeedPercent = 100;
    p.CruisingSpeed = 10;
    p.FileName.clear();
    p.ExtraText2.clear();
    p.FuelRate = 1;
    p.PowerLevel = tsr2::PL_Medium;
    p.MinimumSpeed = 1;
    ws_.PassageEdited(*current_, tsr2::PassageChange::ProfileChanged);
    ShowProfile();
    tsr2::GenerateSpeedTable(working_);
    FillTable();
    graph_->update();
}

bool VesselProfileDialog::Open()
{
    tsr2::FileDialogRequest req;
    req.title = profilemsg::OpenTitle;
    req.defaultExt = "vp";
    req.initialDir = ProfileFolder();
    req.filter = profilemsg::OpenFilter;
    req.mustExist = true;
    const auto chosen = prompts_->OpenFiles(req);
    if (chosen.empty() || chosen.front().empty()) return false;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(chosen.front(), ec);
    const std::string path = ec ? chosen.front() : abs.string();

    // A damaged file or an impossible table is refused before the passage is touched.
    std::string data, error;
    tsr2::VesselProfile probe;
    tsr2::SetDefaultVesselProfile(probe);
    tsr2::ProfileDecode decoded = tsr2::ProfileDecode::Damaged;
    if (tsr2::ReadWholeFile(path, 16u << 20, data, error)) decoded = tsr2::DecodeVesselProfile(data, probe, error);
    if (decoded == tsr2::ProfileDecode::Damaged) {
        prompts_->Error("The vessel profile \"" + path + "\" can not be read: " + error + ".");
        return false;
    }
    if (decoded == tsr2::ProfileDecode::Ok) {
        const std::string bad = tsr2::CheckSpeedTable(probe);
        if (!bad.empty()) {
            prompts_->Error("The vessel profile \"" + path + "\" can not be used: " + bad);
            return false;
        }
    }
    current_ = ws_.Active();
    if (!current_) return false;
    ws_.LoadVesselProfile(path, *current_);
    ws_.SetSaved(*current_, false);
    tsr2::RememberFolder("LastDirectory", FolderOfPath(path));
    ShowProfile();
    return true;
}

bool VesselProfileDialog::Save()
{
    // The program's own NoName.VP is never overwritten: a profile taken from it is saved as a new file.
    if (current_ && !current_->Profile.FileName.empty() && !IsProgramFile(current_->Profile.FileName))
        return SaveTo(current_->Profile.FileName);
    return SaveAs();
}

bool VesselProfileDialog::SaveAs()
{
    if (!current_) return false;
    tsr2::VesselProfile proposal = current_->Profile;
    proposal.VesselName = tsr2::Utf8ToCp1252(edShipName_->text().toStdString());
    const auto path = ChooseProfileSavePath(*prompts_, proposal);
    if (!path) return false;
    if (!SaveTo(*path)) return false;
    tsr2::RememberFolder("LastDirectory", FolderOfPath(*path));
    return true;
}

bool VesselProfileDialog::SaveTo(const std::string& path)
{
    if (!current_) return false;
    if (!CollectProfileFields()) return false;
    const std::string bad = tsr2::CheckSpeedTable(working_);
    if (!bad.empty()) {
        prompts_->Error(bad + " The vessel profile was not saved.");
        return false;
    }
    current_->Profile = working_;
    if (!SaveProfileTo(ws_, *prompts_, *current_, path)) return false;
    working_.FileName = path;
    saved_ = true;
    SetCaption();
    if (cbCheckSave1_->isChecked() || cbCheckSave2_->isChecked()) {
        cbCheckSave1_->setChecked(false);
        cbCheckSave2_->setChecked(false);
        tsr2::WriteString("Default Profile", path);
    }
    return true;
}

bool VesselProfileDialog::ImportPolar()
{
    tsr2::FileDialogRequest req;
    req.title = "Import Polar";
    req.initialDir = ProfileFolder();
    req.filter = "Polar Files (*.pol, *.csv, *.txt)|*.pol;*.csv;*.txt|All Files|*";
    req.mustExist = true;
    const auto chosen = prompts_->OpenFiles(req);
    if (chosen.empty() || chosen.front().empty()) return false;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(chosen.front(), ec);
    const std::string path = ec ? chosen.front() : abs.string();

    const std::string name = edShipName_->text().trimmed().toStdString();
    tsr2::VesselProfile imported;
    tsr2::SpeedTableMarks marks{};
    std::string error;
    if (!tsr2::ImportPolarFile(path, name == "NoName" ? std::string() : name, imported, marks, error)) {
        prompts_->Error(error);
        return false;
    }
    // The polar gives the table and the name; the rest of the profile stays as it was.
    if (!CollectProfileFields()) return false;
    working_.VesselType = tsr2::VT_Sail;
    working_.SpeedTable = imported.SpeedTable;
    working_.VesselName = imported.VesselName;
    FillControls();
    marks_ = marks;
    saved_ = false;
    FillTable();
    graph_->update();
    int count = 0;
    for (const auto& row : marks_)
        for (bool m : row) count += m;
    pages_->setCurrentIndex(2);
    const std::string polarName = std::filesystem::path(path).stem().string();
    std::string text = "The speed table was filled from the polar \"" + polarName + "\".";
    if (count > 0)
        text += " " + std::to_string(count) +
                " of its cells lie beyond the polar's measured wind speeds or angles: they were extrapolated, "
                "never above the nearest measured speed, and are marked on the Speed Graph and Speed Table pages.";
    prompts_->Information(text);
    return true;
}

bool VesselProfileDialog::CloseQuery()
{
    if (saved_) return true;
    const tsr2::Answer a =
        prompts_->Question(tsr2::MessageKind::Information, profilemsg::SaveChangesQuestion, tsr2::Buttons::YesNoCancel);
    if (a == tsr2::Answer::Cancel) return false;
    if (a == tsr2::Answer::Yes) {
        // Values the editor would refuse keep the window open.
        if (!CollectProfileFields()) return false;
        saved_ = true;
        if (current_) {
            current_->Profile = working_;
            tsr2::PassageEvent e;
            e.change = tsr2::PassageChange::ProfileChanged;
            e.passage = current_;
            e.tabIndex = ws_.IndexOf(current_);
            e.resultsStale = true;
            ws_.Notify(e);
        }
        Save();
        return true;
    }
    saved_ = true;
    return true;
}

void VesselProfileDialog::StoreWindowPlace()
{
    SaveWindowPlace(this, {kTopValue, kLeftValue, "", ""});
}

void VesselProfileDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) ShowProfile();
}

void VesselProfileDialog::closeEvent(QCloseEvent* e)
{
    // The dialog's close runs reject(), which asks the closing question.
    QDialog::closeEvent(e);
}

void VesselProfileDialog::reject()
{
    // Esc and the close box both close through the closing question.
    if (!CloseQuery()) return;
    StoreWindowPlace();
    VesselProfileEditorMemory::grabbedRow = graph_->GrabbedRow();
    QDialog::reject();
}

bool VesselProfileDialog::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && e->type() == QEvent::FocusOut && !leaving_ && !showing_) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // A message box or menu taking the focus is not leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) LeaveBox(edit);
    }
    if (edit == edShipName_ && e->type() == QEvent::MouseButtonPress) OnBoxEdited();
    // Entering a box selects its text (after the click that placed the cursor).
    if (edit && e->type() == QEvent::FocusIn) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, e);
}

void VesselProfileDialog::HelpOnProfiles()
{
    ShowHelpContext(this, helpcontext::VesselProfile);
}

}  // namespace tsr2::app
