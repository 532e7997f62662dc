// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoint editor (see WaypointEditorDialog.h). Its pages edit one working copy of
// the passage, which they share with the list and the export; about 1,200 lines.
#include "dialogs/WaypointEditorDialog.h"

#include "ui/HelpController.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "climate/PassageSimulator.h"
#include "interchange/ListTexts.h"
#include "navigation/Geodesy.h"
#include "fileio/Encoding.h"
#include "passage/Passage.h"
#include "passage/WaypointTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tsr2::app {

namespace {

// The window's place is kept under "EditWPTop" and "EditWPLeft"; the other two names stay empty.
const WindowPlaceNames kPlace{"EditWPTop", "EditWPLeft", "", ""};

// Tries the user's locale first and then the C locale, so "12,5" under a comma locale and "12.5"
// are both read; text that neither reads, infinities and NaN give nullopt.
std::optional<double> LocaleNumber(const QString& text)
{
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok) v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Three decimals and a trailing apostrophe: 30.5 gives "30.500'".
QString MinutesText(double minutes) { return QString::asprintf("%1.3f'", minutes); }

QDate DateOf(SerialDateTime v) { return SerialToDateTime(v).date(); }
QTime TimeOf(SerialDateTime v) { return SerialToDateTime(v).time(); }

// One counter for every row this program run creates, starting at 1, so an id of 0 can stand for
// "no neighbour" in the hidden noon links.
int NextRowId()
{
    static int id = 0;
    return ++id;
}

}  // namespace

// The hemisphere may come first ('+', '-', N/S or E/W) or, after a leading digit, last; "N12.5"
// gives 'N' and 12.5, "12W" gives 'W' and 12, and "12" gives 12 with no hemisphere. Any other
// first character, or a value above 90 for latitude or 180 for longitude, gives nullopt.
std::optional<DegreesEntry> ParseDegreesEntry(const QString& text, bool latitude)
{
    QString t = text.trimmed().toUpper();
    // A trailing degree sign goes first so that "N12°" ends in a digit; in "12°N" the sign goes
    // later, once the letter has been chopped.
    if (t.endsWith(QChar(0x00B0))) t.chop(1);
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QChar pos = latitude ? 'N' : 'E', neg = latitude ? 'S' : 'W';
    DegreesEntry e;
    QString number;
    const QChar f = t.front();
    if (f == '+' || f == pos) {
        e.hemisphere = pos.toLatin1();
        number = t.mid(1);
    } else if (f == '-' || f == neg) {
        e.hemisphere = neg.toLatin1();
        number = t.mid(1);
    } else if (f.isDigit()) {
        const QChar l = t.back();
        number = t;
        if (l == '+' || l == pos) {
            e.hemisphere = pos.toLatin1();
            number.chop(1);
        } else if (l == '-' || l == neg) {
            e.hemisphere = neg.toLatin1();
            number.chop(1);
        }
    } else {
        return std::nullopt;
    }
    number = number.trimmed();
    if (number.endsWith(QChar(0x00B0))) number.chop(1);
    const auto v = LocaleNumber(number);
    // The sign belongs to the hemisphere: a second one ("N-12") is a typing error.
    if (!v || number.startsWith('-') || number.startsWith('+') || *v > (latitude ? 90 : 180)) return std::nullopt;
    e.value = *v;
    return e;
}

// Minutes take an optional trailing apostrophe and must lie from 0 to 60 inclusive; the combined
// degrees-and-minutes value is checked only in Enter.
std::optional<double> ParseMinutesEntry(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith('\'')) t.chop(1);
    const auto v = LocaleNumber(t.trimmed());
    if (!v || *v < 0 || *v > 60) return std::nullopt;
    return v;
}

// Exactly one character, case ignored; '+' and '-' map to the positive or negative letter of the
// axis, so "-" for a longitude gives 'W'.
std::optional<char> ParseHemisphereEntry(const QString& text, bool latitude)
{
    const QString t = text.trimmed();
    if (t.size() != 1) return std::nullopt;
    const QChar c = t.front().toUpper();
    if (c == '+' || c == (latitude ? 'N' : 'E')) return latitude ? 'N' : 'E';
    if (c == '-' || c == (latitude ? 'S' : 'W')) return latitude ? 'S' : 'W';
    return std::nullopt;
}

WaypointEditorDialog::WaypointEditorDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), ws_(ws), ownPrompts_(prompts.ForWindow(this)), prompts_(ownPrompts_ ? *ownPrompts_ : prompts)
{
    setObjectName(QStringLiteral("EditWaypoints"));
    setWindowTitle(QString::fromLatin1(editmsg::Caption));
    // Modal over its parent: it stays above the main window without staying above every
    // other window, so that its own file dialogs and boxes come up above it.
    openWorkbook = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    BuildUi();
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::WaypointEditor);
}

WaypointEditorDialog::~WaypointEditorDialog() = default;

// Six boxes in a two-by-three grid: field f goes to row f/3 (latitude, longitude) and column 1 +
// f%3 (degrees, minutes, hemisphere), so field 5 is the longitude hemisphere at row 1, column 3.
QWidget* WaypointEditorDialog::BuildCoordinateBlock(Page page, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    const char* names[FieldCount] = {"LatDegrees", "LatMinutes", "LatHemisphere",
                                     "LonDegrees", "LonMinutes", "LonHemisphere"};
    g->addWidget(new QLabel(tr("Latitude:"), box), 0, 0);
    g->addWidget(new QLabel(tr("Longitude:"), box), 1, 0);
    for (int f = 0; f < FieldCount; ++f) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(names[f]) + (page == WaypointPage ? "WP" : "NP"));
        // Hemisphere boxes (f%3 == 2) hold one letter and are narrower.
        e->setMaximumWidth(f % 3 == 2 ? 40 : 90);
        // The dialog's eventFilter checks each box when it loses focus and turns Return into
        // Enter.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this]() { MarkTouched(); });
        coord_[page][f] = e;
        g->addWidget(e, f / 3, 1 + f % 3);
    }
    return box;
}

void WaypointEditorDialog::BuildUi()
{
    auto* top = new QVBoxLayout(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setModel(&model_);
    // The grid itself never edits: every change goes through the pages below it.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSortingEnabled(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionsMovable(false);
    grid_->verticalHeader()->setVisible(true);  // the row indicator
    // Every row one height (UpdateRowHeight): rows sized to their contents came out
    // uneven, measured while the columns were still narrow.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setWordWrap(false);
    grid_->setTextElideMode(Qt::ElideRight);
    grid_->setColumnHidden(WaypointTableModel::NotesColumn, true);
    // The row height depends on whether the notes column is hidden, so this has to follow
    // setColumnHidden.
    UpdateRowHeight();
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A new current row chosen by click or keyboard goes through FocusRow, which may first offer
    // to enter a pending edit.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Rows moving under an insert or delete are not the user's choice of row.
                if (now.isValid() && !displaying_ && !modelChanging_) FocusRow(now.row());
            });
    // A click on the row that is already current raises no currentRowChanged, so this redisplays
    // it outside edit mode.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.row() == current_ && !editMode_) DisplayRow(i.row());
    });
    connect(grid_, &QTableView::doubleClicked, this, [this]() { Edit(); });
    gridMenu_ = new QMenu(this);
    gridMenu_->addAction(tr("Edit"), this, &WaypointEditorDialog::Edit);
    gridMenu_->addAction(tr("Insert"), this, &WaypointEditorDialog::Insert);
    gridMenu_->addAction(tr("Delete"), this, &WaypointEditorDialog::Delete);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { gridMenu_->popup(grid_->viewport()->mapToGlobal(p)); });
    top->addWidget(grid_, 1);

    auto* lower = new QHBoxLayout;
    top->addLayout(lower);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    lower->addWidget(pages_, 1);

    // --- Waypoint page ---
    waypointPage_ = new QWidget(pages_);
    {
        auto* v = new QVBoxLayout(waypointPage_);
        title_[WaypointPage] = new QLabel(tr("Waypoint"), waypointPage_);
        QFont bold = title_[WaypointPage]->font();
        bold.setBold(true);
        title_[WaypointPage]->setFont(bold);
        v->addWidget(title_[WaypointPage]);
        display_[WaypointPage] = new QLabel(waypointPage_);
        display_[WaypointPage]->setObjectName(QStringLiteral("WaypointReadOut"));
        display_[WaypointPage]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(display_[WaypointPage]);
        editArea_[WaypointPage] = new QWidget(waypointPage_);
        auto* ev = new QVBoxLayout(editArea_[WaypointPage]);
        ev->setContentsMargins(0, 0, 0, 0);
        ev->addWidget(BuildCoordinateBlock(WaypointPage, editArea_[WaypointPage]));
        auto* cls = new QHBoxLayout;
        cls->addWidget(new QLabel(tr("Time/Date Class:"), editArea_[WaypointPage]));
        classList_ = new QComboBox(editArea_[WaypointPage]);
        classList_->setObjectName(QStringLiteral("ClassList"));
        classList_->addItems({tr("None"), tr("Delay Time"), tr("Departure Date/Time")});
        // activated fires only on a user's choice, so only it marks the row touched;
        // currentIndexChanged also fires when DisplayRow fills the list and only updates which
        // fields show.
        connect(classList_, &QComboBox::activated, this, [this]() {
            MarkTouched();
            ShowClassFields();
        });
        connect(classList_, &QComboBox::currentIndexChanged, this, [this]() { ShowClassFields(); });
        cls->addWidget(classList_, 1);
        ev->addLayout(cls);
        auto* when = new QHBoxLayout;
        dateLabel_ = new QLabel(tr("Date:"), editArea_[WaypointPage]);
        date_[WaypointPage] = new QDateEdit(editArea_[WaypointPage]);
        date_[WaypointPage]->setCalendarPopup(true);
        timeLabel_ = new QLabel(tr("Time:"), editArea_[WaypointPage]);
        time_[WaypointPage] = new QTimeEdit(editArea_[WaypointPage]);
        time_[WaypointPage]->setDisplayFormat(LongTimeFormat());
        delayLabel_ = new QLabel(tr("Delay:"), editArea_[WaypointPage]);
        delay_ = new QLineEdit(editArea_[WaypointPage]);
        delay_->setObjectName(QStringLiteral("Delay"));
        // The delay box is checked on focus-out, like the coordinate boxes.
        delay_->installEventFilter(this);
        connect(delay_, &QLineEdit::textEdited, this, [this]() { MarkTouched(); });
        for (QWidget* w : std::initializer_list<QWidget*>{dateLabel_, date_[WaypointPage], timeLabel_,
                                                          time_[WaypointPage], delayLabel_, delay_})
            when->addWidget(w);
        when->addStretch(1);
        ev->addLayout(when);
        v->addWidget(editArea_[WaypointPage]);
        v->addWidget(new QLabel(tr("Notes:"), waypointPage_));
        notes_[WaypointPage] = new QPlainTextEdit(waypointPage_);
        notes_[WaypointPage]->setMaximumHeight(60);
        v->addWidget(notes_[WaypointPage]);
        showNotes_[WaypointPage] = new QCheckBox(tr("Show Notes in Grid"), waypointPage_);
        v->addWidget(showNotes_[WaypointPage]);
        auto* b = new QHBoxLayout;
        btnNew_ = new QPushButton(tr("&New"), waypointPage_);
        btnEdit_ = new QPushButton(tr("E&dit"), waypointPage_);
        btnEnter_[WaypointPage] = new QPushButton(tr("&Enter"), waypointPage_);
        btnCancel_[WaypointPage] = new QPushButton(tr("&Cancel"), waypointPage_);
        btnOptions_ = new QPushButton(tr("&Options >"), waypointPage_);
        optionsMenu_ = new QMenu(this);
        optionsMenu_->addAction(tr("Insert"), this, &WaypointEditorDialog::Insert);
        optionsMenu_->addAction(tr("Delete"), this, &WaypointEditorDialog::Delete);
        // The menu opens just below the button's bottom edge.
        connect(btnOptions_, &QPushButton::clicked, this,
                [this]() { optionsMenu_->popup(btnOptions_->mapToGlobal(QPoint(0, btnOptions_->height()))); });
        for (QPushButton* p : {btnNew_, btnEdit_, btnEnter_[WaypointPage], btnCancel_[WaypointPage], btnOptions_})
            b->addWidget(p);
        v->addLayout(b);
    }
    pages_->addTab(waypointPage_, tr("Waypoint"));

    // --- Noon Position page ---
    noonPage_ = new QWidget(pages_);
    {
        auto* v = new QVBoxLayout(noonPage_);
        title_[NoonPage] = new QLabel(tr("Noon Position"), noonPage_);
        // The noon title takes the bold font already set on the waypoint title.
        title_[NoonPage]->setFont(title_[WaypointPage]->font());
        v->addWidget(title_[NoonPage]);
        display_[NoonPage] = new QLabel(noonPage_);
        display_[NoonPage]->setObjectName(QStringLiteral("NoonReadOut"));
        v->addWidget(display_[NoonPage]);
        editArea_[NoonPage] = new QWidget(noonPage_);
        auto* ev = new QVBoxLayout(editArea_[NoonPage]);
        ev->setContentsMargins(0, 0, 0, 0);
        ev->addWidget(BuildCoordinateBlock(NoonPage, editArea_[NoonPage]));
        auto* when = new QHBoxLayout;
        date_[NoonPage] = new QDateEdit(editArea_[NoonPage]);
        date_[NoonPage]->setCalendarPopup(true);
        time_[NoonPage] = new QTimeEdit(editArea_[NoonPage]);
        time_[NoonPage]->setDisplayFormat(LongTimeFormat());
        when->addWidget(new QLabel(tr("Date:"), editArea_[NoonPage]));
        when->addWidget(date_[NoonPage]);
        when->addWidget(new QLabel(tr("Time:"), editArea_[NoonPage]));
        when->addWidget(time_[NoonPage]);
        when->addStretch(1);
        ev->addLayout(when);
        v->addWidget(editArea_[NoonPage]);
        actual_ = new QCheckBox(tr("Actual Position and Time"), noonPage_);
        // The box is enabled only by Edit; DisplayRow disables it again.
        actual_->setEnabled(false);
        connect(actual_, &QCheckBox::clicked, this, [this]() { MarkTouched(); });
        v->addWidget(actual_);
        v->addWidget(new QLabel(tr("Notes:"), noonPage_));
        notes_[NoonPage] = new QPlainTextEdit(noonPage_);
        notes_[NoonPage]->setMaximumHeight(60);
        v->addWidget(notes_[NoonPage]);
        showNotes_[NoonPage] = new QCheckBox(tr("Show Notes in Grid"), noonPage_);
        v->addWidget(showNotes_[NoonPage]);
        auto* b = new QHBoxLayout;
        btnNoonInsert_ = new QPushButton(tr("&Insert"), noonPage_);
        btnEnter_[NoonPage] = new QPushButton(tr("&Enter"), noonPage_);
        btnCancel_[NoonPage] = new QPushButton(tr("&Cancel"), noonPage_);
        for (QPushButton* p : {btnNoonInsert_, btnEnter_[NoonPage], btnCancel_[NoonPage]}) b->addWidget(p);
        v->addLayout(b);
    }
    pages_->addTab(noonPage_, tr("Noon Position"));
    for (int p = 0; p < 2; ++p) {
        for (QWidget* w : std::initializer_list<QWidget*>{date_[p], time_[p]}) w->installEventFilter(this);
        notes_[p]->installEventFilter(this);
        connect(notes_[p], &QPlainTextEdit::textChanged, this, [this, p]() {
            // Text set while a row is being displayed is not a user change, and DisplayRow fills
            // both pages itself.
            if (displaying_) return;
            MarkTouched();
            // The two pages show one row: keep their notes equal.
            const QSignalBlocker block(notes_[1 - p]);
            // The blocker stops the copy from raising the other page's textChanged and running
            // this handler back the other way.
            notes_[1 - p]->setPlainText(notes_[p]->toPlainText());
        });
        // Either page's box goes through SetNotesShown, which sets both boxes and the grid column.
        connect(showNotes_[p], &QCheckBox::toggled, this, [this](bool on) { SetNotesShown(on); });
        connect(btnEnter_[p], &QPushButton::clicked, this, [this]() { Enter(); });
        connect(btnCancel_[p], &QPushButton::clicked, this, &WaypointEditorDialog::CancelEdit);
    }
    connect(btnNew_, &QPushButton::clicked, this, &WaypointEditorDialog::New);
    connect(btnEdit_, &QPushButton::clicked, this, &WaypointEditorDialog::Edit);
    connect(btnNoonInsert_, &QPushButton::clicked, this, &WaypointEditorDialog::Insert);

    // --- Export page ---
    exportPage_ = new QWidget(pages_);
    {
        auto* v = new QVBoxLayout(exportPage_);
        auto* f = new QFormLayout;
        exportFormat_ = new QComboBox(exportPage_);
        // One item per format name, in order, so the combo index is the format value that
        // ExportOptions and SetExportOptions convert to and from; only the first item's label is
        // replaced.
        for (const char* n : tsr2::WaypointExportFormatNames) exportFormat_->addItem(QString::fromLatin1(n));
        exportFormat_->setItemText(0, tr("Spreadsheet Workbook (.xlsx)"));
        f->addRow(tr("Format:"), exportFormat_);
        v->addLayout(f);
        auto* items = new QGroupBox(tr("Export"), exportPage_);
        auto* iv = new QVBoxLayout(items);
        // These five boxes map by index onto the export option fields in ExportOptions: number,
        // class, date, time, notes.
        const char* itemNames[5] = {"Waypoint Number", "Time/Date Class", "Depart Date", "Depart/Delay Time", "Notes"};
        for (int i = 0; i < 5; ++i) {
            exportItem_[i] = new QCheckBox(QString::fromLatin1(itemNames[i]), items);
            iv->addWidget(exportItem_[i]);
        }
        auto* forms = new QHBoxLayout;
        auto* posBox = new QGroupBox(tr("Position"), exportPage_);
        auto* pv = new QVBoxLayout(posBox);
        exportDecimal_ = new QRadioButton(tr("Decimal"), posBox);
        exportDegMin_ = new QRadioButton(tr("Deg/Min"), posBox);
        pv->addWidget(exportDecimal_);
        pv->addWidget(exportDegMin_);
        auto* signBox = new QGroupBox(tr("Signs"), exportPage_);
        auto* sv = new QVBoxLayout(signBox);
        exportPlusMinus_ = new QRadioButton(tr("+ / -"), signBox);
        exportLetters_ = new QRadioButton(tr("N/E/S/W"), signBox);
        sv->addWidget(exportPlusMinus_);
        sv->addWidget(exportLetters_);
        forms->addWidget(items);
        forms->addWidget(posBox);
        forms->addWidget(signBox);
        v->addLayout(forms);
        auto* places = new QHBoxLayout;
        places->addWidget(new QLabel(tr("Decimal places:"), exportPage_));
        exportPlaces_ = new QSpinBox(exportPage_);
        exportPlaces_->setRange(0, 7);
        places->addWidget(exportPlaces_);
        places->addStretch(1);
        v->addLayout(places);
        exportOpen_ = new QCheckBox(tr("Open the workbook after saving it"), exportPage_);
        exportOpen_->setChecked(true);
        v->addWidget(exportOpen_);
        auto* go = new QPushButton(tr("E&xport"), exportPage_);
        go->setObjectName(QStringLiteral("btnExport"));
        connect(go, &QPushButton::clicked, this, [this]() { Export(); });
        v->addWidget(go, 0, Qt::AlignRight);
        // The open-after-saving box is enabled only while the first format is chosen.
        connect(exportFormat_, &QComboBox::currentIndexChanged, this,
                [this](int i) { exportOpen_->setEnabled(i == 0); });
    }
    pages_->addTab(exportPage_, tr("Export"));

    auto* side = new QVBoxLayout;
    enableNoon_ = new QCheckBox(tr("Enable Noon Positions"), this);
    enableNoon_->setObjectName(QStringLiteral("ceEnableNoonPositions"));
    // clicked, not toggled, so setChecked calls in ReadSettings and SetNoonPositionsEnabled do not
    // run this handler again.
    connect(enableNoon_, &QCheckBox::clicked, this, [this](bool on) { SetNoonPositionsEnabled(on); });
    side->addWidget(enableNoon_);
    side->addStretch(1);
    btnSave_ = new QPushButton(tr("&Save and Exit"), this);
    btnSave_->setObjectName(QStringLiteral("btnSaveAndExit"));
    btnDiscard_ = new QPushButton(tr("&Cancel Changes and Exit"), this);
    btnDiscard_->setObjectName(QStringLiteral("btnCancelAndExit"));
    connect(btnSave_, &QPushButton::clicked, this, &WaypointEditorDialog::SaveAndExit);
    connect(btnDiscard_, &QPushButton::clicked, this, &WaypointEditorDialog::CancelAndExit);
    side->addWidget(btnSave_);
    side->addWidget(btnDiscard_);
    lower->addLayout(side);
    resize(760, 640);
    // The window starts in view mode: edit areas and the Enter and Cancel buttons hidden,
    // read-outs shown.
    SetEditMode(false);
}

// ---------------------------------------------------------------- settings

void WaypointEditorDialog::ReadSettings()
{
    RestoreWindowPlace(this, kPlace);
    const bool notes = tsr2::ReadBool("DisplayNotesInGrid", false);
    for (QCheckBox* c : showNotes_) {
        // Signals are blocked so restoring the boxes skips SetNotesShown; the column and row
        // height are set directly below.
        const QSignalBlocker b(c);
        c->setChecked(notes);
    }
    grid_->setColumnHidden(WaypointTableModel::NotesColumn, !notes);
    UpdateRowHeight();
    noonEnabled_ = tsr2::ReadBool("EnableNoonPositions", false);
    // setChecked raises no clicked signal, so this does not run SetNoonPositionsEnabled; Open
    // shows or hides the noon page itself.
    enableNoon_->setChecked(noonEnabled_);
    SetExportOptions(tsr2::ReadWaypointExportSettings());
    exportOpen_->setChecked(tsr2::ReadBool("ExportOpenWorkbook", true));
}

void WaypointEditorDialog::WriteSettings() const
{
    SaveWindowPlace(this, kPlace);
    // Both notes boxes are always set together, so the first stands for both.
    tsr2::WriteBool("DisplayNotesInGrid", showNotes_[0]->isChecked());
    tsr2::WriteBool("EnableNoonPositions", noonEnabled_);
    tsr2::WriteWaypointExportSettings(ExportOptions());
    tsr2::WriteBool("ExportOpenWorkbook", exportOpen_->isChecked());
}

tsr2::WaypointExportOptions WaypointEditorDialog::ExportOptions() const
{
    tsr2::WaypointExportOptions o;
    // A combo with no current item (-1) is read as the first format.
    o.format = static_cast<tsr2::WaypointExportFormat>(std::max(0, exportFormat_->currentIndex()));
    o.waypointNumber = exportItem_[0]->isChecked();
    o.dateClass = exportItem_[1]->isChecked();
    o.date = exportItem_[2]->isChecked();
    o.time = exportItem_[3]->isChecked();
    o.notes = exportItem_[4]->isChecked();
    o.decimal = exportDecimal_->isChecked();
    o.plusMinus = exportPlusMinus_->isChecked();
    o.places = exportPlaces_->value();
    return o;
}

void WaypointEditorDialog::SetExportOptions(const tsr2::WaypointExportOptions& o)
{
    exportFormat_->setCurrentIndex(static_cast<int>(o.format));
    exportItem_[0]->setChecked(o.waypointNumber);
    exportItem_[1]->setChecked(o.dateClass);
    exportItem_[2]->setChecked(o.date);
    exportItem_[3]->setChecked(o.time);
    exportItem_[4]->setChecked(o.notes);
    (o.decimal ? exportDecimal_ : exportDegMin_)->setChecked(true);
    (o.plusMinus ? exportPlusMinus_ : exportLetters_)->setChecked(true);
    exportPlaces_->setValue(o.places);
}

bool WaypointEditorDialog::OpenWorkbookAfterExport() const { return exportOpen_->isChecked(); }

// ---------------------------------------------------------------- opening and the list

void WaypointEditorDialog::Open(int focusWaypoint)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the active passage's waypoints and file name are copied; the passage itself changes
    // only in Save, and with no active passage the list starts empty.
    passage_ = ws_.Active();
    working_ = tsr2::PassageData{};
    if (passage_) {
        working_.Waypoints = passage_->Waypoints;
        working_.FileName = passage_->FileName;
        working_.SyncCount();
    }
    ReadSettings();
    pages_->setTabVisible(NoonPage, noonEnabled_);
    BuildList();
    int row = 0;
    // The row shown first is the one whose waypoint number equals a positive focusWaypoint (the
    // last such row if several match), else row 0.
    for (int i = 0; i < model_.rowCount(); ++i)
        if (model_.Row(i).wpNum && *model_.Row(i).wpNum == focusWaypoint && focusWaypoint > 0) row = i;
    // -1 stands for "no current row" while the list is empty.
    current_ = -1;
    if (model_.rowCount() > 0) {
        SelectRow(row);
        current_ = row;
        DisplayRow(row);
    }
    UpdateButtons();
    QApplication::restoreOverrideCursor();
    // Reset last, so filling the controls during opening counts as no change.
    changed_ = false;
    touched_ = false;
}

void WaypointEditorDialog::BuildList()
{
    hiddenNoon_.clear();
    std::vector<WaypointRow> rows;
    int number = 0;
    for (const tsr2::PassagePoint& r : working_.Waypoints) {
        WaypointRow row;
        row.id = NextRowId();
        row.lat = r.Lat;
        row.lon = r.Lon;
        row.date = r.Date;
        row.time = r.Time;
        row.dateType = r.DateType;
        row.notes = QString::fromStdString(tsr2::Cp1252ToUtf8(r.Notes));
        row.source = r;
        // Delay rows show their delay as text in the time column; departure and noon rows show
        // their Date as date and time; any other row leaves both empty.
        if (r.DateType == tsr2::DT_DelayTime) {
            row.timeString = QString::fromStdString(tsr2::FormatDelayText(r.Time));
        } else if (r.DateType == tsr2::DT_Departure || tsr2::IsNoonPosition(r)) {
            row.dateString = QString::fromStdString(tsr2::ListDateText(r.Date));
            row.timeString = QString::fromStdString(tsr2::ListTimeText(r.Date));
        }
        // Waypoints are numbered 1, 2, 3… in list order, skipping noon positions, which get -1.
        row.wpNum = tsr2::IsNoonPosition(r) ? -1 : ++number;
        rows.push_back(std::move(row));
    }
    {
        // The guard keeps modelChanging_ set while the rows are replaced, so the row changes this
        // causes never reach FocusRow.
        const ModelChange guard(modelChanging_);
        model_.SetRows(std::move(rows));
    }
    pages_->setTabVisible(NoonPage, noonEnabled_);
    if (noonEnabled_) {
        InsertPredictedNoonPositions();
    } else {
        // The noon positions are not listed; actual ones stay in the working copy
        // (RecordsFromRows puts them back in place), so hiding them loses nothing.
        std::vector<WaypointRow> kept;
        const auto& all = model_.Rows();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Only rows numbered from 1 up to 1000 stay listed; noon rows, numbered -1, leave the
            // list.
            if (all[i].wpNum && *all[i].wpNum >= 1 && *all[i].wpNum <= 1000) {
                kept.push_back(all[i]);
                continue;
            }
            // Only actual noon positions are remembered; predicted ones are dropped from the list
            // here.
            if (all[i].dateType != tsr2::DT_ActualNoon) continue;
            HiddenNoon h{all[i], 0, 0};
            // nextId is the first later row that is not a noon position and prevId the nearest
            // earlier one, 0 when there is none: in A, N, B the hidden N gets prevId A and nextId
            // B.
            for (std::size_t j = i + 1; j < all.size() && !h.nextId; ++j)
                if (!all[j].IsNoon()) h.nextId = all[j].id;
            for (std::size_t j = i; j-- > 0 && !h.prevId;)
                if (!all[j].IsNoon()) h.prevId = all[j].id;
            hiddenNoon_.push_back(std::move(h));
        }
        {
        const ModelChange guard(modelChanging_);
        model_.SetRows(std::move(kept));
    }
    }
}

void WaypointEditorDialog::InsertPredictedNoonPositions()
{
    // Needs the simulate callback, a passage and at least two waypoints; otherwise no predicted
    // rows are added.
    if (!simulate || !passage_ || passage_->Waypoints.size() < 2) return;
    const tsr2::PassageSimulator* sim = simulate();
    if (!sim) return;
    const auto& points = sim->Points();
    int next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // next counts the passage points that are not actual noon positions, up to and including
        // point i, so the noon positions after point i go in front of the waypoint numbered next +
        // 1, the one ending that leg: after the first point, next is 1 and they go before waypoint
        // 2.
        if (points[i].Kind == tsr2::PK_Passage && points[i].DateType != tsr2::DT_ActualNoon) ++next;
        for (const tsr2::NoonPosition& np : sim->NoonPositions(i)) {
            int at = -1;
            for (int r = 0; r < model_.rowCount(); ++r)
                if (!model_.Row(r).IsNoon() && model_.Row(r).wpNum && *model_.Row(r).wpNum == next + 1) at = r;
            // Noon positions past the last waypoint have no row to go in front of and are not
            // listed.
            if (at < 0) continue;  // no waypoint follows
            WaypointRow row;
            row.id = NextRowId();
            row.lat = np.Lat;
            row.lon = WrapLongitude(np.Lon);
            row.date = np.DateTime;
            row.time = 0;
            row.dateType = tsr2::DT_PredictedNoon;
            row.dateString = QString::fromStdString(tsr2::ListDateText(np.DateTime));
            row.timeString = QString::fromStdString(tsr2::ListTimeText(np.DateTime));
            {
        const ModelChange guard(modelChanging_);
        model_.InsertRow(at, std::move(row));
    }
        }
    }
    // Renumber runs after all insertions, so the waypoint numbers matched above are the ones
    // BuildList gave.
    model_.Renumber();
}

// ---------------------------------------------------------------- display and edit mode

WaypointEditorDialog::Page WaypointEditorDialog::CurrentPage() const
{
    return static_cast<Page>(pages_->currentIndex());
}

void WaypointEditorDialog::SelectRow(int row)
{
    // displaying_ marks the row change this causes as the program's, not the user's; a row out of
    // range clears the selection instead.
    displaying_ = true;
    if (row >= 0 && row < model_.rowCount())
        grid_->selectionModel()->setCurrentIndex(model_.index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        grid_->selectionModel()->clear();
    displaying_ = false;
}

void WaypointEditorDialog::FocusRow(int row)
{
    // Choosing the row that is being edited keeps the edit open.
    if (row == current_ && editMode_) return;
    // With touched fields, Yes reselects the old row so Enter writes the row that was being
    // edited; when Enter refuses a field the selection stays on the old row and nothing else
    // happens. No drops the edit and shows the new row.
    if (editMode_ && touched_ && current_ >= 0 && current_ < model_.rowCount()) {
        const tsr2::Answer a =
            prompts_.Question(tsr2::MessageKind::Information, editmsg::SavePrevious, tsr2::Buttons::YesNo);
        if (a == tsr2::Answer::Yes) {
            const int target = row;
            SelectRow(current_);
            if (!Enter()) return;  // a rejected field keeps the previous row in edit
            row = target;
        }
    }
    current_ = row;
    SelectRow(row);
    DisplayRow(row);
}

void WaypointEditorDialog::DisplayRow(int row)
{
    // Displaying always ends edit mode and forgets touched fields, so a pending edit is lost
    // unless entered before.
    SetEditMode(false);
    touched_ = false;
    if (row < 0 || row >= model_.rowCount()) {
        UpdateButtons();
        return;
    }
    current_ = row;
    const WaypointRow& r = model_.Row(row);
    displaying_ = true;
    if (CurrentPage() != ExportPage || true) {
        // A noon row brings up the noon page when noon positions are enabled; otherwise the
        // waypoint page comes up unless the export page is showing.
        if (r.IsNoon() && noonEnabled_)
            pages_->setCurrentIndex(NoonPage);
        else if (CurrentPage() != ExportPage)
            pages_->setCurrentIndex(WaypointPage);
    }
    // Longitudes beyond ±180 are brought back into range: remainder(190, 360) is -170.
    const double lon = std::fabs(r.lon) > 180 ? std::remainder(r.lon, 360.0) : r.lon;
    for (int p = 0; p < 2; ++p) {
        // Each field holds the absolute value split into whole degrees and minutes, the sign going
        // to the hemisphere letter: -12.5 latitude shows "12°", "30.000'" and "S".
        const double a[2] = {std::fabs(r.lat), std::fabs(lon)};
        for (int axis = 0; axis < 2; ++axis) {
            const int deg = static_cast<int>(std::trunc(a[axis]));
            coord_[p][axis * 3 + 0]->setText(QStringLiteral("%1°").arg(deg));
            coord_[p][axis * 3 + 1]->setText(MinutesText((a[axis] - deg) * 60.0));
            coord_[p][axis * 3 + 2]->setText(axis == 0 ? (r.lat >= 0 ? "N" : "S") : (lon >= 0 ? "E" : "W"));
            // Fields filled here are marked unmodified, so the focus-out check runs only on fields
            // the user changes.
            for (int f = 0; f < 3; ++f) coord_[p][axis * 3 + f]->setModified(false);
        }
        notes_[p]->setPlainText(r.notes);
        date_[p]->setDate(DateOf(r.date));
        time_[p]->setTime(TimeOf(r.date));
    }
    // The class index is the date type clamped to 0–2; noon rows show None.
    classList_->setCurrentIndex(r.IsNoon() ? 0 : std::clamp(r.dateType, 0, 2));
    delay_->setText(r.dateType == tsr2::DT_DelayTime ? r.timeString : QString());
    delay_->setModified(false);
    actual_->setChecked(r.dateType == tsr2::DT_ActualNoon);
    actual_->setEnabled(false);
    // The read-outs of view mode.
    const QString pos = LatitudeText(r.lat) + "   " + LongitudeText(r.lon);
    QString wp = pos + "\n";
    // A noon row reads as "None" on the waypoint page; its date and time appear on the noon page
    // only.
    switch (r.IsNoon() ? 0 : r.dateType) {
    case tsr2::DT_DelayTime: wp += tr("Delay Time") + "\n" + tr("Delay:") + " " + r.timeString; break;
    case tsr2::DT_Departure:
        wp += tr("Depart Date/Time") + "\n" + tr("Date:") + " " + r.dateString + "   " + tr("Time:") + " " +
              r.timeString;
        break;
    default: wp += tr("None"); break;
    }
    display_[WaypointPage]->setText(wp);
    display_[NoonPage]->setText(pos + "\n" + tr("Date:") + " " + r.dateString + "   " + tr("Time:") + " " +
                                r.timeString);
    displaying_ = false;
    UpdateButtons();
}

void WaypointEditorDialog::SetEditMode(bool on)
{
    editMode_ = on;
    for (int p = 0; p < 2; ++p) {
        editArea_[p]->setVisible(on);
        display_[p]->setVisible(!on);
        title_[p]->setVisible(!on);
        btnEnter_[p]->setVisible(on);
        btnCancel_[p]->setVisible(on);
        // Notes stay visible in view mode but can only be typed into while editing.
        notes_[p]->setReadOnly(!on);
    }
    ShowClassFields();
    UpdateButtons();
}

void WaypointEditorDialog::ShowClassFields()
{
    // Index 2 (departure) shows the date and time, index 1 (delay) the delay box, and index 0
    // hides all of them.
    const int c = classList_->currentIndex();
    dateLabel_->setVisible(c == 2);
    date_[WaypointPage]->setVisible(c == 2);
    timeLabel_->setVisible(c == 2);
    time_[WaypointPage]->setVisible(c == 2);
    delayLabel_->setVisible(c == 1);
    delay_->setVisible(c == 1);
}

void WaypointEditorDialog::UpdateButtons()
{
    // With no current row only New stays usable and becomes the default button; otherwise Edit is
    // the default while viewing.
    const bool empty = current_ < 0 || current_ >= model_.rowCount();
    btnEdit_->setEnabled(!empty && !editMode_);
    btnOptions_->setEnabled(!empty);
    for (QAction* a : gridMenu_->actions()) a->setEnabled(!empty);
    btnNew_->setDefault(empty);
    btnEdit_->setDefault(!empty && !editMode_);
}

void WaypointEditorDialog::Edit()
{
    if (current_ < 0 || current_ >= model_.rowCount()) return;
    if (editMode_) return;
    touched_ = false;
    SetEditMode(true);
    actual_->setEnabled(true);
    actual_->setChecked(true);
    // The noon page edits its own fields; any other page edits the waypoint page's, so the page is
    // chosen before the export page is switched away.
    const Page page = CurrentPage() == NoonPage ? NoonPage : WaypointPage;
    if (CurrentPage() == ExportPage) pages_->setCurrentIndex(WaypointPage);
    coord_[page][LatDegrees]->setFocus();
    // Focus goes to latitude degrees with its text selected, ready to be typed over.
    coord_[page][LatDegrees]->selectAll();
}

void WaypointEditorDialog::CancelEdit()
{
    touched_ = false;
    DisplayRow(current_);
    grid_->setFocus();
}

void WaypointEditorDialog::MarkTouched()
{
    // Changes count only while editing, never while DisplayRow or SelectRow fill fields.
    if (!displaying_ && editMode_) touched_ = true;
}

void WaypointEditorDialog::TypeInto(QLineEdit* field, const QString& text)
{
    // The text is set as if typed: marked modified, so the next focus-out checks it.
    field->setText(text);
    field->setModified(true);
    MarkTouched();
}

// ---------------------------------------------------------------- field checks

QLineEdit* WaypointEditorDialog::CoordinateField(Page page, Field field) const
{
    // The noon page maps to the second set of controls; every other page, the export page
    // included, maps to the waypoint page's.
    return page == NoonPage ? coord_[1][field] : coord_[0][field];
}
QDateEdit* WaypointEditorDialog::DateField(Page page) const { return date_[page == NoonPage ? 1 : 0]; }
QTimeEdit* WaypointEditorDialog::TimeField(Page page) const { return time_[page == NoonPage ? 1 : 0]; }
QPlainTextEdit* WaypointEditorDialog::NotesField(Page page) const { return notes_[page == NoonPage ? 1 : 0]; }

QLineEdit* WaypointEditorDialog::Twin(QLineEdit* field) const
{
    // The same field on the other page; nullptr for a widget that is not a coordinate box.
    for (int p = 0; p < 2; ++p)
        for (int f = 0; f < FieldCount; ++f)
            if (coord_[p][f] == field) return coord_[1 - p][f];
    return nullptr;
}

bool WaypointEditorDialog::Reject(QWidget* field, const char* message)
{
    // Always returns false, so callers can return its result directly.
    prompts_.Information(message);
    field->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    return false;
}

bool WaypointEditorDialog::ValidateField(QWidget* w)
{
    // The delay box is never refused: unreadable text shows the format message and is replaced by
    // a zero delay, and readable text is rewritten in its standard form.
    if (w == delay_) {
        const auto d = tsr2::ParseDelayText(delay_->text().toStdString());
        if (!d) prompts_.Information(tsr2::DelayFormatMessage);
        delay_->setText(QString::fromStdString(tsr2::FormatDelayText(d.value_or(0))));
        delay_->setModified(false);
        return true;
    }
    int page = -1, field = -1;
    for (int p = 0; p < 2; ++p)
        for (int f = 0; f < FieldCount; ++f)
            if (coord_[p][f] == w) page = p, field = f;
    // Widgets that are neither the delay box nor a coordinate box pass unchecked.
    if (page < 0) return true;
    auto* e = coord_[page][field];
    const bool latitude = field < 3;
    const int base = latitude ? 0 : 3;
    // Writes one field on both pages and marks both unmodified, so the pages stay equal and the
    // copies are not checked again.
    auto both = [this, base](int offset, const QString& text) {
        for (int p = 0; p < 2; ++p) {
            coord_[p][base + offset]->setText(text);
            coord_[p][base + offset]->setModified(false);
        }
    };
    switch (field % 3) {
    case 0: {
        const auto entry = ParseDegreesEntry(e->text(), latitude);
        if (!entry) return Reject(e, latitude ? editmsg::Latitude : editmsg::Longitude);
        // A fractional degree splits into degrees and minutes: "12.5" gives "12°" and "30.00'"; a
        // whole degree keeps the minutes already typed, or "0'" when they are empty.
        const double whole = std::trunc(entry->value);
        both(0, QStringLiteral("%1°").arg(static_cast<int>(whole)));
        if (entry->hemisphere) both(2, QString(QChar(*entry->hemisphere)));
        if (entry->value != whole) {
            both(1, QString::asprintf("%.2f'", (entry->value - whole) * 60.0));
        } else {
            for (int p = 0; p < 2; ++p)
                if (coord_[p][base + 1]->text().trimmed().isEmpty()) coord_[p][base + 1]->setText("0'");
        }
        return true;
    }
    case 1: {
        const auto m = ParseMinutesEntry(e->text());
        if (!m) return Reject(e, editmsg::Minutes);
        // Minutes are rewritten with three decimals: "7.5" gives "7.500'".
        both(1, MinutesText(*m));
        return true;
    }
    default: {
        const auto h = ParseHemisphereEntry(e->text(), latitude);
        if (!h) return Reject(e, latitude ? editmsg::LatHemisphere : editmsg::LonHemisphere);
        both(2, QString(QChar(*h)));
        return true;
    }
    }
}

bool WaypointEditorDialog::eventFilter(QObject* watched, QEvent* e)
{
    auto* line = qobject_cast<QLineEdit*>(watched);
    // Only boxes in edit mode are watched, and nothing the program fills while displaying a row.
    if (editMode_ && !displaying_ && line) {
        if (e->type() == QEvent::FocusOut && line->isModified()) {
            // Leaving a field checks it; a rejection puts the focus back (after this event).
            if (!ValidateField(line)) QMetaObject::invokeMethod(line, [line]() {
                line->setFocus();
                line->selectAll();
            }, Qt::QueuedConnection);
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return or Enter checks the field and then enters the whole row; returning true
                // consumes the key either way, so it never reaches the default button.
                line->setModified(true);
                if (ValidateField(line)) Enter();
                return true;
            }
        }
    }
    // Key presses in the date, time and notes boxes mark the row touched; those boxes have no
    // textEdited signal here.
    if (editMode_ && !displaying_ && e->type() == QEvent::KeyPress &&
        (qobject_cast<QDateEdit*>(watched) || qobject_cast<QTimeEdit*>(watched)))
        MarkTouched();
    if (editMode_ && !displaying_ && e->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched))
        MarkTouched();
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------- enter, new, insert, delete

bool WaypointEditorDialog::Enter()
{
    // False outside edit mode or without a current row; on a refused field it stays in edit mode
    // with the focus in that field.
    if (!editMode_ || current_ < 0 || current_ >= model_.rowCount()) return false;
    const Page page = CurrentPage() == NoonPage ? NoonPage : WaypointPage;
    const int p = page;
    for (int f = 0; f < FieldCount; ++f)
        if (!ValidateField(coord_[p][f])) return false;
    // The delay is checked only when modified, and that check never refuses.
    if (page == WaypointPage && classList_->currentIndex() == 1 && delay_->isModified()) ValidateField(delay_);

    // Drops the last character of the degrees text (the degree sign), adds minutes / 60 and
    // negates for S or W: "12°", "30.000'", "S" gives -12.5.
    auto value = [this, p](int base, QChar negative) {
        QString d = coord_[p][base]->text().trimmed();
        d.chop(1);
        QString m = coord_[p][base + 1]->text().trimmed();
        if (m.endsWith('\'')) m.chop(1);
        double v = d.toInt() + LocaleNumber(m).value_or(0) / 60.0;
        return coord_[p][base + 2]->text().trimmed().toUpper() == QString(negative) ? -v : v;
    };
    const double lat = value(0, 'S');
    const double lon = value(3, 'W');
    // 90° and 30' passes each field's own check but is no position.
    if (std::fabs(lat) > 90) return Reject(coord_[p][LatDegrees], editmsg::Latitude);
    if (std::fabs(lon) > 180) return Reject(coord_[p][LonDegrees], editmsg::Longitude);

    // A copy of the current row, so its id and source record carry over into the entered row.
    WaypointRow row = model_.Row(current_);
    row.lat = lat;
    row.lon = lon;
    row.notes = notes_[p]->toPlainText();
    // The row's date comes from this page's date and time boxes, whatever the class.
    const QDateTime when(date_[p]->date(), time_[p]->time());
    row.date = tsr2::DateTimeToSerial(when);
    row.time = 0.5;
    row.dateString.clear();
    row.timeString.clear();
    if (page == WaypointPage) {
        row.dateType = classList_->currentIndex();
        if (row.dateType == tsr2::DT_DelayTime) {
            row.timeString = delay_->text().trimmed().isEmpty()
                                 ? QString::fromStdString(tsr2::FormatDelayText(0))
                                 : delay_->text();
        } else if (row.dateType == tsr2::DT_Departure) {
            row.dateString = QString::fromStdString(tsr2::ListDateText(row.date));
            row.timeString = QString::fromStdString(tsr2::ListTimeText(row.date));
        }
        // A waypoint without a positive number gets 0, and Renumber below gives it its place in
        // the sequence.
        if (row.IsNoon() || !row.wpNum || *row.wpNum < 1) row.wpNum = 0;  // numbered below
    } else {
        // A row entered on the noon page becomes a noon position, actual when the box is checked,
        // with number -1.
        row.dateType = actual_->isChecked() ? tsr2::DT_ActualNoon : tsr2::DT_PredictedNoon;
        row.wpNum = -1;
        row.dateString = QString::fromStdString(tsr2::ListDateText(row.date));
        row.timeString = QString::fromStdString(tsr2::ListTimeText(row.date));
    }
    const int at = current_;
    model_.SetRow(at, std::move(row));
    model_.Renumber();
    touched_ = false;
    changed_ = true;
    // DisplayRow leaves edit mode; the working copy is refreshed so the simulation and export see
    // the entered row, then the selection is put back on it.
    DisplayRow(at);
    grid_->setFocus();
    RefreshWorkingCopy();
    SelectRow(at);
    return true;
}

WaypointRow WaypointEditorDialog::NewRow() const
{
    WaypointRow r;
    r.id = NextRowId();
    // The new row is dated now, and its time is the fraction of the day: a serial of 45000.75
    // gives 0.75.
    const SerialDateTime now = tsr2::DateTimeToSerial(QDateTime::currentDateTime());
    r.date = now;
    r.time = now - std::floor(now);
    r.dateType = tsr2::DT_None;
    // Number 0, filled in by Renumber once the row is in the list.
    r.wpNum = 0;
    return r;
}

bool WaypointEditorDialog::ResolvePendingEdit()
{
    // True when there is nothing to lose, when the user declines and the edit is dropped, or when
    // Enter succeeds; false only when Enter refuses a field and the edit stays open.
    if (!editMode_ || !touched_) {
        if (editMode_) DisplayRow(current_);
        return true;
    }
    const tsr2::Answer a =
        prompts_.Question(tsr2::MessageKind::Information, editmsg::SavePrevious, tsr2::Buttons::YesNo);
    if (a == tsr2::Answer::Yes) return Enter();
    DisplayRow(current_);
    return true;
}

void WaypointEditorDialog::Renumber()
{
    model_.Renumber();
    changed_ = true;
}

void WaypointEditorDialog::New()
{
    if (!ResolvePendingEdit()) return;
    changed_ = true;
    // New rows go at the end of the list and open in edit mode on the waypoint page.
    const int at = model_.rowCount();
    {
        const ModelChange guard(modelChanging_);
        model_.InsertRow(at, NewRow());
    }
    Renumber();
    RefreshWorkingCopy();
    SelectRow(at);
    DisplayRow(at);
    if (CurrentPage() != WaypointPage) pages_->setCurrentIndex(WaypointPage);
    Edit();
}

void WaypointEditorDialog::Insert()
{
    // With an empty list or no current row there is nothing to insert in front of, so this falls
    // back to New.
    if (model_.rowCount() == 0 || current_ < 0) {
        New();
        return;
    }
    if (!ResolvePendingEdit()) return;
    changed_ = true;
    // The new row takes the current row's place, pushing it one down.
    const int at = current_;
    {
        const ModelChange guard(modelChanging_);
        model_.InsertRow(at, NewRow());
    }
    Renumber();
    RefreshWorkingCopy();
    SelectRow(at);
    DisplayRow(at);
    Edit();
}

void WaypointEditorDialog::Delete()
{
    // The last remaining row cannot be deleted.
    if (model_.rowCount() < 2) {
        prompts_.Information(editmsg::CannotDeleteOnly);
        return;
    }
    if (current_ < 0 || current_ >= model_.rowCount()) return;
    if (editMode_) DisplayRow(current_);  // the row goes: its pending edit with it
    changed_ = true;
    const int at = current_;
    {
        const ModelChange guard(modelChanging_);
        model_.RemoveRow(at);
    }
    Renumber();
    RefreshWorkingCopy();
    // The row shown next is the one that took the deleted row's place, or the new last row:
    // deleting index 4 of a five-row list shows index 3.
    const int next = std::min(at, model_.rowCount() - 1);
    SelectRow(next);
    DisplayRow(next);
}

void WaypointEditorDialog::SetNoonPositionsEnabled(bool on)
{
    // When a pending edit is refused, the box goes back to its previous state and nothing changes.
    if (!ResolvePendingEdit()) {
        const QSignalBlocker b(enableNoon_);
        enableNoon_->setChecked(noonEnabled_);
        return;
    }
    noonEnabled_ = on;
    {
        const QSignalBlocker b(enableNoon_);
        enableNoon_->setChecked(on);
    }
    // The working copy is refreshed before rebuilding, so the new list comes from the current
    // rows, hidden actual noon positions included.
    RefreshWorkingCopy();
    BuildList();
    const int row = model_.rowCount() > 0 ? 0 : -1;
    current_ = row;
    SelectRow(row);
    DisplayRow(row);
}

void WaypointEditorDialog::SetNotesShown(bool on)
{
    for (QCheckBox* c : showNotes_) {
        const QSignalBlocker b(c);
        c->setChecked(on);
    }
    grid_->setColumnHidden(WaypointTableModel::NotesColumn, !on);
    UpdateRowHeight();
}

void WaypointEditorDialog::UpdateRowHeight()
{
    // One line of text per row, two while the notes preview is shown.
    const int lines = grid_->isColumnHidden(WaypointTableModel::NotesColumn) ? 1 : 2;
    // Height is lines × line spacing plus two margins, each one pixel more than the style's focus
    // frame margin: spacing 16 and frame margin 2 give 16 + 2 × 3 = 22 with notes hidden.
    const int margin = grid_->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, grid_) + 1;
    const int height = lines * grid_->fontMetrics().lineSpacing() + 2 * margin;
    grid_->verticalHeader()->setMinimumSectionSize(height);
    grid_->verticalHeader()->setDefaultSectionSize(height);
}

// ---------------------------------------------------------------- working copy and saving

std::vector<tsr2::PassagePoint> WaypointEditorDialog::RecordsFromRows(bool keepHiddenNoon) const
{
    std::vector<tsr2::PassagePoint> out;
    auto record = [](const WaypointRow& r) {
        // Starts from the row's source record when it has one, so fields the grid does not hold
        // are kept.
        tsr2::PassagePoint p = r.source.value_or(tsr2::PassagePoint{});
        p.Lat = r.lat;
        p.Lon = r.lon;
        p.Notes = tsr2::Utf8ToCp1252(r.notes.toStdString());
        p.Time = r.time;
        p.Date = r.date;
        p.DateType = static_cast<std::int16_t>(r.dateType);
        // Delay rows keep their delay in Time, parsed from the text shown, 0 when unreadable.
        if (r.dateType == tsr2::DT_DelayTime) p.Time = tsr2::ParseDelayText(r.timeString.toStdString()).value_or(0);
        return p;
    };
    for (const WaypointRow& r : model_.Rows()) {
        // Predicted noon positions are left out; actual ones stay.
        if (r.IsNoon() && r.dateType != tsr2::DT_ActualNoon) continue;
        out.push_back(record(r));
    }
    if (!keepHiddenNoon || hiddenNoon_.empty()) return out;
    // The actual noon positions the list does not show go back in front of the
    // waypoint that followed them, else after the one before them, so that hiding
    // them never drops them from the passage.
    std::vector<tsr2::PassagePoint> merged;
    std::vector<bool> placed(hiddenNoon_.size(), false);
    // Appends each hidden noon position not yet placed that matches, so each one goes out once.
    auto emitWhere = [&](auto matches) {
        for (std::size_t k = 0; k < hiddenNoon_.size(); ++k)
            if (!placed[k] && matches(hiddenNoon_[k])) {
                merged.push_back(record(hiddenNoon_[k].row));
                placed[k] = true;
            }
    };
    std::size_t i = 0;
    for (const WaypointRow& r : model_.Rows()) {
        if (r.IsNoon() && r.dateType != tsr2::DT_ActualNoon) continue;
        // In front of each listed row go the hidden noons that were followed by it; after it,
        // those that followed it and whose following row is gone: with A, hidden N, B and B
        // deleted, N comes after A.
        emitWhere([&](const HiddenNoon& h) { return h.nextId == r.id; });
        merged.push_back(out[i++]);
        emitWhere([&](const HiddenNoon& h) {
            return h.prevId == r.id && std::none_of(model_.Rows().begin(), model_.Rows().end(),
                                                    [&](const WaypointRow& x) { return x.id == h.nextId; });
        });
    }
    // Hidden noon positions whose neighbours are both gone go at the end.
    emitWhere([](const HiddenNoon&) { return true; });
    return merged;
}

void WaypointEditorDialog::RefreshWorkingCopy()
{
    // Hidden actual noon positions are kept, then the points are renumbered and the count updated.
    working_.Waypoints = RecordsFromRows(true);
    tsr2::RenumberWaypoints(working_);
    working_.SyncCount();
}

void WaypointEditorDialog::Save()
{
    if (!passage_ || ws_.IndexOf(passage_) < 0) return;  // the passage was closed meanwhile
    RefreshWorkingCopy();
    // The passage's records are replaced through the workspace, then the saved callback runs when
    // one is set.
    ws_.ReplaceRecords(*passage_, working_.Waypoints);
    changed_ = false;
    touched_ = false;
    if (saved) saved();
}

void WaypointEditorDialog::SaveAndExit()
{
    // A refused field during the pending edit keeps the window open.
    if (editMode_ && touched_ && !ResolvePendingEdit()) return;
    Save();
    // closing_ lets closeEvent pass without asking again.
    closing_ = true;
    WriteSettings();
    accept();
}

void WaypointEditorDialog::CancelAndExit()
{
    touched_ = false;
    changed_ = false;
    closing_ = true;
    WriteSettings();
    QDialog::reject();
}

// Escape goes through close(), so it asks about unsaved changes like the window's close button.
void WaypointEditorDialog::reject() { close(); }

void WaypointEditorDialog::closeEvent(QCloseEvent* e)
{
    // An exit already chosen by the buttons passes with the result already set.
    if (closing_) {
        e->accept();
        QDialog::done(result());
        return;
    }
    // Unsaved changes: Cancel keeps the window open, Yes saves, No closes without saving.
    if (changed_) {
        const tsr2::Answer a =
            prompts_.Question(tsr2::MessageKind::Warning, editmsg::SaveOnClose, tsr2::Buttons::YesNoCancel);
        if (a == tsr2::Answer::Cancel) {
            e->ignore();
            return;
        }
        if (a == tsr2::Answer::Yes) Save();
    }
    closing_ = true;
    WriteSettings();
    e->accept();
    // Ends exec() and hides; QDialog's own close handling would call reject() again.
    QDialog::done(QDialog::Rejected);
}

// ---------------------------------------------------------------- export

bool WaypointEditorDialog::Export()
{
    const tsr2::WaypointExportOptions o = ExportOptions();
    std::vector<tsr2::WaypointExportRow> rows;
    // The rows are exported as listed, predicted noon positions included.
    for (const WaypointRow& r : model_.Rows()) {
        tsr2::WaypointExportRow x;
        // Predicted noon rows are exported without a number.
        x.number = r.wpNum && !(r.dateType == tsr2::DT_PredictedNoon) ? r.wpNum : std::nullopt;
        x.lat = r.lat;
        x.lon = r.lon;
        x.dateType = r.dateType;
        x.dateText = r.dateString.toStdString();
        x.timeText = r.timeString.toStdString();
        x.notes = r.notes.toStdString();
        rows.push_back(std::move(x));
    }
    const bool workbook = o.format == tsr2::WaypointExportFormat::Spreadsheet;
    tsr2::FileDialogRequest req;
    req.title = workbook ? tsr2::WaypointWorkbookDialogTitle : tsr2::WaypointExportDialogTitle;
    req.filter = workbook ? tsr2::WaypointWorkbookFileFilter : tsr2::WaypointTextFileFilter;
    req.defaultExt = workbook ? "xlsx" : "txt";
    req.initialDir = tsr2::RememberedFolder("LastDirectory");
    req.overwritePrompt = true;
    if (workbook) {
        // The workbook is offered under the passage file's base name: "Cape.tsr" gives
        // "Cape.xlsx", and an unnamed passage gives "Waypoints.xlsx".
        const QString base = QFileInfo(QString::fromStdString(working_.FileName)).completeBaseName();
        req.fileName = (base.isEmpty() ? QStringLiteral("Waypoints") : base).toStdString() + ".xlsx";
    }
    const auto chosen = prompts_.SaveFile(req);
    if (!chosen || chosen->empty()) return false;
    const std::string path = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath().toStdString();
    const std::string error =
        workbook ? tsr2::WriteWaypointWorkbook(path, tsr2::WaypointSheetName(working_.FileName), rows, o)
                 : tsr2::WriteWaypointTextFile(path, rows, o, tsr2::WaypointExportSeparator(o.format),
                                               QLocale().decimalPoint().at(0).toLatin1());
    if (!error.empty()) {
        prompts_.Error(error);
        return false;
    }
    // The folder is remembered with a trailing '/', like FolderOfPath gives it.
    tsr2::RememberFolder("LastDirectory", QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/");
    // A workbook that does not open only brings a warning; the export still counts as done.
    if (workbook && exportOpen_->isChecked() && openWorkbook && !openWorkbook(QString::fromStdString(path)))
        prompts_.Warn(QString::fromLatin1(tsr2::WorkbookNotOpenedMessage).arg(QString::fromStdString(path)));
    pages_->setCurrentIndex(ExportPage);
    return true;
}

}  // namespace tsr2::app
