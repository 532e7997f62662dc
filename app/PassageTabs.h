// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The passage tab strip: one tab per open passage, in the passage list's order.
#pragma once

#include <QTabBar>
#include <functional>

namespace tsr2::app {

class PassageTabs : public QTabBar {
    Q_OBJECT
public:
    explicit PassageTabs(QWidget* parent = nullptr);

    // Text of the hover hint for the tab at an index (see PassageHint).
    void SetHintProvider(std::function<QString(int)> provider) { hint_ = std::move(provider); }

    // Mirrors the passage list: one caption per passage and the active index
    // (-1 for none). Emits nothing.
    void Sync(const QStringList& captions, int active);
    QStringList Captions() const;

    // Caption of a passage tab: the file name without folder and extension,
    // "Untitled" for a passage never saved.
    static QString CaptionFor(const QString& fileName);
    // "Passage "<file>"" + line break + "using vessel profile "<profile>"".
    static QString PassageHint(const QString& passageFile, const QString& profileFile);

    // The width a tab leaves for its caption when drawn (in its present size, or in
    // `size`), and the width of the caption in bold, as the active tab shows it.
    int CaptionRoom(int index, QSize size = {}) const;
    int BoldCaptionWidth(int index) const;

signals:
    // The user chose another tab (on mouse release).
    void tabActivated(int index);
    // Right button released over a tab: the passage menu belongs at `globalPos`.
    void tabMenuRequested(int index, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The wheel would select another tab without activating its passage; it is ignored.
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;
    // Room for the caption in bold, as the active tab shows it, on every tab (so that
    // choosing another tab moves nothing).
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    std::function<QString(int)> hint_;
    bool syncing_ = false;
};

}  // namespace tsr2::app
