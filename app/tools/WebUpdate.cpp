// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebUpdate.h"

#include "Catalogue.h"
#include "core/DiskSync.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <unistd.h>

#ifndef NALVOR_UPDATE_PUBLIC_KEY
#define NALVOR_UPDATE_PUBLIC_KEY ""
#endif

namespace nalvor {

namespace {

// Name of the airport table. It is used to find the table's file in the data folder, to get the
// live database's path for it, and to select the table definition for the file check.
const QString kAirportTable = QStringLiteral("LOGBOOK8");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Hashes everything left from the device's current position to its end; the device must already be
// open for reading.
QByteArray sha256Of(QIODevice& device)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&device);
    return hash.result();
}

// Returns an empty array when the file cannot be opened. A comparison with a full expected digest
// then fails, and callers report the file as corrupted.
QByteArray sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return sha256Of(file);
}

// Puts the network detail under the common "could not connect" message. Marking it noreturn lets a
// catch block end with this call.
[[noreturn]] void cannotConnect(const QString& detail)
{
    throw UpdateError(
        QStringLiteral("Could not connect to update server or no update found on server ...\n\n") + detail);
}

// Why a file could not be read from the server; each caller words it for what it was reading.
class FetchError : public UpdateError
{
public:
    // Each caller maps the kind to its own message, or rethrows the FetchError unchanged.
    enum class Kind
    {
        NotHttps,
        Unreachable, // no connection, or the server answered with another error
        NotFound,
        TooLong,
        Cancelled
    };
    FetchError(Kind kind, const QString& text) : UpdateError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace

// Adds a trailing slash when it is missing, because QUrl::resolved replaces the last path segment.
// A folder ending in /upd resolved with nalvor.update would drop upd; with /upd/ the file resolves
// inside it.
UpdateServer defaultUpdateServer(const QString& address)
{
    UpdateServer server;
    server.folder = QUrl(address.endsWith(u'/') ? address : address + u'/');
    // The key comes from a hex string compiled into the program. check() refuses to go on unless
    // the decoded key has exactly kUpdateKeyBytes bytes.
    server.publicKey = QByteArray::fromHex(QByteArrayLiteral(NALVOR_UPDATE_PUBLIC_KEY));
    return server;
}

QString corruptedDownloadText(const QString& fileName)
{
    return QStringLiteral("The downloaded file ") + fileName +
           QStringLiteral(
               " has been corrupted during download and the update process will now terminate. Please "
               "check your internet connection and try again.");
}

// The network manager is owned here and shared by every fetch.
WebUpdate::WebUpdate(UpdateServer server, UpdatePlaces places, QString currentVersion, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_places(std::move(places)),
      m_currentVersion(std::move(currentVersion)), m_network(std::make_unique<QNetworkAccessManager>())
{
}

WebUpdate::~WebUpdate() = default;

// Reads one file relative to the server folder, blocking in a local event loop while the GUI keeps
// handling events. Data goes to into when it is given and is collected and returned otherwise, so
// a caller that passes a device gets an empty array back. Every failure is thrown as a FetchError.
QByteArray WebUpdate::fetch(const QString& name, qint64 maxBytes, const QString& shownName, QIODevice* into,
                            const std::function<void(qint64)>& received)
{
    // Tested before any request is made, so a non-https setting never sends anything.
    if (m_server.folder.scheme() != QLatin1String("https"))
        throw FetchError(
            FetchError::Kind::NotHttps,
            QStringLiteral("The update server's address %1 (UpdateServer in Nalvor.Ini) is not an "
                           "https address; updates are only downloaded over https.")
                .arg(m_server.folder.toString()));
    QNetworkRequest request(m_server.folder.resolved(QUrl(name)));
    request.setRawHeader("User-Agent", "Nalvor/" NALVOR_VERSION);
    // Redirects are followed only within the same scheme, host and port; any other redirect ends
    // as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // A transfer that receives no data for 60 seconds is aborted. It then fails as Unreachable,
    // since it is neither a cancel nor a not-found error.
    request.setTransferTimeout(60000);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An empty trusted list keeps the system's certificate authorities; otherwise only the listed
    // authorities are accepted.
    if (!m_server.trusted.isEmpty())
        ssl.setCaCertificates(m_server.trusted);
    request.setSslConfiguration(ssl);

    QNetworkReply* reply = m_network->get(request);
    // Stored so that cancel(), reached through events handled by the loop below, can abort this
    // reply.
    m_reply = reply;
    QByteArray body;
    qint64 count = 0;
    bool tooLong = false;
    QEventLoop loop;
    // Drains whatever is buffered. It runs on each readyRead and once more after the loop, because
    // the last data may arrive with finished, or the reply may finish before the connections
    // exist.
    auto take = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        // The page a server sends with an error status is not the file.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Empty reads are dropped, and so is everything after the limit was hit and any body of a
        // non-2xx status. An error page therefore never reaches the file or the returned data.
        if (chunk.isEmpty() || tooLong || (status.isValid() && status.toInt() / 100 != 2))
            return;
        count += chunk.size();
        // The limit is tested before writing, so nothing beyond maxBytes is stored. Example:
        // maxBytes 1000 with chunks of 600 and 500. The second chunk makes count 1100, the reply
        // is aborted, and that chunk is discarded.
        if (count > maxBytes) {
            tooLong = true;
            reply->abort();
            return;
        }
        if (into)
            into->write(chunk);
        else
            body += chunk;
        if (received)
            received(count);
    };
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so exec would never return;
    // the loop is skipped then.
    if (!reply->isFinished())
        loop.exec();
    take();
    m_reply = nullptr;
    // deleteLater instead of delete, because the reply's error is still read below.
    reply->deleteLater();
    // The order matters. An abort by cancel() or by the size limit also shows up as a network
    // error, so these two flags are tested first and decide the kind.
    if (m_cancelled)
        throw FetchError(FetchError::Kind::Cancelled,
                         QStringLiteral("The update was cancelled; nothing was installed."));
    if (tooLong)
        throw FetchError(FetchError::Kind::TooLong, corruptedDownloadText(shownName));
    if (reply->error() == QNetworkReply::ContentNotFoundError ||
        reply->error() == QNetworkReply::ContentGoneError)
        throw FetchError(FetchError::Kind::NotFound, reply->errorString());
    if (reply->error() != QNetworkReply::NoError)
        throw FetchError(FetchError::Kind::Unreachable, reply->errorString());
    return body;
}

// Fetches the control file and then its signature, and verifies the signature with the built-in
// key. It then parses the control and refuses any target whose file is a symbolic link. m_control
// is replaced only after every check passes, so a failure leaves the previous control in place.
const UpdateControl& WebUpdate::check()
{
    const UpdateError notSigned(
        QStringLiteral("The update information on the server is not signed by the maker "
                       "of Nalvor. Nothing was downloaded or installed."));
    QByteArray text;
    try {
        text = fetch(kUpdateControlFileName, kMaxControlFileBytes, kUpdateControlFileName);
    } catch (const FetchError& e) {
        // A too-large control file gets its own message. Not-found and unreachable become the
        // common connection message; cancel and not-https pass through unchanged.
        if (e.kind() == FetchError::Kind::TooLong)
            throw UpdateError(QStringLiteral("The update information on the server is too large."));
        if (e.kind() != FetchError::Kind::NotFound && e.kind() != FetchError::Kind::Unreachable)
            throw;
        cannotConnect(e.text());
    }
    QByteArray signature;
    try {
        signature = fetch(kUpdateSignatureFileName, kUpdateSignatureBytes, kUpdateSignatureFileName);
    } catch (const FetchError& e) {
        // A missing signature file is reported as unsigned, not as a connection problem. An
        // oversized one is treated as a bad signature.
        if (e.kind() == FetchError::Kind::NotFound)
            throw UpdateError(
                QStringLiteral("The update information on the server is not signed: the server has "
                               "no %1. Nothing was downloaded or installed.")
                    .arg(kUpdateSignatureFileName));
        if (e.kind() == FetchError::Kind::TooLong)
            throw notSigned;
        if (e.kind() != FetchError::Kind::Unreachable)
            throw;
        cannotConnect(e.text());
    }
    // Tested before verification, so a build whose key has the wrong length never accepts any
    // control file.
    if (m_server.publicKey.size() != kUpdateKeyBytes)
        throw UpdateError(QStringLiteral("This build of Nalvor has no key to check updates with; install new "
                                         "versions from the maker's web site."));
    if (!isSignedBy(text, signature, m_server.publicKey))
        throw notSigned;
    UpdateControl control = parseUpdateControl(text, QFileInfo(m_places.programFile).fileName());
    for (const UpdateFile& file : control.files) {
        if (QFileInfo(targetPath(file.target)).isSymLink())
            throw UpdateError(QStringLiteral("The update would replace %1, which is a link to another file. "
                                             "Nothing was downloaded or installed.")
                                  .arg(native(targetPath(file.target))));
    }
    m_control = std::move(control);
    return m_control;
}

bool WebUpdate::isNewer() const
{
    // An empty server version, as held before any successful check(), counts as not newer.
    return !m_control.version.isEmpty() && compareVersions(m_control.version, m_currentVersion) > 0;
}

// The program can be replaced only when both its folder and the file itself are writable. The new
// file is written beside the old one and renamed over it.
QString WebUpdate::programFolderProblem() const
{
    const QFileInfo program(m_places.programFile);
    if (QFileInfo(program.absolutePath()).isWritable() && program.isWritable())
        return {};
    return QStringLiteral(
               "Nalvor is installed in %1, a folder you cannot write to, so it cannot update itself. "
               "Ask whoever installed Nalvor on this computer to install the new version.")
        .arg(native(program.absolutePath()));
}

// For the airport table, this is the existing table file found in the data folder. When none is
// found, it is the path the table would get there, with the database's table file extension.
QString WebUpdate::targetPath(UpdateTarget target) const
{
    if (target == UpdateTarget::Program)
        return m_places.programFile;
    const QString existing = db::Database::findTableFile(m_places.dataFolder, kAirportTable);
    return existing.isEmpty()
               ? QDir(m_places.dataFolder).filePath(kAirportTable + db::Database::tableFileExtension())
               : existing;
}

// Sets the flag that fetch tests after its loop and download tests before it starts, then aborts
// any reply in flight. Nothing in this class resets the flag.
void WebUpdate::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void WebUpdate::download(const std::vector<UpdateTarget>& targets,
                         const std::function<void(const DownloadProgress&)>& progress)
{
    if (!isNewer())
        throw UpdateError(QStringLiteral("You are using the latest version of Nalvor V6."));
    if (targets.empty())
        throw UpdateError(QStringLiteral("No files selected for the update"));
    // Cleared before anything can fail, and refilled only at the end. After a failed download,
    // hasDownloaded is false for every target.
    m_downloaded.clear();
    if (m_cancelled) // the pilot closed the wizard before the download began
        throw UpdateError(QStringLiteral("The update was cancelled; nothing was installed."));
    // A new temporary folder for each download; replacing the pointer removes the previous folder
    // and its files. QTemporaryDir fills in the XXXXXX part.
    m_folder = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("nalvor-update-XXXXXX")));
    if (!m_folder->isValid())
        throw UpdateError(QStringLiteral("Failed to download updates: no temporary folder could be made."));
    // Owner-only permissions, so other accounts cannot read or change the downloaded files.
    QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // totalSize adds up the listed sizes of all chosen targets before any fetch, so the total bar
    // has a fixed denominator. Example: program 3000000 and table 1000000 give 4000000. Once the
    // program is complete, the total bar reads 75.
    DownloadProgress state;
    for (const UpdateTarget target : targets) {
        if (const UpdateFile* file = m_control.file(target))
            state.totalSize += file->size;
    }
    std::map<UpdateTarget, QString> done;
    for (const UpdateTarget target : targets) {
        const UpdateFile* file = m_control.file(target);
        if (!file)
            throw UpdateError(QStringLiteral("No files selected for the update"));
        const QString path = m_folder->filePath(file->source);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UpdateError(
                QStringLiteral("Failed to download updates: %1 cannot be written.").arg(native(path)));
        state.fileName = file->source;
        state.fileSize = file->size;
        // before holds the bytes of the earlier files, so totalDone is before plus this file's
        // count so far.
        const qint64 before = state.totalDone;
        const QString shownName = QFileInfo(targetPath(target)).fileName();
        try {
            // The listed size is the byte limit. A download that grows past it stops as TooLong,
            // with the corrupted-file message.
            fetch(file->source, file->size, shownName, &out, [&](qint64 count) {
                state.fileDone = count;
                state.totalDone = before + count;
                if (progress)
                    progress(state);
            });
        } catch (const FetchError& e) {
            // Cancelled and TooLong keep their own messages; every other failure gets the general
            // download-failure prefix.
            if (e.kind() == FetchError::Kind::Cancelled || e.kind() == FetchError::Kind::TooLong)
                throw;
            throw UpdateError(QStringLiteral("Failed to download updates\n\n") + e.text());
        }
        out.close();
        // A short file passes fetch, so size and hash are checked after close. The hash opens the
        // file again from disk.
        if (out.size() != file->size || sha256OfFile(path) != file->sha256)
            throw UpdateError(corruptedDownloadText(shownName));
        done[target] = path;
    }
    m_downloaded = std::move(done);
}

// Checks a downloaded file again just before it is installed, so a file that changed on disk after
// the download is refused. m_downloaded.at throws if the target is absent; both callers test
// hasDownloaded first.
void WebUpdate::requireUnchanged(const UpdateFile& file) const
{
    const QString path = m_downloaded.at(file.target);
    if (QFileInfo(path).size() != file.size || sha256OfFile(path) != file.sha256)
        throw UpdateError(corruptedDownloadText(QFileInfo(targetPath(file.target)).fileName()));
}

void WebUpdate::checkAirportTable(db::Database& live) const
{
    const UpdateFile* file = m_control.file(UpdateTarget::AirportTable);
    if (!file || !hasDownloaded(UpdateTarget::AirportTable))
        throw UpdateError(QStringLiteral("No files selected for the update"));
    requireUnchanged(*file);
    const QString path = m_downloaded.at(UpdateTarget::AirportTable);
    if (const QString problem = db::tableFileProblem(path, tableDef(kAirportTable), db::FileCheck::Quick);
        !problem.isEmpty())
        throw UpdateError(
            QStringLiteral("The downloaded airport table cannot be used; your airport table is kept.\n\n") +
            problem);
    // The live database's own file for the table is tested too; if it is a link, it is refused
    // instead of replaced.
    if (QFileInfo(live.filePath(kAirportTable)).isSymLink())
        throw UpdateError(
            QStringLiteral("The airport table %1 is a link to another file; it is not replaced.")
                .arg(native(live.filePath(kAirportTable))));
}

// Database errors are rethrown as UpdateError, so install() and the wizard deal with a single
// exception type.
void WebUpdate::installAirportTable(db::Database& live)
{
    checkAirportTable(live);
    try {
        live.replaceTableFiles({{kAirportTable, m_downloaded.at(UpdateTarget::AirportTable)}});
    } catch (const db::DbError& e) {
        throw UpdateError(e.text());
    }
}

// All checks on the airport table run before the program is touched. Then the program is
// installed, and only after that the table is replaced. airports is false when live is null, so
// the table is then left alone.
void WebUpdate::install(db::Database* live)
{
    const bool program = hasDownloaded(UpdateTarget::Program);
    const bool airports = hasDownloaded(UpdateTarget::AirportTable) && live;
    if (!program && !hasDownloaded(UpdateTarget::AirportTable))
        throw UpdateError(QStringLiteral("No files selected for the update"));
    if (airports)
        checkAirportTable(*live);
    if (program)
        installProgram(airports ? QFileInfo(live->filePath(kAirportTable)).absoluteFilePath() : QString());
    if (!airports)
        return;
    try {
        if (program)
            m_restart->keepTable();
        installAirportTable(*live);
        updateStep("airport-table-installed");
    } catch (const UpdateError& e) {
        // An airport failure on its own is rethrown as it is. After a program install it becomes a
        // partial-success message, and restartPending() stays true, so the wizard still hands over
        // the restart.
        if (!program)
            throw;
        throw UpdateError(
            QStringLiteral("The new version of Nalvor is installed, but the airport table could "
                           "not be replaced; your airport table is kept.\n\n") +
            e.text());
    }
}

// Copies the downloaded program to staged in 1 MiB chunks and syncs it to disk. It gives the copy
// the current program's permissions plus owner read and execute, then verifies it again. The scope
// guard removes the staged file on every throw; dismissing it at the end keeps the file.
void WebUpdate::stageProgram(const UpdateFile& file, const QString& staged) const
{
    const QString program = m_places.programFile;
    const UpdateError cannotWrite(
        QStringLiteral("The new program cannot be written to %1.").arg(native(program)));
    QFile in(m_downloaded.at(UpdateTarget::Program));
    if (!in.open(QIODevice::ReadOnly))
        throw cannotWrite;
    QFile out(staged);
    // NewOnly fails when staged already exists, so an old file there is never reused.
    // installProgram empties the folder before calling this.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw cannotWrite;
    auto removeStaged = qScopeGuard([&out] {
        out.close();
        QFile::remove(out.fileName());
    });
    while (!in.atEnd()) {
        // An empty chunk before atEnd means the read failed.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            throw cannotWrite;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0 ||
        !out.setPermissions(QFile::permissions(program) | QFile::ReadOwner | QFile::ExeOwner))
        throw cannotWrite;
    // Closed for good, not only flushed: a file that some process holds open for writing cannot be
    // started (execve fails with ETXTBSY). That is why this is a plain QFile: QTemporaryFile keeps
    // its descriptor open after close().
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw cannotWrite;
    // Tested after close, so the bytes verified are exactly the ones the rename will install.
    if (QFileInfo(staged).size() != file.size || sha256OfFile(staged) != file.sha256)
        throw UpdateError(corruptedDownloadText(QFileInfo(program).fileName()));
    removeStaged.dismiss();
}

void WebUpdate::installProgram(const QString& tableFile)
{
    const UpdateFile* file = m_control.file(UpdateTarget::Program);
    if (!file || !hasDownloaded(UpdateTarget::Program))
        throw UpdateError(QStringLiteral("No files selected for the update"));
    if (const QString problem = programFolderProblem(); !problem.isEmpty())
        throw UpdateError(problem);
    requireUnchanged(*file);
    const QString program = m_places.programFile;
    if (QFileInfo(program).isSymLink())
        throw UpdateError(
            QStringLiteral("%1 is a link to another file; it is not replaced.").arg(native(program)));

    // The journal first: whatever is cut short from here on is settled at the next start.
    const UpdatePlacesOnDisk places(program);
    // Removes what an earlier attempt left. QDir::mkdir fails on a folder that already exists, so
    // this must come first.
    QDir(places.folder()).removeRecursively();
    const UpdateError cannotInstall(
        QStringLiteral("The new program cannot be installed in %1.").arg(native(program)));
    if (!QDir().mkdir(places.folder()))
        throw cannotInstall;
    // Until it is dismissed, any throw removes the folder with its journal and staged file. No
    // journal is then left for an update that changed nothing.
    auto removeFolder = qScopeGuard([&places] { QDir(places.folder()).removeRecursively(); });
    QFile::setPermissions(places.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!UpdateJournal{tableFile}.write(places.journal()))
        throw cannotInstall;
    updateStep("journal-written");
    // Written beside the old program, so the rename that installs it is atomic.
    stageProgram(*file, places.stagedProgram());
    const QString previous = places.previousProgram();
    // The old program must get its second name before the rename; otherwise nothing is changed and
    // the install stops.
    if (!addSecondName(program, previous))
        throw cannotInstall;
    updateStep("previous-program-kept");
    // When the rename fails, the second name is removed and the guard removes the folder, so the
    // program file stays as it was.
    if (!renameOver(places.stagedProgram(), program)) {
        QFile::remove(previous);
        throw cannotInstall;
    }
    // Syncs the program's folder, so the rename is on disk before the restart is prepared.
    syncPath(QFileInfo(program).absolutePath(), true);
    removeFolder.dismiss();
    updateStep("new-program-installed");
    // Set only when every step succeeded, so restartPending() is true only while the new program
    // file is in place.
    m_restart = std::make_unique<UpdateRestart>(program, tableFile);
}

} // namespace nalvor
