// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A power cut in the middle of a write, for tests. While a PowerCut object lives, every SQLite
// connection opened goes through a file layer that copies the data folder at each sync point: each
// time a file is synced or deleted, the copy holds what the write had put on the disk up to then.
// check() then puts each copy back in turn, as a power cut at that point and a reboot that emptied
// the temporary folder leave the data folder, opens it as the program does, and compares every
// table with its state before and after the write.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace nalvor::test {

class PowerCut
{
public:
    // Connections to the folder must be opened after this, and the folder must hold the state
    // "before" when it is made.
    PowerCut(const QString& folder, const QStringList& tables);
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // Runs the write, recording the folder at each of its sync points.
    void record(const std::function<void()>& write);
    int points() const { return m_points; }

    // Call once every connection to the folder is closed. Each point whose folder, after the reboot,
    // is neither wholly as before nor wholly as after the write, as a line that says which tables
    // were which; empty when every point is one or the other. The folder is left as after the write.
    QStringList check();

private:
    using Contents = std::map<QString, QString>; // table name to its rows as text
    void copyFolder(const QString& to) const;
    void restore(const QString& from) const;
    Contents contents() const;
    QString snapshot(int point) const;

    QString m_folder;
    QStringList m_tables;
    QTemporaryDir m_copies;
    int m_points = 0;
    bool m_recording = false;
};

} // namespace nalvor::test
