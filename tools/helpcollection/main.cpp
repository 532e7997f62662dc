// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2_helpcollection: makes the help collection TSR2.qhc that registers TSR2.qch.
//   tsr2_helpcollection HELP.qch OUT.qhc
// (qhelpgenerator's own collection-project reader cannot be used: Debian's Qt 6.4
// build rejects every .qhcp file.) The program registers the help file again by its
// installed path when it opens the help, so the path stored here only serves tools
// such as Qt Assistant run in the build tree.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tsr2_helpcollection HELP.qch OUT.qhc\n");
        return 2;
    }
    const QString qch = QFileInfo(args[1]).absoluteFilePath();
    const QString out = args[2];
    QFile::remove(out);
    {
        QHelpEngineCore engine(out);
        engine.setReadOnly(false);  // read-only unless told, and then it cannot register
        if (!engine.setupData()) {
            std::fprintf(stderr, "tsr2_helpcollection: cannot create %s: %s\n", qPrintable(out), qPrintable(engine.error()));
            return 1;
        }
        if (!engine.registerDocumentation(qch)) {
            std::fprintf(stderr, "tsr2_helpcollection: cannot register %s: %s\n", qPrintable(qch), qPrintable(engine.error()));
            return 1;
        }
    }
    return 0;
}
