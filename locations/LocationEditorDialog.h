// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Location Edit": edits one location record on three pages (basic data, notes,
// port data). Opened by the locations browser and by the map's "&Edit Location".
#pragma once

#include "locations/store/Location.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tsr2::app {
class UiPrompts;
}

namespace tsr2::locations {

class LocationEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit LocationEditorDialog(tsr2::app::UiPrompts& prompts, QWidget* parent = nullptr);

    // Fills the fields from `loc` (kept for the bytes the editor does not show).
    void setLocation(const Location& loc);
    // The record as saved; valid after save() returned true.
    const Location& location() const { return result_; }
    bool saved() const { return saved_; }

    // "&Save": checks every field, builds the record and closes. False (and the dialog
    // stays open) when a field is not valid.
    bool save();

    // The check made when the user leaves a field; false after its message was shown.
    bool checkField(QLineEdit* field);
    // A key typed into a hemisphere field: the text it leaves there.
    static QString HemisphereForKey(const QString& typed, bool latitude);

    // Port Data page: the value shown for a port attribute, and setting it as the user would.
    QString portValue(int attribute) const;
    void setPortValue(int attribute, const QString& text);
    QString publication() const;
    void setPublication(const QString& text);

    bool portPageShown() const;

    QLineEdit* nameField() const { return name_; }
    QLineEdit* countryField() const { return country_; }
    QLineEdit* latDegreesField() const { return latDeg_; }
    QLineEdit* latMinutesField() const { return latMin_; }
    QLineEdit* latHemisphereField() const { return latHemi_; }
    QLineEdit* lonDegreesField() const { return lonDeg_; }
    QLineEdit* lonMinutesField() const { return lonMin_; }
    QLineEdit* lonHemisphereField() const { return lonHemi_; }
    QComboBox* typeList() const { return type_; }
    QCheckBox* visibleBox() const { return visible_; }
    QPlainTextEdit* notesField() const { return notes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void BuildPortPage();
    void ShowPortPage(bool on);
    void OnPortItemClicked(QTreeWidgetItem* item, int column);
    QTreeWidgetItem* PortItem(int attribute) const;
    bool Refuse(QLineEdit* field, const std::string& message);

    tsr2::app::UiPrompts& prompts_;
    Location original_, result_;
    bool saved_ = false;
    QTabWidget* pages_ = nullptr;
    QWidget* portPage_ = nullptr;
    QLineEdit *name_ = nullptr, *country_ = nullptr;
    QLineEdit *latDeg_ = nullptr, *latMin_ = nullptr, *latHemi_ = nullptr;
    QLineEdit *lonDeg_ = nullptr, *lonMin_ = nullptr, *lonHemi_ = nullptr;
    QComboBox* type_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QTreeWidget* port_ = nullptr;
    bool checking_ = false;
};

}  // namespace tsr2::locations
