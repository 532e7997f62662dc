// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/LocationsBrowser.h"

#include "ui/HelpController.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Settings.h"
#include "locations/BandedHeader.h"
#include "locations/LocationEditorDialog.h"
#include "locations/store/LocationFile.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tsr2::locations {

namespace {

// The four setting names that hold this window's place, handed to RestoreWindowPlace and
// SaveWindowPlace in the order top, left, width, height.
const tsr2::app::WindowPlaceNames kPlace{"LocationsTop", "LocationsLeft", "LocationsWidth", "LocationsHeight"};

// Builds the settings key of a grid's header layout from the view's object name. Any view not
// named "TableView_Simple" counts as the detail grid. For example, the detail view with original
// set gives "LocationGrid_Detail_Original/Layout".
std::string LayoutKey(const QTableView* v, bool original)
{
    return std::string(v->objectName() == QLatin1String("TableView_Simple") ? "LocationGrid_Simple"
                                                                            : "LocationGrid_Detail") +
           (original ? "_Original" : "") + "/Layout";
}

// The port view writes the type as the editor does ("Medium Port").
class DetailTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the medium port text of the basic grid is swapped for the detail text. Every other
    // value falls through to the default display text.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString t = value.toString();
        return t == LocationTableModel::GridTypeText(TypeMediumPort, false)
                   ? LocationTableModel::GridTypeText(TypeMediumPort, true)
                   : QStyledItemDelegate::displayText(value, locale);
    }
};

}  // namespace

// prompts_ may refer to *ownPrompts_, so ownPrompts_ must stay declared before prompts_ in the
// class for the member initialisers to run in this order. When ForWindow gives no prompts, the
// caller's prompts are used.
LocationsBrowser::LocationsBrowser(tsr2::app::UiPrompts& prompts, std::string databasePath, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      ownPrompts_(prompts.ForWindow(this)),
      prompts_(ownPrompts_ ? *ownPrompts_ : prompts),
      path_(std::move(databasePath))
{
    setObjectName(QStringLiteral("Locations"));
    setWindowTitle(QStringLiteral("Predefined Locations"));
    setModal(false);
    setSizeGripEnabled(true);
    resize(760, 480);
    // The default editor run counts as a save only when the dialog was accepted and reports
    // saved(). Cancelling or closing gives false.
    runEditor = [](LocationEditorDialog& d) { return d.exec() == QDialog::Accepted && d.saved(); };

    // Both views show this one proxy, so a sort or filter set through either view shows in both,
    // while model_ keeps file order.
    model_ = new LocationTableModel(this);
    filter_ = new LocationFilterModel(this);
    filter_->setSourceModel(model_);

    auto* bar = new QToolBar(this);
    // Each toolbar action first uses its hint as both text and tooltip, and the caller then
    // replaces the text with a short label. Passing this as the connection context ties each
    // command to the dialog's life.
    auto action = [&](const char* name, const char* hint, auto fn) {
        QAction* a = bar->addAction(QString::fromLatin1(hint));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(hint));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    action("tbBasicView", "Display Basic Location Data", [this]() { showBasicView(); })->setText(QStringLiteral("Basic"));
    action("tbDetailView", "Display Port Specific Data", [this]() { showDetailView(); })->setText(QStringLiteral("Port Data"));
    bar->addSeparator();
    action("tbEdit", "Edit Selected Location", [this]() { editFocused(); })->setText(QStringLiteral("Edit"));
    action("tbAdd", "Add New Location", [this]() { addLocation(); })->setText(QStringLiteral("Add"));
    action("tbDelete", "Delete Selected Location", [this]() { deleteFocused(); })->setText(QStringLiteral("Delete"));
    action("tbInsert", "Insert Selected Location as Waypoint", [this]() { insertFocusedAsWaypoint(); })
        ->setText(QStringLiteral("To Passage"));
    bar->addSeparator();
    action("tbRestoreLayout", "Restore Original Grid Layout", [this]() { restoreOriginalLayouts(); })
        ->setText(QStringLiteral("Restore Layout"));

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("edSearch"));
    search_->setPlaceholderText(QStringLiteral("Name or country"));
    search_->setClearButtonEnabled(true);
    // Filtering waits for a pause in the typing so that keys never queue up behind it.
    searchDelay_ = new QTimer(this);
    searchDelay_->setSingleShot(true);
    searchDelay_->setInterval(120);
    // qOverload picks the argument-free start(). Each text change restarts the single-shot timer,
    // so the filter runs once, 120 ms after the last change.
    connect(search_, &QLineEdit::textChanged, searchDelay_, qOverload<>(&QTimer::start));
    // The focused record is taken in file order before the filter changes and focused again
    // afterwards if it still passes. When no row is current after that, the first visible row is
    // chosen, so the view keeps a current row whenever any row is shown.
    connect(searchDelay_, &QTimer::timeout, this, [this]() {
        const int record = focusedRecord();
        filter_->setSearchText(search_->text());
        if (record >= 0) focusRecord(record);
        if (focusedRecord() < 0 && filter_->rowCount() > 0) currentView()->setCurrentIndex(filter_->index(0, 0));
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Find:")));
    searchRow->addWidget(search_);

    stack_ = new QStackedWidget;
    basic_ = MakeView(QStringLiteral("TableView_Simple"));
    detail_ = MakeView(QStringLiteral("TableView_Detail"));
    // The header is swapped before the movable and sort settings are made, so those settings land
    // on the new banded header and not on the one it replaces.
    detail_->setHorizontalHeader(new BandedHeader(&LocationTableModel::Band, detail_));
    detail_->horizontalHeader()->setSectionsMovable(true);
    detail_->setSortingEnabled(true);
    detail_->sortByColumn(-1, Qt::AscendingOrder);  // the views share one proxy: file order again
    detail_->setItemDelegateForColumn(LocationTableModel::TypeColumn, new DetailTypeDelegate(detail_));
    // The basic grid keeps only the first kBasicColumnCount columns visible. Publication, chart
    // and the port attributes are hidden there.
    for (int c = LocationTableModel::kBasicColumnCount; c < LocationTableModel::kColumnCount; ++c) basic_->hideColumn(c);
    stack_->addWidget(basic_);
    stack_->addWidget(detail_);
    // These states are taken after the views are set up and before any saved layout is applied.
    // They are the designed layouts that "Restore Layout" falls back to.
    basicDesign_ = basic_->horizontalHeader()->saveState();
    detailDesign_ = detail_->horizontalHeader()->saveState();

    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addLayout(searchRow);
    lay->addWidget(stack_);
    lay->addLayout(bottom);
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::Locations);
}

LocationsBrowser::~LocationsBrowser() = default;

QTableView* LocationsBrowser::MakeView(const QString& name)
{
    auto* v = new QTableView;
    v->setObjectName(name);
    v->setModel(filter_);
    v->setSortingEnabled(true);
    v->sortByColumn(-1, Qt::AscendingOrder);  // file order until the user sorts
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are one font line plus 4 pixels high, and the user cannot resize them.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setSectionsMovable(true);
    v->setWordWrap(false);
    v->setColumnWidth(LocationTableModel::NameColumn, 180);
    v->setColumnWidth(LocationTableModel::CountryColumn, 150);
    v->setColumnWidth(LocationTableModel::TypeColumn, 110);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QTableView::doubleClicked, this, [this]() { editFocused(); });
    // The menu is built on the stack for each request and exec blocks until it closes. "Edit
    // Location" is the default action.
    connect(v, &QTableView::customContextMenuRequested, this, [this, v](const QPoint& pos) {
        QMenu menu(this);
        QAction* edit = menu.addAction(QStringLiteral("Edit Location"), this, [this]() { editFocused(); });
        menu.addAction(QStringLiteral("Add Location"), this, [this]() { addLocation(); });
        menu.addAction(QStringLiteral("Delete Location"), this, [this]() { deleteFocused(); });
        menu.addAction(QStringLiteral("Insert as Next Waypoint"), this, [this]() { insertFocusedAsWaypoint(); });
        menu.setDefaultAction(edit);
        menu.exec(v->viewport()->mapToGlobal(pos));
    });
    return v;
}

// The busy cursor is set only when a QGuiApplication exists, so loading also works under a plain
// QCoreApplication. On failure the error is shown and nothing in the grid changes.
bool LocationsBrowser::load()
{
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    LocationLoad db = LoadLocations(path_);
    if (gui) QGuiApplication::restoreOverrideCursor();
    if (!db.ok()) {
        prompts_.Error(db.error);
        return false;
    }
    // The warning joins the count of unsound records with the first of the load notes.
    if (db.unsoundCount > 0)
        prompts_.Warning(std::to_string(db.unsoundCount) +
                         " locations have a position or type that cannot be right; they are listed but not drawn "
                         "on the map.\n\n" + db.notes.front());
    model_->setRecords(std::move(db.records));
    // After a load the first visible row becomes current, so the commands have a record to act on.
    if (filter_->rowCount() > 0) currentView()->setCurrentIndex(filter_->index(0, 0));
    return true;
}

// Each show writes the designed layouts under the "_Original" keys. The window place is restored
// only for shows the program asks for, not those from the window system. The database is loaded
// only while the model is empty, so an empty database is read again on every show. The basic view
// is always the one shown, with its saved layout.
void LocationsBrowser::showEvent(QShowEvent* e)
{
    // The designed layouts are kept for "Restore Original Grid Layout".
    tsr2::WriteString(LayoutKey(basic_, true), basicDesign_.toBase64().toStdString());
    tsr2::WriteString(LayoutKey(detail_, true), detailDesign_.toBase64().toStdString());
    if (!e->spontaneous()) tsr2::app::RestoreWindowPlace(this, kPlace);
    QDialog::showEvent(e);
    if (model_->rowCount() == 0) load();
    stack_->setCurrentWidget(basic_);
    ApplyLayout(basic_);
}

// Only hides the program asks for save the place and the layout of the view then shown.
// Spontaneous hides from the window system save nothing.
void LocationsBrowser::hideEvent(QHideEvent* e)
{
    if (!e->spontaneous()) {
        tsr2::app::SaveWindowPlace(this, kPlace);
        StoreLayout(currentView());
    }
    QDialog::hideEvent(e);
}

// The header state, with column order, widths and visibility, is kept as Base64 text under the
// view's non-original key.
void LocationsBrowser::StoreLayout(QTableView* view)
{
    tsr2::WriteString(LayoutKey(view, false), view->horizontalHeader()->saveState().toBase64().toStdString());
}

// With no saved layout, the view keeps the layout it has.
void LocationsBrowser::ApplyLayout(QTableView* view)
{
    const std::string saved = tsr2::ReadString(LayoutKey(view, false), "");
    if (!saved.empty()) view->horizontalHeader()->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
}

// Switching views saves the outgoing view's layout, applies the incoming one's, and moves focus to
// the same file record so the selection follows. Asking for the view already shown does nothing.
void LocationsBrowser::showBasicView()
{
    if (currentView() == basic_) return;
    const int record = focusedRecord();
    StoreLayout(detail_);
    stack_->setCurrentWidget(basic_);
    ApplyLayout(basic_);
    focusRecord(record);
}

// Mirrors showBasicView with the two views swapped.
void LocationsBrowser::showDetailView()
{
    if (currentView() == detail_) return;
    const int record = focusedRecord();
    StoreLayout(basic_);
    stack_->setCurrentWidget(detail_);
    ApplyLayout(detail_);
    focusRecord(record);
}

bool LocationsBrowser::detailViewShown() const { return currentView() == detail_; }

QTableView* LocationsBrowser::currentView() const
{
    return static_cast<QTableView*>(stack_->currentWidget());
}

// For each view the design stored under its "_Original" key is applied, or the in-memory design
// when that key is empty. It is then stored as the view's current layout, so the next show keeps
// it.
void LocationsBrowser::restoreOriginalLayouts()
{
    for (QTableView* v : {basic_, detail_}) {
        const std::string design = tsr2::ReadString(LayoutKey(v, true), "");
        const QByteArray state = design.empty() ? (v == basic_ ? basicDesign_ : detailDesign_)
                                                : QByteArray::fromBase64(QByteArray::fromStdString(design));
        v->horizontalHeader()->restoreState(state);
        StoreLayout(v);
    }
}

// Maps the current proxy row back to the model row, which is the record's index in file order
// whatever the sort or filter.
int LocationsBrowser::focusedRecord() const
{
    const QModelIndex i = currentView()->currentIndex();
    return i.isValid() ? filter_->mapToSource(i).row() : -1;
}

// Records out of range, or hidden by the filter, are ignored and leave the current row unchanged.
void LocationsBrowser::focusRecord(int record)
{
    if (record < 0 || record >= model_->rowCount()) return;
    const QModelIndex i = filter_->mapFromSource(model_->index(record, 0));
    if (!i.isValid()) return;
    currentView()->setCurrentIndex(i);
    currentView()->scrollTo(i);
}

// The whole record list is written back to the file. databaseChanged is emitted whether or not the
// write succeeded.
bool LocationsBrowser::SaveAll()
{
    std::string error;
    const bool ok = SaveLocations(path_, model_->records(), error);
    if (!ok) prompts_.Error(error);
    emit databaseChanged();
    return ok;
}

// The editor works on a copy of the record. Only a save replaces it, writes the file and focuses
// the record again, since a sort may have moved its row. A cancel only emits databaseChanged.
void LocationsBrowser::editFocused()
{
    const int record = focusedRecord();
    if (record < 0) return;
    LocationEditorDialog editor(prompts_, this);
    editor.setLocation(model_->record(record));
    if (runEditor(editor)) {
        model_->setRecord(record, editor.location());
        SaveAll();
        focusRecord(record);
    } else {
        emit databaseChanged();
    }
}

// A saved new record is appended, so it goes last in file order. The file is written after the
// editor closes, saved or not.
void LocationsBrowser::addLocation()
{
    LocationEditorDialog editor(prompts_, this);
    editor.setLocation(NewLocation());
    if (runEditor(editor)) {
        model_->appendRecord(editor.location());
        focusRecord(model_->rowCount() - 1);
    }
    SaveAll();
}

// After removal, the same index holds the following record, or the new last one when the last was
// deleted. For example, deleting record 5 of six focuses min(5, 4) = 4. With no records left the
// index is -1 and focusRecord ignores it.
void LocationsBrowser::deleteFocused()
{
    const int record = focusedRecord();
    if (record < 0) return;
    if (prompts_.Question(tsr2::MessageKind::Information, kDeleteQuestion, tsr2::Buttons::YesNo) != tsr2::Answer::Yes)
        return;
    model_->removeRecord(record);
    SaveAll();
    focusRecord(std::min(record, model_->rowCount() - 1));
}

// Nothing is emitted when no row is focused. The notes go out as stored in the record.
void LocationsBrowser::insertFocusedAsWaypoint()
{
    const int record = focusedRecord();
    if (record < 0) return;
    const Location& l = model_->record(record);
    emit waypointRequested(l.Lat, l.Lon, l.Notes);
}

}  // namespace tsr2::locations
