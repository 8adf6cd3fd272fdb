// SPDX-License-Identifier: GPL-3.0-or-later
// nalconv32: converts a logbook of the previous version into this version's tables, one step per
// run, for an installer. It has no window and asks nothing: messages go to standard error, results
// to the installer's Install.Ini.

#include "RunStep.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return nalvor::conv::runStep(QCoreApplication::arguments().mid(1), [](const QString& message) {
        std::fprintf(stderr, "nalconv32: %s\n", message.toLocal8Bit().constData());
    });
}
