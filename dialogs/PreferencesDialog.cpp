// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/PreferencesDialog.h"

#include "ui/HelpController.h"
#include "map/MapSymbols.h"
#include "ui/UiPrompts.h"
#include "settings/MapSettings.h"
#include "settings/SettingRanges.h"
#include "ui/WindowPlacement.h"
#include "dialogs/ChartPalettes.h"
#include "dialogs/ColourPreferencesPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tsr2::app {

namespace {

// Adds a radio button to `layout`, reading its text as UTF-8 and its object name as Latin-1. When
// a group is given, the button joins it under `id`. The default of -1 lets QButtonGroup pick an id
// of its own, which is enough wherever the caller keeps the button pointer rather than reading
// ids.
QRadioButton* Radio(const char* name, const char* text, QLayout* layout, QButtonGroup* group = nullptr, int id = -1)
{
    auto* rb = new QRadioButton(QString::fromUtf8(text));
    rb->setObjectName(QString::fromLatin1(name));
    layout->addWidget(rb);
    if (group) group->addButton(rb, id);
    return rb;
}

// Appends a word-wrapped label to the layout and returns it, so a caller can keep it, as the pilot
// chart page does to enable and disable its explanation.
QLabel* Text(const char* text, QLayout* layout)
{
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setWordWrap(true);
    layout->addWidget(l);
    return l;
}

// Checks the group's button with this id. An id that no button has, such as a stored unit code of
// 7, checks nothing and leaves the group as it was.
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

}  // namespace

// The controls exist only after BuildPages, so Load must run after construction and before the
// dialog is shown. Until then the controls hold Qt defaults and the wheel step holds its default.
PreferencesDialog::PreferencesDialog(UiPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Preferences"));
    // Fixed border, no close box: OK or Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Creates every control and pointer member that Load, Edited, Apply and done use.
    BuildPages();
    InstallContextHelp(this, helpcontext::Preferences);
}

void PreferencesDialog::BuildPages()
{
    // The tab widget takes all spare height (stretch 1), and the button box sits under it.
    auto* outer = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcPreferences"));
    pages_->setUsesScrollButtons(false);  // every page's tab in sight
    outer->addWidget(pages_, 1);

    // Great Circle
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        Text("Select accuracy level for Great Circle calculations.  This value affects the length of each Great "
             "Circle step used in simulations.",
             v);
        // Button ids 0, 1 and 2 are the stored GCResolution values: Load checks by id and Edited
        // stores checkedId.
        accuracy_ = new QButtonGroup(page);
        Radio("rbLowAccuracy", "Low Accuracy", v, accuracy_, 0);
        Radio("rbMediumAccuracy", "Medium Accuracy", v, accuracy_, 1);
        Radio("rbHighAccuracy", "High Accuracy", v, accuracy_, 2);
        v->addStretch();
        pages_->addTab(page, QStringLiteral("Great Circle"));
    }
    // Colors
    colours_ = new ColourPreferencesPage(prompts_);
    colours_->setObjectName(QStringLiteral("tsColors"));
    // The chooser is a child of the colours page. Load sets its current name, and Apply writes the
    // chosen palette's name and label halo.
    palette_ = new ChartPaletteChooser(colours_);
    pages_->addTab(colours_, QStringLiteral("Colors"));
    // Locations
    {
        auto* page = new QWidget;
        auto* h = new QHBoxLayout(page);
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Location Type:")));
        locationTypes_ = new QListWidget;
        locationTypes_->setObjectName(QStringLiteral("lbLocationType"));
        // Row i of the list is location class i. ShowLocationClass and the currentRowChanged
        // handler rely on this to index styles_.
        for (int i = 0; i < tsr2::LocationClassCount; ++i)
            locationTypes_->addItem(QString::fromLatin1(tsr2::LocationClassName(i)));
        left->addWidget(locationTypes_);
        h->addLayout(left);
        auto* right = new QVBoxLayout;
        auto* textBox = new QGroupBox(QStringLiteral("Location Text:"));
        auto* tg = new QGridLayout(textBox);
        textColour_ = new ColourSwatch(prompts_, QStringLiteral("Text Color"));
        textColour_->setObjectName(QStringLiteral("shpTextColor"));
        textSize_ = new QSpinBox;
        textSize_->setObjectName(QStringLiteral("seTextSize"));
        // Class 0's stored font size range bounds the spin box for every class. A stored size
        // outside it is clamped by the control when that class is shown.
        const tsr2::SettingRange* fontSizes = tsr2::FindSettingRange("LocationFontSizeNew0");
        textSize_->setRange(fontSizes->min, fontSizes->max);
        bold_ = new QCheckBox;
        bold_->setObjectName(QStringLiteral("cbBold"));
        // Column 0 holds captions and column 1 the controls, with one row each for colour, size
        // and bold.
        tg->addWidget(new QLabel(QStringLiteral("Text Color:")), 0, 0);
        tg->addWidget(textColour_, 0, 1);
        tg->addWidget(new QLabel(QStringLiteral("Text Size:")), 1, 0);
        tg->addWidget(textSize_, 1, 1);
        tg->addWidget(new QLabel(QStringLiteral("Bold:")), 2, 0);
        tg->addWidget(bold_, 2, 1);
        right->addWidget(textBox);
        auto* symbolBox = new QGroupBox(QStringLiteral("Location Symbol:"));
        auto* sg = new QGridLayout(symbolBox);
        symbolColour_ = new ColourSwatch(prompts_, QStringLiteral("Symbol Color"));
        symbolColour_->setObjectName(QStringLiteral("shpSymbolColor"));
        symbol_ = new QComboBox;
        symbol_->setObjectName(QStringLiteral("cmbSymbolType"));
        // The combo box draws in the symbol font family, so each item's glyph appears as a map
        // symbol.
        QFont symbolFont(tsr2::SymbolFontFamily());
        symbol_->setFont(symbolFont);
        // There is one item per code from 32 to 255, 224 in all. Its text is the character
        // WingdingsToUnicode gives for the code, followed by the code in brackets. Its data is the
        // code itself, which ShowLocationClass looks up and StoreLocationControl stores as
        // SymbolIndex.
        for (int code = 32; code <= 255; ++code) {
            const char32_t u = tsr2::WingdingsToUnicode(code);
            symbol_->addItem(QString::fromUcs4(&u, 1) + QStringLiteral("  (%1)").arg(code), code);
        }
        symbolSize_ = new QSpinBox;
        symbolSize_->setObjectName(QStringLiteral("seSymbolSize"));
        const tsr2::SettingRange* symbolSizes = tsr2::FindSettingRange("LocationSymbolSizeNew0");
        symbolSize_->setRange(symbolSizes->min, symbolSizes->max);
        sg->addWidget(new QLabel(QStringLiteral("Symbol Color:")), 0, 0);
        sg->addWidget(symbolColour_, 0, 1);
        sg->addWidget(new QLabel(QStringLiteral("Symbol Type:")), 1, 0);
        sg->addWidget(symbol_, 1, 1);
        sg->addWidget(new QLabel(QStringLiteral("Symbol Size:")), 2, 0);
        sg->addWidget(symbolSize_, 2, 1);
        right->addWidget(symbolBox);
        right->addStretch();
        h->addLayout(right, 1);
        pages_->addTab(page, QStringLiteral("Locations"));

        // currentRowChanged gives -1 when no row is current, and that is ignored. Any real row
        // loads that class into the controls.
        connect(locationTypes_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) ShowLocationClass(row);
        });
        // Each of these six signals writes all six controls back into the shown class's style.
        // While ShowLocationClass fills the controls, loadingClass_ makes these calls do nothing.
        connect(textColour_, &ColourSwatch::colourChosen, this, [this]() { StoreLocationControl(); });
        connect(symbolColour_, &ColourSwatch::colourChosen, this, [this]() { StoreLocationControl(); });
        connect(textSize_, &QSpinBox::valueChanged, this, [this]() { StoreLocationControl(); });
        connect(symbolSize_, &QSpinBox::valueChanged, this, [this]() { StoreLocationControl(); });
        connect(bold_, &QCheckBox::toggled, this, [this]() { StoreLocationControl(); });
        connect(symbol_, &QComboBox::currentIndexChanged, this, [this]() { StoreLocationControl(); });
    }
    // Winds
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        auto* calc = new QGroupBox(
            QStringLiteral("Method of calculating Wind Speed and Wind Direction during simulation of passage:"));
        auto* cv = new QVBoxLayout(calc);
        auto* calcGroup = new QButtonGroup(page);
        // These groups get automatic ids. Load and Edited use the button pointers, so the ids are
        // never read.
        windAverage_ = Radio("rbWindAverage", "Use weighted average of all occurences", cv, calcGroup);
        windHighest_ = Radio("rbWindHighest", "Use highest percent occurence", cv, calcGroup);
        v->addWidget(calc);
        auto* show = new QGroupBox(QStringLiteral("Method of displaying wind in Weather Panel:"));
        auto* shv = new QVBoxLayout(show);
        auto* showGroup = new QButtonGroup(page);
        windRose_ = Radio("rbWindRose", "Graphical 'Wind Rose'", shv, showGroup);
        windText_ = Radio("rbWindText", "Text of weighted average and highest occurence", shv, showGroup);
        v->addWidget(show);
        v->addStretch();
        pages_->addTab(page, QStringLiteral("Winds"));
    }
    // Currents
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        useCurrents_ = new QCheckBox(QStringLiteral("Use currents during calculations"));
        useCurrents_->setObjectName(QStringLiteral("cbUseCurrents"));
        v->addWidget(useCurrents_);
        auto* calc = new QGroupBox(
            QStringLiteral("Method of calculating Current Speed and Current Direction during simulation of passage:"));
        auto* cv = new QVBoxLayout(calc);
        auto* calcGroup = new QButtonGroup(page);
        currentAverage_ = Radio("rbCurrentAverage", "Use weighted average of all occurences", cv, calcGroup);
        currentHighest_ = Radio("rbCurrentHighest", "Use highest percent occurence", cv, calcGroup);
        v->addWidget(calc);
        auto* show = new QGroupBox(QStringLiteral("Method of displaying current in Weather Panel:"));
        auto* shv = new QVBoxLayout(show);
        auto* showGroup = new QButtonGroup(page);
        currentRose_ = Radio("rbCurrentRose", "Graphical 'Current Rose'", shv, showGroup);
        currentText_ = Radio("rbCurrentText", "Text of weighted average and highest occurence", shv, showGroup);
        v->addWidget(show);
        v->addStretch();
        pages_->addTab(page, QStringLiteral("Currents"));
        // Turning currents off disables the current calculation buttons, but Edited still stores
        // whichever one is checked.
        connect(useCurrents_, &QCheckBox::toggled, this, [this]() { UpdateDependentControls(); });
    }
    // Instant Report
    {
        auto* page = new QWidget;
        auto* h = new QHBoxLayout(page);
        reportItems_ = new QListWidget;
        reportItems_->setObjectName(QStringLiteral("lbReportItems"));
        h->addWidget(reportItems_, 1);
        auto* v = new QVBoxLayout;
        // Makes an arrow button in the side column: step -1 moves the highlighted item up one row
        // and +1 moves it down one row. The lambda captures `v` by reference and is called only
        // within this block.
        auto arrow = [&](const char* name, Qt::ArrowType type, int step) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(name));
            b->setArrowType(type);
            v->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, step]() { MoveReportItem(step); });
        };
        arrow("btnUp", Qt::UpArrow, -1);
        arrow("btnDown", Qt::DownArrow, 1);
        Text("To order the list to match your preferences, highlight an item then click the up or down arrows to "
             "move the item.",
             v);
        v->addStretch();
        h->addLayout(v);
        pages_->addTab(page, QStringLiteral("Instant Report"));
    }
    // Pilot Chart Data
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        auto* box = new QGroupBox(QStringLiteral("Pilot Chart data resolution to use:"));
        auto* bv = new QVBoxLayout(box);
        auto* group = new QButtonGroup(page);
        oneDegree_ = Radio("rb1Degree", "1 Degree Data", bv, group);
        fiveDegree_ = Radio("rb5Degree", "5 Degree Data", bv, group);
        v->addWidget(box);
        never5Text_ = Text(
            "During the simulation of passages (including Auto Route Optimization), TSR will attempt to use the "
            "highest resolution data available.  If 1 degree data does not exist for a point, TSR will attempt to "
            "retrieve 5 degree data for that point and use it instead.  Check here if you DO NOT want TSR to use any "
            "5 degree data.  See the help file for more info on this.",
            v);
        never5_ = new QCheckBox(QStringLiteral("Never Use 5 Degree data"));
        never5_->setObjectName(QStringLiteral("cbNever5Degree"));
        v->addWidget(never5_);
        v->addStretch();
        pages_->addTab(page, QStringLiteral("Pilot Chart Data"));
        // One signal covers both radios. In the exclusive group, checking 5 Degree unchecks 1
        // Degree, which emits toggled as well.
        connect(oneDegree_, &QRadioButton::toggled, this, [this]() { UpdateDependentControls(); });
    }
    // Units
    {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        // Adds a caption and one row of radio buttons. `names` and `texts` are walked in step, so
        // both lists must have the same length. Ids count from 0 in order; Speed, for example,
        // gives Knots 0, m/s 1 and km/h 2, which are the unit codes Load checks and Edited stores.
        auto row = [&](int r, const char* caption, QButtonGroup*& group, std::initializer_list<const char*> names,
                       std::initializer_list<const char*> texts) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption)), r, 0);
            group = new QButtonGroup(page);
            auto* h = new QHBoxLayout;
            int id = 0;
            auto n = names.begin();
            for (const char* t : texts) Radio(*n++, t, h, group, id++);
            h->addStretch();
            grid->addLayout(h, r, 1);
        };
        row(0, "Distance:", distance_, {"rbNM", "rbKm"}, {"NM", "Km"});
        row(1, "Wave Height:", waveHeight_, {"rbFeet", "rbMetres"}, {"ft", "m"});
        row(2, "Speed:", speed_, {"rbKnots", "rbMetresPerSecond", "rbKmh"}, {"Knots", "m/s", "km/h"});
        // These texts are given as UTF-8 bytes, which Radio reads with fromUtf8.
        row(3, "Temperature:", temperature_, {"rbFahrenheit", "rbCelsius"}, {"\xC2\xB0" "F", "\xC2\xB0" "C"});
        row(4, "Pressure:", pressure_, {"rbMillibar", "rbHectopascal"}, {"mb", "hPa"});
        // A stretch in the row after the last unit keeps the five rows at the top of the page.
        grid->setRowStretch(5, 1);
        pages_->addTab(page, QStringLiteral("Units"));
    }
    // Map handling (last, so the remembered page numbers of the others stay as they were)
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        auto* caption = new QLabel(QStringLiteral("Mouse wheel zoom step:"));
        wheelStep_ = new QSpinBox;
        wheelStep_->setObjectName(QStringLiteral("sbWheelZoomStep"));
        // The spin box clamps any value set into it to this range, and Apply relies on that when
        // it compares against the stored value.
        wheelStep_->setRange(tsr2::kMinWheelZoomStep, tsr2::kMaxWheelZoomStep);
        wheelStep_->setSuffix(QStringLiteral(" %"));
        // Shown until Load puts in the stored value.
        wheelStep_->setValue(tsr2::kDefaultWheelZoomStep);
        caption->setBuddy(wheelStep_);
        h->addWidget(caption);
        h->addWidget(wheelStep_);
        h->addStretch();
        v->addLayout(h);
        Text("How much one notch of the mouse wheel zooms in or out, about the position under the pointer.", v);
        v->addStretch();
        pages_->addTab(page, QStringLiteral("Map"));
    }

    auto* buttons = new QDialogButtonBox(this);
    // Being the default button, OK takes the Enter key.
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Both accept and reject end in the overridden done, which saves place and page either way.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

// The order matters. styles_ must be copied before class 0 is shown. UpdateDependentControls runs
// last so the enabled states match the loaded checks, even where setChecked changed nothing and so
// emitted no toggled.
void PreferencesDialog::Load(const tsr2::SettingsRecord& r)
{
    // Place and page: the first missing value ends the reading.
    if (RestoreWindowPlace(this, {kTopValue, kLeftValue, "", ""})) {
        // The page is read only when the place was restored. A stored page out of range falls back
        // to the first tab: with nine tabs, 8 opens Map and 9 opens Great Circle.
        if (const auto page = tsr2::ReadSettingInteger(kPageValue))
            pages_->setCurrentIndex(*page >= 0 && *page < pages_->count() ? *page : 0);
    }

    // An out-of-range resolution is pulled to the nearest level: 5 checks High and -1 checks Low.
    Check(accuracy_, std::clamp(r.GCResolution, 0, 2));
    colours_->SetColours(r.Colors);
    palette_->setCurrent(StoredChartPalette().name);
    // The dialog edits its own copy of the styles, which Edited copies back only when asked.
    styles_ = r.LocationStyles;
    // Setting row 0 emits currentRowChanged only when the row actually changes. The explicit
    // ShowLocationClass(0) covers a list whose row was already 0.
    locationTypes_->setCurrentRow(0);
    ShowLocationClass(0);
    (r.AvgWindFlag ? windAverage_ : windHighest_)->setChecked(true);
    (r.DisplayWindRose ? windRose_ : windText_)->setChecked(true);
    useCurrents_->setChecked(r.UseCurrents);
    (r.AvgCurrFlag ? currentAverage_ : currentHighest_)->setChecked(true);
    (r.DisplayCurrentRose ? currentRose_ : currentText_)->setChecked(true);
    // Cleared first so that loading twice does not append the items again. The list order follows
    // the IRParams order.
    reportItems_->clear();
    for (const std::string& item : r.IRParams) reportItems_->addItem(QString::fromStdString(item));
    (r.DataResolution == 5 ? fiveDegree_ : oneDegree_)->setChecked(true);
    // never5_ keeps its stored check even while 5 degree data is chosen. UpdateDependentControls
    // only greys it out.
    never5_->setChecked(r.DoNotUse5DegreeData);
    // When the stored code has no button, Check leaves the group as it was.
    Check(distance_, r.Units.DistanceUnits);
    Check(waveHeight_, r.Units.WaveHeightUnits);
    Check(speed_, r.Units.SpeedUnits);
    Check(temperature_, r.Units.TemperatureUnits);
    Check(pressure_, r.Units.PressureUnits);
    // The raw stored value is kept because the spin box clamps. A stored value above
    // kMaxWheelZoomStep shows as the maximum, and Apply writes only when the control differs from
    // that clamped value. So pressing OK without touching the control keeps the stored value in
    // the file.
    loadedWheelStep_ = tsr2::ReadInteger(tsr2::kWheelZoomStepSetting, tsr2::kDefaultWheelZoomStep);
    wheelStep_->setValue(loadedWheelStep_);  // the control clamps a hand-edited value
    UpdateDependentControls();
}

// Enables the current method buttons only while currents are in use, and the never-5-degree box
// and its text only while 1 degree data is chosen. No checked state changes here.
void PreferencesDialog::UpdateDependentControls()
{
    // The current methods keep their choice while currents are off.
    currentAverage_->setEnabled(useCurrents_->isChecked());
    currentHighest_->setEnabled(useCurrents_->isChecked());
    never5_->setEnabled(oneDegree_->isChecked());
    never5Text_->setEnabled(oneDegree_->isChecked());
}

// An index outside 0 to LocationClassCount-1 is ignored. shownClass_ is set before the controls
// are filled, so later edits go to this class.
void PreferencesDialog::ShowLocationClass(int index)
{
    if (index < 0 || index >= tsr2::LocationClassCount) return;
    shownClass_ = index;
    // Without this flag, the first control set here (the text colour, say) could emit a change,
    // and StoreLocationControl would write the previous class's values, still sitting in the other
    // controls, into this class.
    loadingClass_ = true;
    const tsr2::LocationStyle& s = styles_[static_cast<std::size_t>(index)];
    // Called from outside, this selects the row, which re-enters through currentRowChanged with
    // the same index and loads the same class.
    if (locationTypes_->currentRow() != index) locationTypes_->setCurrentRow(index);
    textColour_->SetColour(ColourFromValue(s.FontColor));
    textSize_->setValue(s.FontSize);
    bold_->setChecked(s.FontBold);
    symbolColour_->SetColour(ColourFromValue(s.SymbolColor));
    const int at = symbol_->findData(s.SymbolIndex);
    // A stored symbol code with no item (below 32, say) shows the first item, code 32. That code
    // is stored only once some location control changes.
    symbol_->setCurrentIndex(at >= 0 ? at : 0);
    symbolSize_->setValue(s.SymbolSize);
    loadingClass_ = false;
}

void PreferencesDialog::StoreLocationControl()
{
    // Does nothing while ShowLocationClass fills the controls.
    if (loadingClass_) return;
    tsr2::LocationStyle& s = styles_[static_cast<std::size_t>(shownClass_)];
    s.FontColor = ValueFromColour(textColour_->Colour());
    s.FontSize = textSize_->value();
    s.FontBold = bold_->isChecked();
    s.SymbolColor = ValueFromColour(symbolColour_->Colour());
    // Stores the item data, not the row: row 0 holds code 32.
    s.SymbolIndex = symbol_->currentData().toInt();
    s.SymbolSize = symbolSize_->value();
}

// Acts only when the current item is also selected, and ignores a move past either end. With 4
// items and row 2 highlighted, step +1 gives 3, so the item is taken out, put back at row 3 and
// kept current. From row 3, step +1 gives 4, which is out of range, so nothing happens.
void PreferencesDialog::MoveReportItem(int step)
{
    const int row = reportItems_->currentRow();
    if (row < 0 || !reportItems_->currentItem() || !reportItems_->currentItem()->isSelected()) return;
    const int to = row + step;
    if (to < 0 || to >= reportItems_->count()) return;
    // takeItem removes the item from the list without deleting it, and insertItem puts the same
    // item object back.
    QListWidgetItem* item = reportItems_->takeItem(row);
    reportItems_->insertItem(to, item);
    reportItems_->setCurrentRow(to);
}

// Starts from `base`, so record fields with no control here stay as they were. The chart palette
// and wheel step are not record fields and only Apply writes them.
tsr2::SettingsRecord PreferencesDialog::Edited(const tsr2::SettingsRecord& base) const
{
    tsr2::SettingsRecord r = base;
    r.Colors = colours_->Colours();
    r.UseCurrents = useCurrents_->isChecked();
    r.AvgCurrFlag = currentAverage_->isChecked();
    r.DisplayCurrentRose = currentRose_->isChecked();
    r.AvgWindFlag = windAverage_->isChecked();
    r.DisplayWindRose = windRose_->isChecked();
    // checkedId is -1 when no button is checked, and max turns that into 0, the first choice. The
    // units below work the same way.
    r.GCResolution = std::max(0, accuracy_->checkedId());
    r.IRParams.clear();
    // The list's current order becomes the IRParams order.
    for (int i = 0; i < reportItems_->count(); ++i) r.IRParams.push_back(reportItems_->item(i)->text().toStdString());
    r.LocationStyles = styles_;
    // Any state other than 1 Degree being checked gives 5.
    r.DataResolution = oneDegree_->isChecked() ? 1 : 5;
    r.DoNotUse5DegreeData = never5_->isChecked();
    r.Units.SpeedUnits = std::max(0, speed_->checkedId());
    r.Units.WaveHeightUnits = std::max(0, waveHeight_->checkedId());
    r.Units.DistanceUnits = std::max(0, distance_->checkedId());
    r.Units.TemperatureUnits = std::max(0, temperature_->checkedId());
    r.Units.PressureUnits = std::max(0, pressure_->checkedId());
    return r;
}

bool PreferencesDialog::Apply(tsr2::SettingsRecord& record) const
{
    // The record is changed before writing, so a failed write still leaves the edited values in
    // force.
    record = Edited(record);
    const tsr2::SettingsRecord& r = record;
    // In OK's order: colours, winds and currents, accuracy, report items, location
    // styles, pilot chart data, units; one writing of the file.
    std::vector<tsr2::SettingValue> v;
    // Each colour is written under the ColorValueName of its index.
    for (int i = 0; i < tsr2::ColorCount; ++i) v.push_back({tsr2::ColorValueName(i), r.Colors[static_cast<std::size_t>(i)]});
    // The palette is looked up by the chooser's current name, and both its name and its label halo
    // flag are stored.
    const ChartPalette& palette = ChartPaletteNamed(palette_->current());
    v.push_back({kChartPaletteSetting, palette.name.toStdString()});
    v.push_back({tsr2::kMapLabelHaloSetting, palette.labelHalo ? 1 : 0});
    v.push_back({"UseCurrents", r.UseCurrents ? 1 : 0});
    v.push_back({"AvgCurrFlag", r.AvgCurrFlag ? 1 : 0});
    v.push_back({"DisplayCurrentRose", r.DisplayCurrentRose ? 1 : 0});
    v.push_back({"AvgWindFlag", r.AvgWindFlag ? 1 : 0});
    v.push_back({"DisplayWindRose", r.DisplayWindRose ? 1 : 0});
    v.push_back({"GCResolution", r.GCResolution});
    // At most IRParamCount items are written, as IRParam0, IRParam1 and so on. The record keeps
    // any items beyond that.
    for (int i = 0; i < static_cast<int>(r.IRParams.size()) && i < tsr2::IRParamCount; ++i)
        v.push_back({"IRParam" + std::to_string(i), r.IRParams[static_cast<std::size_t>(i)]});
    // Each class gets six keys suffixed with its index: class 2 writes LocationFontSizeNew2
    // through LocationSymbolSizeNew2.
    for (int i = 0; i < tsr2::LocationClassCount; ++i) {
        const tsr2::LocationStyle& s = r.LocationStyles[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        v.push_back({"LocationFontSizeNew" + n, s.FontSize});
        v.push_back({"LocationFontColor" + n, s.FontColor});
        v.push_back({"LocationFontBold" + n, s.FontBold ? 1 : 0});
        v.push_back({"LocationSymbolIndex" + n, s.SymbolIndex});
        v.push_back({"LocationSymbolColor" + n, s.SymbolColor});
        v.push_back({"LocationSymbolSizeNew" + n, s.SymbolSize});
    }
    v.push_back({"DataResolution", int{r.DataResolution}});
    v.push_back({"DoNotUse5DegreeData", r.DoNotUse5DegreeData ? 1 : 0});
    v.push_back({"SpeedUnits", r.Units.SpeedUnits});
    v.push_back({"WaveHeightUnits", r.Units.WaveHeightUnits});
    v.push_back({"DistanceUnits", r.Units.DistanceUnits});
    v.push_back({"TemperatureUnits", r.Units.TemperatureUnits});
    v.push_back({"PressureUnits", r.Units.PressureUnits});
    // A value outside the control's range, set by hand, stays until the control is changed.
    if (wheelStep_->value() != std::clamp(loadedWheelStep_, tsr2::kMinWheelZoomStep, tsr2::kMaxWheelZoomStep))
        v.push_back({tsr2::kWheelZoomStepSetting, wheelStep_->value()});
    // Every value goes out in this one call, and its result is Apply's result.
    return tsr2::WriteSettings(v);
}

// Runs for OK, Cancel and Escape alike, since accept and reject both call done.
void PreferencesDialog::done(int result)
{
    // Place and page are kept whichever button closed the dialog.
    std::vector<tsr2::SettingValue> v = WindowPlaceValues(this, {kTopValue, kLeftValue, "", ""});
    // Stores the tab shown now. Load reopens it next time, but only if the place is also restored.
    v.push_back({kPageValue, pages_->currentIndex()});
    // Written on every close, in a separate writing from Apply's.
    tsr2::WriteSettings(v);
    // The place and page are read before the base class closes the dialog.
    QDialog::done(result);
}

}  // namespace tsr2::app
