// Remembered window places: values read in order until the first missing one, the
// window then kept on the desktop (right and bottom edges inside it, then left and
// top at least 0).
#pragma once

#include <QStringList>

class QWidget;

namespace tsr2::locations {

// Reads the named values in the order top, left[, width, height] and applies each.
void RestorePlace(QWidget* w, const QStringList& names);
void SavePlace(const QWidget* w, const QStringList& names);

}  // namespace tsr2::locations
