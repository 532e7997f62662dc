// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WindowLook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

namespace tsr2::app {

namespace {

// The property that keeps a tinted picture's desktop version.
constexpr const char* kDesktopIcon = "tsr2DesktopIcon";

// Keeps the desktop's application palette, tool-tip palette and style sheet, taken once before the
// first change of look; `saved` stops a later switch from overwriting them with the night values
// then in force.
struct DesktopLookStore {
    bool saved = false;
    QPalette palette, toolTips;
    QString styleSheet;
};

DesktopLookStore& Desktop()
{
    static DesktopLookStore store;
    return store;
}

// Starts as Desktop, so a request for the desktop look before any night switch returns early in
// ApplyWindowLook and saves nothing.
WindowLook& Current()
{
    static WindowLook look = WindowLook::Desktop;
    return look;
}

// The desktop picture is kept in a dynamic property on the action or button, and that property
// also marks the holder as tinted. Night skips a holder already tinted, so a second pass never
// dims the red again, and skips one without a picture; going back restores and clears only holders
// that carry the property.
template <class T>
void Tint(T* holder, bool night)
{
    const QVariant desktop = holder->property(kDesktopIcon);
    if (night) {
        if (desktop.isValid() || holder->icon().isNull()) return;
        holder->setProperty(kDesktopIcon, QVariant::fromValue(holder->icon()));
        holder->setIcon(NightIcon(holder->icon()));
    } else if (desktop.isValid()) {
        holder->setIcon(desktop.value<QIcon>());
        holder->setProperty(kDesktopIcon, QVariant());
    }
}

// Every picture of a window: its commands' and its buttons' own.
void TintWindow(QWidget* window, bool night)
{
    for (QAction* a : window->findChildren<QAction*>()) Tint(a, night);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // A tool button showing a command's picture follows the command.
        if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->defaultAction()) continue;
        Tint(b, night);
    }
}

// Windows opened while the night look is on get their pictures tinted when first shown.
class NewWindowTinter : public QObject {
public:
    using QObject::QObject;
    // Returns false so the Show event still reaches the window. A window shown again goes through
    // TintWindow again, which changes nothing because tinted holders are skipped.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && Current() == WindowLook::Night && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) TintWindow(w, true);
        }
        return false;
    }
};

// Made once, parented to the application object, and installed on the whole application so it sees
// every widget's Show event.
NewWindowTinter* Tinter()
{
    static NewWindowTinter* tinter = [] {
        auto* t = new NewWindowTinter(qApp);
        qApp->installEventFilter(t);
        return t;
    }();
    return tinter;
}

}  // namespace

// Active and Inactive get the same colours. The Disabled group uses dimText for its texts, the
// window ground as its base and a darker highlight.
QPalette NightPalette()
{
    // Dark red grounds and dim red text: nothing white, nothing blue or green.
    const QColor ground(28, 8, 6), base(16, 4, 3), alternate(36, 10, 7), button(42, 12, 8);
    const QColor text(192, 69, 46), dimText(94, 28, 18), bright(255, 96, 64);
    QPalette p;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, ground);
        p.setColor(g, QPalette::WindowText, off ? dimText : text);
        p.setColor(g, QPalette::Base, off ? ground : base);
        p.setColor(g, QPalette::AlternateBase, alternate);
        p.setColor(g, QPalette::ToolTipBase, button);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, dimText);
        p.setColor(g, QPalette::Text, off ? dimText : text);
        p.setColor(g, QPalette::Button, button);
        p.setColor(g, QPalette::ButtonText, off ? dimText : text);
        p.setColor(g, QPalette::BrightText, bright);
        p.setColor(g, QPalette::Light, QColor(74, 22, 14));
        p.setColor(g, QPalette::Midlight, QColor(54, 16, 10));
        p.setColor(g, QPalette::Mid, QColor(26, 7, 5));
        p.setColor(g, QPalette::Dark, QColor(14, 3, 2));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, off ? QColor(58, 14, 8) : QColor(106, 26, 14));
        p.setColor(g, QPalette::HighlightedText, off ? dimText : QColor(224, 112, 80));
        p.setColor(g, QPalette::Link, QColor(208, 96, 64));
        p.setColor(g, QPalette::LinkVisited, QColor(160, 64, 48));
    }
    return p;
}

QString NightStyleSheet()
{
    // What the palette does not reach on every style: tool tips, the frames of tool
    // bars and menus, and the separators between docked parts.
    return QStringLiteral(
        "QToolTip { color: rgb(192, 69, 46); background-color: rgb(42, 12, 8); border: 1px solid rgb(74, 22, 14); }"
        "QMenu { border: 1px solid rgb(74, 22, 14); }"
        "QToolBar { border: none; }"
        "QMainWindow::separator { background: rgb(26, 7, 5); }");
}

// Each pixel's grey level l becomes red l*3/4, green l*22/100, blue l*12/100, with alpha kept;
// white (l = 255) becomes (191, 56, 30). An icon that lists no sizes is drawn at 16, 24 and 32
// pixels.
QIcon NightIcon(const QIcon& icon)
{
    if (icon.isNull()) return icon;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
    QIcon out;
    for (const QSize& size : sizes) {
        // Converting to ARGB32 makes each scan line a row of 32-bit QRgb values, which the cast
        // below relies on.
        QImage img = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = line[x];
                const int l = qGray(c);
                line[x] = qRgba(l * 3 / 4, l * 22 / 100, l * 12 / 100, qAlpha(c));
            }
        }
        out.addPixmap(QPixmap::fromImage(img));
    }
    return out;
}

WindowLook CurrentWindowLook()
{
    return Current();
}

// Does nothing without an application or when the look is already in force. The desktop state is
// saved before the first change, so switching back can restore it.
void ApplyWindowLook(WindowLook look)
{
    if (!qApp || look == Current()) return;
    DesktopLookStore& desktop = Desktop();
    if (!desktop.saved) {
        desktop.palette = QApplication::palette();
        desktop.toolTips = QToolTip::palette();
        desktop.styleSheet = qApp->styleSheet();
        desktop.saved = true;
    }
    // The filter is installed before the look changes, so windows shown after this call are
    // caught.
    Tinter();
    Current() = look;
    const bool night = look == WindowLook::Night;
    if (night) {
        QApplication::setPalette(NightPalette());
        QToolTip::setPalette(NightPalette());
        // The night rules are added after the desktop's own style sheet, so the desktop rules stay
        // in it.
        qApp->setStyleSheet(desktop.styleSheet + NightStyleSheet());
    } else {
        QApplication::setPalette(desktop.palette);
        QToolTip::setPalette(desktop.toolTips);
        qApp->setStyleSheet(desktop.styleSheet);
    }
    // Windows already open are tinted or restored here; windows shown later are tinted by the
    // event filter.
    for (QWidget* w : QApplication::topLevelWidgets()) TintWindow(w, night);
}

}  // namespace tsr2::app
