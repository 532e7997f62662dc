// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/LocationEditorDialog.h"

#include "ui/HelpController.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tsr2::locations {

namespace {

// Ids stored under kAttributeRole for the Publication and Chart rows of the Port Data tree. They
// are negative so they never clash with attribute indexes 0..kPortAttributeCount-1, and they
// differ from the -1 that marks group headings.
constexpr int kPublicationItem = -2, kChartItem = -3;
// Keys under which showEvent restores the dialog's place and done saves it.
const tsr2::app::WindowPlaceNames kPlace{"EditLocationsTop", "EditLocationsLeft", "", ""};
// Item data role that holds each Port Data row's id: an attribute index, a negative item id, or -1
// for a heading.
constexpr int kAttributeRole = Qt::UserRole + 1;

// Record text is kept as Latin-1 bytes, and the whole std::string size is converted.
QString L1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
// Converts back to Latin-1 and cuts the bytes to `room` so the text fits its record field, e.g.
// room 3 turns "ABCDE" into "ABC".
std::string ToL1(const QString& s, std::size_t room)
{
    QByteArray b = s.toLatin1();
    if (std::size_t(b.size()) > room) b.truncate(qsizetype(room));
    return b.toStdString();
}

// A number typed with either decimal mark.
std::optional<double> Number(const QString& text)
{
    // Trims the text and turns a comma into a point, so "12,5" reads as 12.5.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Minutes are always shown with two decimals: 30 gives "30.00".
QString Minutes(double m) { return QString::asprintf("%.2f", m); }

}  // namespace

// Order matters: BuildPortPage must run before setLocation(NewLocation()), because setLocation
// writes into port rows that PortItem must already find.
LocationEditorDialog::LocationEditorDialog(tsr2::app::UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("EditLocations"));
    setWindowTitle(QStringLiteral("Location Edit"));
    setModal(true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    pages_ = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* form = new QFormLayout(basic);
    name_ = new QLineEdit;
    name_->setMaxLength(int(kLocationNameRoom));
    country_ = new QLineEdit;
    country_->setMaxLength(int(kLocationCountryRoom));
    // Names are shown in capitals, but kept as the user typed them.
    for (QLineEdit* f : {name_, country_}) {
        QFont capitals = f->font();
        capitals.setCapitalization(QFont::AllUppercase);
        f->setFont(capitals);
    }
    form->addRow(QStringLiteral("Location Label:"), name_);
    form->addRow(QStringLiteral("Country:"), country_);
    // Builds one row of degrees, minutes and hemisphere fields named from `prefix` (e.g.
    // "LatDegrees"), and installs the dialog as their event filter so eventFilter sees their key
    // presses and focus losses.
    auto position = [&](QLineEdit*& deg, QLineEdit*& min, QLineEdit*& hemi, const QString& caption, const char* prefix) {
        auto* row = new QHBoxLayout;
        deg = new QLineEdit;
        min = new QLineEdit;
        hemi = new QLineEdit;
        deg->setObjectName(QLatin1String(prefix) + QStringLiteral("Degrees"));
        min->setObjectName(QLatin1String(prefix) + QStringLiteral("Minutes"));
        hemi->setObjectName(QLatin1String(prefix) + QStringLiteral("Hemisphere"));
        deg->setMaximumWidth(60);
        min->setMaximumWidth(70);
        hemi->setMaximumWidth(30);
        // One character only; eventFilter replaces each printable key with the letter
        // HemisphereForKey gives.
        hemi->setMaxLength(1);
        row->addWidget(deg);
        row->addWidget(new QLabel(QStringLiteral("°")));
        row->addWidget(min);
        row->addWidget(new QLabel(QStringLiteral("'")));
        row->addWidget(hemi);
        row->addStretch();
        form->addRow(caption, row);
        for (QLineEdit* f : {deg, min, hemi}) f->installEventFilter(this);
    };
    position(latDeg_, latMin_, latHemi_, QStringLiteral("Latitude:"), "Lat");
    position(lonDeg_, lonMin_, lonHemi_, QStringLiteral("Longitude:"), "Lon");
    type_ = new QComboBox;
    // The combo index is the type code itself, which save writes back as WPType.
    for (int t = 0; t < kLocationTypeCount; ++t) type_->addItem(QString::fromLatin1(LocationTypeText(t)));
    form->addRow(QStringLiteral("Location Type:"), type_);
    visible_ = new QCheckBox(QStringLiteral("Visible on Overlay"));
    form->addRow(QString(), visible_);
    pages_->addTab(basic, QStringLiteral("Basic Data"));

    notes_ = new QPlainTextEdit;
    pages_->addTab(notes_, QStringLiteral("Notes"));

    BuildPortPage();
    // Changing the type adds or removes the Port Data tab at once.
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int t) { ShowPortPage(IsPortType(t)); });

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    // Save goes through save() so every check runs; when one fails the dialog stays open.
    connect(ok, &QPushButton::clicked, this, [this]() { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pages_);
    lay->addWidget(buttons);
    setLocation(NewLocation());
    resize(420, 460);
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::Locations);
}

void LocationEditorDialog::BuildPortPage()
{
    portPage_ = new QWidget;
    auto* lay = new QVBoxLayout(portPage_);
    port_ = new QTreeWidget;
    port_->setColumnCount(2);
    port_->setHeaderHidden(true);
    port_->setRootIsDecorated(false);
    port_->setIndentation(14);
    port_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows sit at top level when parent is null. Only Publication, Chart and TideHeight rows are
    // typed in place; every other row is chosen from a menu in OnPortItemClicked.
    auto add = [this](QTreeWidgetItem* parent, const QString& label, int id) {
        auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(port_);
        it->setText(0, label);
        it->setData(0, kAttributeRole, id);
        if (id == kPublicationItem || id == kChartItem || PortAttributeDetails(id).set == PortValueSet::TideHeight)
            it->setFlags(it->flags() | Qt::ItemIsEditable);
        return it;
    };
    add(nullptr, QStringLiteral("Publication"), kPublicationItem);
    add(nullptr, QStringLiteral("Chart"), kChartItem);
    QTreeWidgetItem* heading = nullptr;
    QString group;
    // A heading is made each time the group text changes, so attributes share a heading only when
    // they are adjacent. An empty group puts its rows at top level. Example: groups "A", "A", "",
    // "B" give heading A with two rows, one top-level row, then heading B.
    for (int a = 0; a < kPortAttributeCount; ++a) {
        const PortAttributeInfo& info = PortAttributeDetails(a);
        const QString g = QString::fromLatin1(info.group);
        if (g != group) {
            group = g;
            heading = nullptr;
            if (!g.isEmpty()) {
                heading = new QTreeWidgetItem(port_);
                heading->setText(0, g);
                // -1 marks a heading so OnPortItemClicked ignores clicks on it.
                heading->setData(0, kAttributeRole, -1);
                QFont f = heading->font(0);
                f.setBold(true);
                heading->setFont(0, f);
                heading->setFirstColumnSpanned(true);
                heading->setExpanded(true);
            }
        }
        add(heading, QString::fromLatin1(info.label), a);
    }
    port_->expandAll();
    port_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(port_, &QTreeWidget::itemClicked, this, &LocationEditorDialog::OnPortItemClicked);
    lay->addWidget(port_);
    pages_->addTab(portPage_, QStringLiteral("Port Data"));
}

// Linear search over the whole tree, leaves only. Returns null for an unknown id; setLocation,
// publication and save dereference the result unchecked, so every attribute id and both negative
// ids must exist.
QTreeWidgetItem* LocationEditorDialog::PortItem(int id) const
{
    for (QTreeWidgetItemIterator it(port_); *it; ++it)
        if ((*it)->data(0, kAttributeRole).toInt() == id && (*it)->childCount() == 0) return *it;
    return nullptr;
}

void LocationEditorDialog::OnPortItemClicked(QTreeWidgetItem* item, int)
{
    const int id = item->data(0, kAttributeRole).toInt();
    if (id == -1) return;
    // Typed rows open the inline editor on column 1, the value column.
    if (item->flags() & Qt::ItemIsEditable) {
        port_->editItem(item, 1);
        return;
    }
    // Other rows pop up the allowed texts below the row at the value column. A chosen text
    // replaces the value; closing the menu without a choice leaves it unchanged.
    QMenu menu(this);
    for (const char* text : PortValueTexts(PortAttributeDetails(id).set)) menu.addAction(QString::fromLatin1(text));
    const QRect r = port_->visualItemRect(item);
    if (QAction* chosen = menu.exec(port_->viewport()->mapToGlobal(QPoint(port_->columnWidth(0), r.bottom()))))
        item->setText(1, chosen->text());
}

// Safe to call repeatedly, since it adds or removes only when needed. removeTab does not delete
// portPage_, so port values survive switching the type away and back.
void LocationEditorDialog::ShowPortPage(bool on)
{
    const int at = pages_->indexOf(portPage_);
    if (on && at < 0) pages_->addTab(portPage_, QStringLiteral("Port Data"));
    if (!on && at >= 0) pages_->removeTab(at);
}

bool LocationEditorDialog::portPageShown() const
{
    return pages_->indexOf(portPage_) >= 0;
}

void LocationEditorDialog::setLocation(const Location& loc)
{
    // save() starts from original_, so bytes the editor does not show are kept.
    original_ = loc;
    saved_ = false;
    name_->setText(L1(loc.Name));
    country_->setText(L1(loc.Country));
    // An out-of-range type code is shown as TypeOther, and saving then writes TypeOther's index.
    type_->setCurrentIndex(loc.WPType < kLocationTypeCount ? int(loc.WPType) : int(TypeOther));
    ShowPortPage(IsPortType(type_->currentIndex()));
    // Example: v = -12.5 gives degrees "12", minutes 0.5*60 = "30.00" and hemisphere "S". Zero
    // takes the positive hemisphere.
    auto fill = [](double v, QLineEdit* deg, QLineEdit* min, QLineEdit* hemi, const char* pos, const char* neg) {
        const double a = std::fabs(v);
        deg->setText(QString::number(int(a)));
        min->setText(Minutes((a - std::floor(a)) * 60));
        hemi->setText(QLatin1String(v >= 0 ? pos : neg));
    };
    fill(loc.Lat, latDeg_, latMin_, latHemi_, "N", "S");
    fill(loc.Lon, lonDeg_, lonMin_, lonHemi_, "E", "W");
    notes_->setPlainText(L1(loc.Notes));
    // Only exactly 1 ticks the box; save writes back 1 or 0.
    visible_->setChecked(loc.Display_Flag == 1);
    PortItem(kPublicationItem)->setText(1, L1(loc.Publication));
    PortItem(kChartItem)->setText(1, L1(loc.Chart));
    for (int a = 0; a < kPortAttributeCount; ++a)
        PortItem(a)->setText(1, QString::fromStdString(PortValueText(PortAttributeDetails(a).set, loc.port(a))));
    name_->setFocus();
}

QString LocationEditorDialog::portValue(int attribute) const
{
    QTreeWidgetItem* it = PortItem(attribute);
    return it ? it->text(1) : QString();
}

void LocationEditorDialog::setPortValue(int attribute, const QString& text)
{
    if (QTreeWidgetItem* it = PortItem(attribute)) it->setText(1, text);
}

QString LocationEditorDialog::publication() const { return PortItem(kPublicationItem)->text(1); }
void LocationEditorDialog::setPublication(const QString& text) { PortItem(kPublicationItem)->setText(1, text); }

// Letters are case-insensitive, and '+' or '-' pick the positive or negative side. Any other key
// leaves a space, which checkField then refuses. Example: 's' for latitude gives "S", while 'e'
// for latitude gives " ".
QString LocationEditorDialog::HemisphereForKey(const QString& typed, bool latitude)
{
    const QString k = typed.toUpper();
    if (latitude) {
        if (k == QLatin1String("N") || k == QLatin1String("+")) return QStringLiteral("N");
        if (k == QLatin1String("S") || k == QLatin1String("-")) return QStringLiteral("S");
    } else {
        if (k == QLatin1String("E") || k == QLatin1String("+")) return QStringLiteral("E");
        if (k == QLatin1String("W") || k == QLatin1String("-")) return QStringLiteral("W");
    }
    return QStringLiteral(" ");
}

// Always returns false so callers can return it directly. It selects the text, ready for retyping.
bool LocationEditorDialog::Refuse(QLineEdit* field, const std::string& message)
{
    prompts_.Information(message);
    field->setFocus();
    field->selectAll();
    return false;
}

bool LocationEditorDialog::checkField(QLineEdit* f)
{
    const bool lat = f == latDeg_ || f == latMin_ || f == latHemi_;
    if (f == latDeg_ || f == lonDeg_) {
        const auto v = Number(f->text());
        // Latitude bounds are exclusive (90 is refused); longitude bounds are inclusive (180 is
        // accepted).
        const bool inRange = v && (lat ? (*v > -90 && *v < 90) : (*v >= -180 && *v <= 180));
        if (!inRange)
            return Refuse(f, lat ? "Latitude Degrees must be a number > -90 and < +90."
                                 : "Longitude Degrees must be a number >= -180 and <= +180.");
        // The degrees field keeps the whole part, the fraction moves into minutes and the sign
        // into the hemisphere. Example: "-12.5" as latitude becomes "12", "30.00" and "S".
        const double a = std::fabs(*v);
        f->setText(QString::number(int(a)));
        if (a != std::floor(a)) (lat ? latMin_ : lonMin_)->setText(Minutes((a - std::floor(a)) * 60));
        QLineEdit* hemi = lat ? latHemi_ : lonHemi_;
        const QString south = QLatin1String(lat ? "S" : "W");
        if (*v < 0) hemi->setText(south);
        else if (*v > 0 && hemi->text() != south) hemi->setText(QLatin1String(lat ? "N" : "E"));
        return true;
    }
    if (f == latMin_ || f == lonMin_) {
        const auto v = Number(f->text());
        // Minutes must lie in [0, 60) and are rewritten with two decimals, e.g. "5,5" becomes
        // "5.50".
        if (!v || *v < 0 || *v >= 60)
            return Refuse(f, lat ? "Latitude Minutes must be a number >= 0 and < 60."
                                 : "Longitude Minutes must be a number >= 0 and < 60.");
        f->setText(Minutes(*v));
        return true;
    }
    // Only exactly "N" or "S" passes, so the space HemisphereForKey leaves is refused.
    if (f == latHemi_ && f->text() != QLatin1String("N") && f->text() != QLatin1String("S"))
        return Refuse(f, "This must enter N, n, S, s, +, or - in this box.");
    if (f == lonHemi_ && f->text() != QLatin1String("E") && f->text() != QLatin1String("W"))
        return Refuse(f, "This must enter E, e, W, w, +, or - in this box.");
    return true;
}

bool LocationEditorDialog::eventFilter(QObject* watched, QEvent* e)
{
    auto* f = qobject_cast<QLineEdit*>(watched);
    // Printable keys are swallowed and the field text replaced, so the field holds only the mapped
    // letter. Non-printing keys such as Backspace or Tab pass through.
    if (f && (f == latHemi_ || f == lonHemi_) && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
            f->setText(HemisphereForKey(ke->text(), f == latHemi_));
            return true;
        }
    }
    // Leaving a field checks it, unless the dialog itself is going away.
    if (f && e->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        // Only tab, backtab and mouse moves trigger a check. The check runs from a zero timer so
        // the focus move completes first. checking_ blocks further checks while one is pending or
        // while its message box moves focus.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            checking_ = true;
            QTimer::singleShot(0, this, [this, f]() {
                checkField(f);
                checking_ = false;
            });
        }
    }
    return QDialog::eventFilter(watched, e);
}

bool LocationEditorDialog::save()
{
    // Checks the six position fields in order and stops at the first refused one, which receives
    // focus.
    for (QLineEdit* f : {latDeg_, latMin_, latHemi_, lonDeg_, lonMin_, lonHemi_})
        if (!checkField(f)) return false;
    Location r = original_;
    // The tide is a typed whole number that must fit its byte.
    const QString tideText = portValue(Tide).trimmed();
    std::uint8_t tide = kTideUnknown;
    if (tideText != QLatin1String("Unknown")) {
        bool ok = false;
        const int t = tideText.toInt(&ok);
        if (!ok) {
            prompts_.Error(QStringLiteral("'%1' is not a valid integer value").arg(tideText).toStdString());
            return false;
        }
        if (t < 0 || t > 98) {
            prompts_.Error("The tide must be a whole number from 0 to 98, or Unknown.");
            return false;
        }
        tide = static_cast<std::uint8_t>(t);
    }
    r.Name = ToL1(name_->text(), kLocationNameRoom);
    r.Country = ToL1(country_->text(), kLocationCountryRoom);
    r.WPType = static_cast<std::uint8_t>(type_->currentIndex());
    // These fields have just passed checkField, so value_or(0) only guards. Example: "12",
    // "30.00", "S" give -12.5.
    double lat = Number(latDeg_->text()).value_or(0) + Number(latMin_->text()).value_or(0) / 60;
    if (latHemi_->text() == QLatin1String("S")) lat = -lat;
    double lon = Number(lonDeg_->text()).value_or(0) + Number(lonMin_->text()).value_or(0) / 60;
    if (lonHemi_->text() == QLatin1String("W")) lon = -lon;
    // Stored as float, so some precision of the double is lost.
    r.Lat = static_cast<float>(lat);
    r.Lon = static_cast<float>(lon);
    r.Notes = ToL1(notes_->toPlainText(), kLocationNotesRoom);
    r.Display_Flag = visible_->isChecked() ? 1 : 0;
    // Dot_Flag is always cleared on save.
    r.Dot_Flag = 0;
    r.Publication = ToL1(publication(), kLocationPublicationRoom);
    r.Chart = ToL1(PortItem(kChartItem)->text(1), kLocationChartRoom);
    // Every TideHeight attribute gets the same tide byte. Other attributes take the index of the
    // text that matches; a shown value matching none keeps the original byte, and with repeated
    // texts the last match wins.
    for (int a = 0; a < kPortAttributeCount; ++a) {
        const PortAttributeInfo& info = PortAttributeDetails(a);
        if (info.set == PortValueSet::TideHeight) {
            r.Port[std::size_t(a)] = tide;
            continue;
        }
        const auto& texts = PortValueTexts(info.set);
        const QString shown = portValue(a);
        for (std::size_t c = 0; c < texts.size(); ++c)
            if (shown == QLatin1String(texts[c])) r.Port[std::size_t(a)] = static_cast<std::uint8_t>(c);
    }
    // result_ and saved_ are set before accept(), so location() is valid once the modal run
    // returns.
    result_ = r;
    saved_ = true;
    accept();
    return true;
}

void LocationEditorDialog::showEvent(QShowEvent* e)
{
    // Restores the place only when the program shows the dialog, not when the window system
    // re-shows it.
    if (!e->spontaneous()) tsr2::app::RestoreWindowPlace(this, kPlace);
    QDialog::showEvent(e);
    name_->setFocus();
}

void LocationEditorDialog::done(int r)
{
    // checking_ stays set while QDialog::done runs, so focus losses caused by closing start no
    // field checks.
    if (isVisible()) tsr2::app::SaveWindowPlace(this, kPlace);
    checking_ = true;  // no field checks while closing
    QDialog::done(r);
    checking_ = false;
}

}  // namespace tsr2::locations
