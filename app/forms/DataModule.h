// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data module: the data folder, the one database connection of a run, and the help pages.

#include "db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace nalvor {

// Help pages: a folder "help" beside the program holds one page per help context number
// ("<number>.html") and an index page; pages open in the desktop's browser.
class HelpRouter
{
public:
    explicit HelpRouter(QString helpFolder);

    QString pageForContext(int context) const;
    QString indexPage() const;
    // Opens the page of a help context; a missing page is reported to the pilot.
    void showContext(int context) const;
    void showIndex() const;

private:
    void open(const QString& page, const QString& missingText) const;

    QString m_folder;
};

} // namespace nalvor

// The data module: finds the data folder and holds the one database connection for the whole run.
class TFormDM
{
public:
    // programFolder is the folder of the running program; it decides the data folder.
    explicit TFormDM(const QString& programFolder);
    ~TFormDM();
    TFormDM(const TFormDM&) = delete;
    TFormDM& operator=(const TFormDM&) = delete;

    // Sets DataPath and connects the database exclusively. Returns false when the program must
    // end: the data folder lacks the flight-records table, or the database cannot be connected.
    // The reason has been shown to the pilot by then; nothing has been created or written.
    bool DataModuleCreate();
    // The logbook tables whose files hold other indexes than their definitions' (some missing, an
    // extra one, one made otherwise): the connection takes such a file, for the index rebuild to
    // mend before the tables are read by their indexes.
    QStringList tablesWithOtherIndexes();

    nalvor::db::Database nxDatabase1;
    nalvor::HelpRouter HelpRouter1;

private:
    QString m_programFolder;
};

extern TFormDM* FormDM;
