// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of the commands that draw (map images, reports): offscreen,
// and quiet. Without a desktop session there is no XDG_RUNTIME_DIR, and Qt would say
// so on the error stream of every such command; they get a private one instead,
// removed with the application.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace tsr2::cli {

class OffscreenApplication {
public:
    OffscreenApplication();
    ~OffscreenApplication();
    OffscreenApplication(const OffscreenApplication&) = delete;
    OffscreenApplication& operator=(const OffscreenApplication&) = delete;

private:
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace tsr2::cli
