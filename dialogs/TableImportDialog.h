// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Import Passage From Table": a grid into which the user pastes rows copied from a
// spreadsheet (decimal degrees or degrees and minutes, optionally after a date/time
// column), checked cell by cell and imported as a new passage.
#pragma once

#include "interchange/TableImport.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

class TableImportDialog : public QDialog {
    Q_OBJECT
public:
    TableImportDialog(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* parent = nullptr);

    // The layout options ("Degrees" / "Degrees/Minutes", "Date/Time").
    tsr2::TableLayout Layout() const;
    void SetLayout(const tsr2::TableLayout& layout);

    // Pastes tab-separated rows at the selected row (the first when none is).
    void Paste(const QString& text);
    void PasteFromClipboard();
    // Removes the selected rows while the grid keeps more than two rows.
    void DeleteSelectedRows();
    // Validates, imports as a new passage and closes; false (message shown) when a
    // cell is wrong or the table is empty.
    bool Import();
    void Cancel();

    tsr2::TableRows Rows() const;
    QTableWidget* Grid() const { return grid_; }
    QPushButton* ImportButton() const { return import_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    void ApplyLayout();
    void UpdateImportButton();
    void Clear();

    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
    QTableWidget* grid_ = nullptr;
    QRadioButton* degrees_ = nullptr;
    QRadioButton* degMin_ = nullptr;
    QCheckBox* dateTime_ = nullptr;
    QPushButton* import_ = nullptr;
    tsr2::TableLayout shown_;
};

}  // namespace tsr2::app
