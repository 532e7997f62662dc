// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/OffscreenApplication.h"

#include <QDir>
#include <QFile>

namespace tsr2::cli {

OffscreenApplication::OffscreenApplication()
{
    // argc and argv are static because QApplication keeps references to them for its whole life,
    // so they must outlive the constructor; "tsr2" stands as argv[0].
    static int argc = 1;
    static char name[] = "tsr2";
    static char* argv[] = {name, nullptr};
    // Both environment variables are set before the QApplication below is built, because Qt reads
    // them while constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tsr2-runtime-XXXXXX"));
        if (runtime_->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    }
    app_ = std::make_unique<QApplication>(argc, argv);
}

OffscreenApplication::~OffscreenApplication()
{
    // The application is destroyed first, while its runtime directory still exists; the variable
    // is unset only when this object found it empty and made a directory for it.
    app_.reset();
    if (runtime_) qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace tsr2::cli
