/*
 * Keeps a widget's place on screen in integer settings whose names give the order top, left, width
 * and height. RestorePlace applies the values found in that order and then pulls the rectangle
 * back onto the primary screen's available area. SavePlace writes the same values back in a single
 * settings write.
 */
#include "locations/WindowPlacement.h"

#include "app/core/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <optional>
#include <vector>

namespace tsr2::locations {

// Starts from the current geometry and stops at the first missing setting, so later values are
// only used when all earlier ones exist. Width and height are at least 100. For example, with a
// desktop 1920 wide, left 1800 and width 400 give right() 2199, so the window is moved to left
// 1520.
void RestorePlace(QWidget* w, const QStringList& names)
{
    QRect r = w->geometry();
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<int> v = tsr2::ReadSettingInteger(names[i].toStdString());
        if (!v) break;
        switch (i) {
        case 0: r.moveTop(*v); break;
        case 1: r.moveLeft(*v); break;
        case 2: r.setWidth(std::max(*v, 100)); break;
        case 3: r.setHeight(std::max(*v, 100)); break;
        }
    }
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect desk = s->availableGeometry();
        if (r.right() > desk.width()) r.moveLeft(desk.width() - r.width());
        if (r.bottom() > desk.height()) r.moveTop(desk.height() - r.height());
        if (r.left() < 0) r.moveLeft(0);
        if (r.top() < 0) r.moveTop(0);
    }
    w->move(r.topLeft());
    // The size is applied only when width is named. With two names the window is only moved.
    if (names.size() > 2) w->resize(r.size());
}

// At most four values are written, each paired with the name at its position. Extra names are
// ignored.
void SavePlace(const QWidget* w, const QStringList& names)
{
    const QRect r = w->geometry();
    const int values[4] = {r.top(), r.left(), r.width(), r.height()};
    // One write of the settings file for the whole placement.
    std::vector<tsr2::SettingValue> place;
    for (int i = 0; i < names.size() && i < 4; ++i) place.push_back({names[i].toStdString(), values[i]});
    tsr2::WriteSettings(place);
}

}  // namespace tsr2::locations
