// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/TableImportDialog.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Settings.h"
#include "passage/Passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace tsr2::app {

namespace {
const WindowPlaceNames kPlace{"ImportPassageFromTableTop", "ImportPassageFromTableLeft", "", ""};
}  // namespace

TableImportDialog::TableImportDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), ws_(ws), prompts_(prompts)
{
    setObjectName(QStringLiteral("ImportPassageFromTable"));
    setWindowTitle(QString::fromLatin1(tsr2::TableImportCaption));
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromLatin1(tsr2::TableImportInstruction), this);
    text->setWordWrap(true);
    v->addWidget(text);
    auto* opts = new QHBoxLayout;
    degrees_ = new QRadioButton(tr("Degrees"), this);
    degMin_ = new QRadioButton(tr("Degrees/Minutes"), this);
    dateTime_ = new QCheckBox(tr("Date/Time"), this);
    opts->addWidget(degrees_);
    opts->addWidget(degMin_);
    opts->addWidget(dateTime_);
    opts->addStretch(1);
    v->addLayout(opts);
    grid_ = new QTableWidget(tsr2::TableImportInitialRows, 2, this);
    grid_->setObjectName(QStringLiteral("PasteGrid"));
    grid_->installEventFilter(this);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(tr("Paste"), this, &TableImportDialog::PasteFromClipboard);
        menu.exec(grid_->viewport()->mapToGlobal(p));
    });
    connect(grid_, &QTableWidget::itemChanged, this, [this]() { UpdateImportButton(); });
    v->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    import_ = new QPushButton(tr("Import"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(import_);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(import_, &QPushButton::clicked, this, [this]() { Import(); });
    connect(cancel, &QPushButton::clicked, this, &TableImportDialog::Cancel);
    resize(520, 480);

    // Position, then the options: the first missing value ends the reading.
    const bool placed = RestoreWindowPlace(this, kPlace);
    SetLayout(placed ? tsr2::ReadTableLayoutSettings() : tsr2::TableLayout{});
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{degrees_, degMin_, dateTime_})
        connect(b, &QAbstractButton::toggled, this, [this]() { ApplyLayout(); });
    UpdateImportButton();
}

tsr2::TableLayout TableImportDialog::Layout() const
{
    tsr2::TableLayout l;
    l.degrees = degrees_->isChecked();
    l.dateTime = dateTime_->isChecked();
    return l;
}

void TableImportDialog::SetLayout(const tsr2::TableLayout& layout)
{
    const QSignalBlocker a(degrees_), b(degMin_), c(dateTime_);
    (layout.degrees ? degrees_ : degMin_)->setChecked(true);
    dateTime_->setChecked(layout.dateTime);
    ApplyLayout();
}

void TableImportDialog::ApplyLayout()
{
    const tsr2::TableLayout l = Layout();
    const auto headers = tsr2::TableColumnHeaders(l);
    const auto widths = tsr2::TableColumnWidths(l);
    // Texts already in the columns that remain stay; the date column comes and goes in front.
    if (l.dateTime != shown_.dateTime && grid_->columnCount() > 0) {
        if (l.dateTime)
            grid_->insertColumn(0);
        else
            grid_->removeColumn(0);
    }
    grid_->setColumnCount(static_cast<int>(headers.size()));
    QStringList h;
    for (const auto& s : headers) h << QString::fromStdString(s);
    grid_->setHorizontalHeaderLabels(h);
    const int total = std::max(200, grid_->viewport()->width());
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, static_cast<int>(total * widths[static_cast<std::size_t>(c)]));
    grid_->horizontalHeader()->setStretchLastSection(true);
    shown_ = l;
    UpdateImportButton();
}

void TableImportDialog::UpdateImportButton()
{
    const QTableWidgetItem* first = grid_->item(0, 0);
    import_->setEnabled(first && !first->text().trimmed().isEmpty());
}

void TableImportDialog::Paste(const QString& text)
{
    const tsr2::TableRows rows = tsr2::SplitPastedText(text.toStdString());
    if (rows.empty()) return;
    int at = grid_->currentRow();
    if (at < 0) at = 0;
    const QSignalBlocker block(grid_);
    const int needed = at + static_cast<int>(rows.size());
    if (grid_->rowCount() < needed) grid_->setRowCount(needed);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) < grid_->columnCount(); ++c)
            grid_->setItem(at + static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(QString::fromStdString(rows[r][c]).trimmed()));
    }
    UpdateImportButton();
}

void TableImportDialog::PasteFromClipboard()
{
    if (const QClipboard* cb = QGuiApplication::clipboard()) Paste(cb->text());
}

void TableImportDialog::DeleteSelectedRows()
{
    std::set<int> rows;
    for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.insert(i.row());
    if (rows.empty() && grid_->currentRow() >= 0) rows.insert(grid_->currentRow());
    for (auto it = rows.rbegin(); it != rows.rend() && grid_->rowCount() > 2; ++it) grid_->removeRow(*it);
    UpdateImportButton();
}

tsr2::TableRows TableImportDialog::Rows() const
{
    tsr2::TableRows rows;
    int last = -1;
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (const auto* it = grid_->item(r, c); it && !it->text().trimmed().isEmpty()) last = r;
    for (int r = 0; r <= last; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            const auto* it = grid_->item(r, c);
            row.push_back(it ? it->text().toStdString() : std::string());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TableImportDialog::Import()
{
    const tsr2::TableLayout l = Layout();
    const tsr2::TableRows rows = Rows();
    if (const auto e = tsr2::ValidateTable(rows, l)) {
        // The fixed message, and where the fault is: a long table needs the cell named.
        prompts_.Error(std::string(tsr2::TableImportErrorMessage) + "\n\n" + tsr2::TableCellErrorText(*e, l));
        import_->setEnabled(false);
        grid_->setCurrentCell(e->row, e->column);
        return false;
    }
    if (std::string error = tsr2::ImportTable(ws_, rows, l); !error.empty()) {
        prompts_.Error(error);
        return false;
    }
    Clear();
    accept();
    return true;
}

void TableImportDialog::Cancel()
{
    Clear();
    reject();
}

void TableImportDialog::Clear()
{
    const QSignalBlocker block(grid_);
    grid_->clearContents();
    grid_->setRowCount(tsr2::TableImportInitialRows);
    UpdateImportButton();
}

bool TableImportDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Paste)) {
            PasteFromClipboard();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            DeleteSelectedRows();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TableImportDialog::done(int r)
{
    SaveWindowPlace(this, kPlace);
    tsr2::WriteTableLayoutSettings(Layout());
    QDialog::done(r);
}

}  // namespace tsr2::app
