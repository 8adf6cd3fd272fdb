// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update client: reads the signed control file from the update server, downloads the files
// the pilot chose into a private temporary folder, and installs them only once each checked out.
//
// Nothing downloaded is trusted before it is checked: the control file's Ed25519 signature by the
// key built into the program, then each file's size (a download that grows past it is stopped) and
// SHA-256. Only HTTPS with the server's certificate verified is spoken, and only two files can ever
// be replaced: the running program and the data folder's airport table.
//
// An update is installed whole or not at all. Every file is checked again before anything changes;
// the program file is then renamed over the old one, and the airport table swapped while the program
// runs (detached, replaced, attached again). The old program file and the old airport table file are
// kept until the new program, started once this one has closed (UpdateRestart), reports that it has
// started; a new program that does not leaves both files as they were. A journal written before the
// first change lets the next start settle an update that a kill or a power cut left unfinished.

#include "UpdateControl.h"
#include "UpdateRestart.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;

namespace nalvor {

namespace db {
class Database;
}

inline const QString kUpdateControlFileName = QStringLiteral("nalvor.update");
inline const QString kUpdateSignatureFileName = QStringLiteral("nalvor.update.sig");

struct UpdateServer
{
    QUrl folder;                    // an https address of the folder holding the control file
    QByteArray publicKey;           // the key the control file must be signed with
    QList<QSslCertificate> trusted; // certificate authorities; empty: the system's
};

// The server of this build: the address from the settings, the key compiled in.
UpdateServer defaultUpdateServer(const QString& address);

struct UpdatePlaces
{
    QString programFile; // the running program
    QString dataFolder;
};

struct DownloadProgress
{
    QString fileName;
    qint64 fileDone = 0, fileSize = 0;
    qint64 totalDone = 0, totalSize = 0;
};

class WebUpdate : public QObject
{
    Q_OBJECT

public:
    WebUpdate(UpdateServer server, UpdatePlaces places, QString currentVersion, QObject* parent = nullptr);
    ~WebUpdate() override;

    // Reads and checks the control file. Throws UpdateError when the server cannot be reached, the
    // signature or the file is bad, or a target is not one of the two allowed files.
    const UpdateControl& check();
    const UpdateControl& control() const { return m_control; }
    // Whether the server's version is newer than the running one.
    bool isNewer() const;

    // Why the program file cannot be replaced (its folder cannot be written); empty when it can.
    QString programFolderProblem() const;

    // Downloads the files of targets and checks each one's size and SHA-256. Throws UpdateError
    // (nothing installed) on any failure.
    void download(const std::vector<UpdateTarget>& targets,
                  const std::function<void(const DownloadProgress&)>& progress = {});
    void cancel(); // stops a download in progress; download() then throws
    bool cancelled() const { return m_cancelled; }
    bool hasDownloaded(UpdateTarget target) const { return m_downloaded.count(target) > 0; }
    QString downloadedFile(UpdateTarget target) const
    {
        return hasDownloaded(target) ? m_downloaded.at(target) : QString();
    }

    // Installs what was downloaded: the program file, then the airport table into live (skipped
    // when live is null). Throws UpdateError; restartPending() tells whether the new program file
    // was installed all the same, with only the airport table left as it was. A new program file
    // is started by the restart taken, once this program has closed its data.
    void install(db::Database* live);
    bool restartPending() const { return m_restart != nullptr; }
    std::unique_ptr<UpdateRestart> takeRestart() { return std::move(m_restart); }

private:
    // Throws unless the downloaded airport table is unchanged, passes SQLite's quick check and holds
    // exactly the airport table's definition, and the live one can be replaced.
    void checkAirportTable(db::Database& live) const;
    // Replaces the live airport table by the downloaded one; live keeps it attached.
    void installAirportTable(db::Database& live);
    // Renames the downloaded program over the running program's file, the old one kept beside it,
    // once the update's journal names tableFile, the airport table it replaces next (empty: none).
    void installProgram(const QString& tableFile);
    // Writes the downloaded program to staged, beside the running one, checked and closed.
    void stageProgram(const UpdateFile& file, const QString& staged) const;

    // Reads the server's file name; one longer than maxBytes is the corrupted file shownName. Throws
    // an UpdateError that tells why it failed (FetchError, WebUpdate.cpp).
    QByteArray fetch(const QString& name, qint64 maxBytes, const QString& shownName,
                     QIODevice* into = nullptr, const std::function<void(qint64)>& received = {});
    QString targetPath(UpdateTarget target) const;
    void requireUnchanged(const UpdateFile& file) const;

    UpdateServer m_server;
    UpdatePlaces m_places;
    QString m_currentVersion;
    UpdateControl m_control;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::map<UpdateTarget, QString> m_downloaded; // target -> downloaded file
    QNetworkReply* m_reply = nullptr;
    bool m_cancelled = false;
    std::unique_ptr<UpdateRestart> m_restart; // once the program file is installed
};

// The wizard's texts for what went wrong.
QString corruptedDownloadText(const QString& fileName);

} // namespace nalvor
