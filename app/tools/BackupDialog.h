// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The backup and restore of the logbook to and from zip archives.

#include "ui/Messages.h"

#include <QObject>
#include <QString>

#include <memory>

// The backup and restore of the logbook. Made for one operation and never shown: it asks the
// pilot where to back up to or restore from, runs the archive and copy routines of the data
// library and owns every text the pilot sees on the way.
class TFormBackup : public QObject
{
    Q_OBJECT

public:
    explicit TFormBackup(QObject* parent = nullptr);
    ~TFormBackup() override;

    // The external backup (true) into BACKUP.ZIP of a dated folder, or the restore (false) from
    // such an archive; the outcome is left in BackupResult.
    void backup(bool Backup);
    // The copy of every table and the settings file in the data folder's Backup folder. Throws
    // nalvor::BackupError when a table cannot be copied.
    void InternalBackup();
    // Puts back the internal backup (true) or the tables extracted from an archive (false).
    void InternalRestore(bool Internal);

    // 5 while an external operation runs, then 0 failed, 1 done, 2 cancelled.
    quint8 BackupResult = 5;
    QString SettingsCopyName;
    bool RestoreSettings = false;

    QString captionText() const;

private:
    void FormCreate();
    void externalBackup();
    void externalRestore();
    // Every box of the operation bears its caption text.
    nalvor::ui::MsgResult message(const QString& text, nalvor::ui::MsgKind kind,
                                  nalvor::ui::MsgButtons buttons) const;
    void showProgress(const QString& text);
    QString liveSettingsFile() const;

    bool m_restoreMode = false;
    std::unique_ptr<nalvor::ui::ProgressWindow> m_progress;
};
