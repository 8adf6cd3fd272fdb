// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/WebUpdate.h"
#include "Catalogue.h"
#include "DataFolder.h"
#include "Settings.h"
#include "ShippedAirports.h"
#include "TableFiles.h"
#include "UpdateSigning.h"
#include "core/Clock.h"
#include "db/Database.h"
#include "db/TableFile.h"
#include "ini/IniFile.h"
#include "main/SingleInstance.h"
#include "support/TempDataFolder.h"
#include "tools/UpdateWizard.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include <csignal>
#include <sys/wait.h>

namespace {

using nalvor::UpdateError;
using nalvor::UpdateTarget;
using nalvor::WebUpdate;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString updateData(const char* name)
{
    return QStringLiteral(NALVOR_UPDATE_TEST_DATA "/") + QString::fromLatin1(name);
}

// An HTTPS server on 127.0.0.1 with its own certificate: serves files by name and can cut a
// transfer off halfway.
class HttpsServer
{
public:
    HttpsServer()
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificate());
        QFile key(updateData("server.key"));
        EXPECT_TRUE(key.open(QIODevice::ReadOnly));
        ssl.setPrivateKey(QSslKey(&key, QSsl::Ec));
        m_server.setSslConfiguration(ssl);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }

    static QSslCertificate certificate()
    {
        return QSslCertificate::fromPath(updateData("server.crt")).value(0);
    }
    QUrl folder() const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/v6/").arg(m_server.serverPort()));
    }

    std::map<QString, QByteArray> files; // by name in the folder
    QString cutOff;                      // a file sent only halfway

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_requests[socket] += socket->readAll();
            const QByteArray request = m_requests[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            const QByteArray path = request.split(' ').value(1);
            const QString name = QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
            const auto it = files.find(name);
            if (!path.startsWith("/v6/") || it == files.end()) {
                // An error page, as web servers send with a 404.
                const QByteArray page = "<html><head><title>404 Not Found</title></head><body><h1>Not "
                                        "Found</h1></body></html>\n";
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(it->second.size()) +
                          "\r\nConnection: close\r\n\r\n");
            if (name == cutOff) {
                socket->write(it->second.left(it->second.size() / 2));
                socket->flush();
                socket->abort();
                return;
            }
            socket->write(it->second);
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    std::map<QTcpSocket*, QByteArray> m_requests;
};

const QByteArray kSeed(32, '\x5a');
// The programs stand in for the real ones: started, each adds a line to the file "started" of the
// test's folder; the new one, its first argument, then it reports that it has started as the real
// one does once its main window is shown.
const QByteArray kOldProgram = "#!/bin/sh\n# nalvor 6.05\necho \"old $*\" >> \"${0%/*}/../started\"\n";
const QByteArray kNewProgram = "#!/bin/sh\n# nalvor 6.06\necho \"$1\" >> \"${0%/*}/../started\"\n"
                               "for a; do case $a in --report-started=*) : > \"${a#*=}\";; esac; done\n";
// A new program that says it is alive at once, as the real one does before any start-up message.
const QByteArray kAliveProgram = "#!/bin/sh\n# nalvor 6.06\n"
                                 "for a; do case $a in --report-started=*) r=${a#*=};; esac; done\n"
                                 ": > \"$r.alive\"\n";
// One that then holds its main window back past the old program's limit (1 s), as a start-up
// message the pilot takes time over does, and then reports its start.
const QByteArray kNewProgramAfterMessage =
    kAliveProgram + "sleep 2\necho \"$1\" >> \"${0%/*}/../started\"\n: > \"$r\"\n";

QByteArray hexSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A program folder with the running program, a data folder with its airport table held by a live
// connection, and the server's folder with an update to 6.06 of both files.
class Scene
{
public:
    Scene()
    {
        EXPECT_TRUE(QDir().mkpath(folder.file(QStringLiteral("bin"))));
        writeFile(programFile(), kOldProgram);
        QFile::setPermissions(programFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        nalvor::setUpDataFolder(dataFolder());
        oldAirports = readFile(airportFile());
        live.open(dataFolder(), {QStringLiteral("LOGBOOK8")});

        const QString table = folder.file(QStringLiteral("new-airports.nx1"));
        nalvor::db::createTableFile(
            table, nalvor::tableDef(QStringLiteral("LOGBOOK8")), false, [](sqlite3* conn) {
                nalvor::addAirports(conn,
                                    nalvor::parseAirportList("NAME\tICAO\tIATA\tLAT\tLONG\n"
                                                             "Zulu Field\tZZZZ\tZZZ\tN000000\tE0000000\n"));
            });
        newAirports = readFile(table);
        programSource = kNewProgram;
        airportSource = newAirports;
        publish(controlText(QByteArrayLiteral("6.06"), kNewProgram, newAirports));
    }

    QString programFile() const { return folder.file(QStringLiteral("bin/nalvor")); }
    QString startedFile() const { return folder.file(QStringLiteral("started")); }

    // The first lines the started programs wrote; waits up to ten seconds for them, as a program
    // started detached writes while this process goes on.
    QByteArrayList startedWith(int lines) const
    {
        QElapsedTimer clock;
        clock.start();
        while (readFile(startedFile()).count('\n') < lines && !clock.hasExpired(10000))
            QThread::msleep(20);
        return readFile(startedFile()).split('\n').mid(0, lines);
    }
    QString dataFolder() const { return folder.file(QStringLiteral("data")); }
    QString airportFile() const
    {
        return nalvor::db::Database::findTableFile(dataFolder(), QStringLiteral("LOGBOOK8"));
    }

    static QByteArray controlText(const QByteArray& version, const QByteArray& program,
                                  const QByteArray& airports)
    {
        return "nalvor-update 1\nversion " + version + "\nfile {APP}/nalvor " +
               QByteArray::number(program.size()) + ' ' + hexSha(program) +
               " nalvor-6.06\nfile {DF}/LOGBOOK8.nx1 " + QByteArray::number(airports.size()) + ' ' +
               hexSha(airports) + " airports.nx1\n[whatsnew]\nNew airports.\n[license]\nGPL\n";
    }

    void publish(const QByteArray& control, const QByteArray& seed = kSeed)
    {
        server.files[QStringLiteral("nalvor.update")] = control;
        server.files[QStringLiteral("nalvor.update.sig")] = nalvor::test::signWith(seed, control);
        server.files[QStringLiteral("nalvor-6.06")] = programSource;
        server.files[QStringLiteral("airports.nx1")] = airportSource;
    }

    nalvor::UpdateServer updateServer() const
    {
        return {server.folder(), nalvor::test::publicKeyOf(kSeed), {HttpsServer::certificate()}};
    }

    // Runs the whole update as the wizard does; the restart that the program's end runs.
    std::unique_ptr<nalvor::UpdateRestart> runUpdate(nalvor::UpdateServer config)
    {
        WebUpdate update(std::move(config), {programFile(), dataFolder()}, QStringLiteral("6.05"));
        update.check();
        update.download({UpdateTarget::Program, UpdateTarget::AirportTable});
        downloadFolder = QFileInfo(update.downloadedFile(UpdateTarget::Program)).absolutePath();
        downloadFolderPermissions = QFile::permissions(downloadFolder);
        update.install(&live);
        return update.takeRestart();
    }

    // Runs the restart as the program's end does, once the data is closed; whether the new
    // program started.
    bool restart(nalvor::UpdateRestart& restart, int waitMs)
    {
        oldProgramKeptAtStart = readFile(nalvor::UpdateRestart::previousFile(programFile())) == kOldProgram;
        live.close();
        const bool started = restart.run(waitMs);
        airportsAfterRestart = readFile(airportFile()); // read while no connection holds it
        live.open(dataFolder(), {QStringLiteral("LOGBOOK8")});
        return started;
    }

    int airportRows(const char* icao)
    {
        return live
            .scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK8 WHERE ICAO = :icao"),
                    {{QStringLiteral("icao"), QString::fromLatin1(icao)}})
            .toInt();
    }

    // The program folder's entries, the update's hidden folder included.
    QStringList programFolderFiles() const
    {
        return QDir(folder.file(QStringLiteral("bin")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What an update leaves in the data folder beside the table files.
    QStringList dataFolderLeftovers() const
    {
        return QDir(dataFolder())
            .entryList({QStringLiteral(".*.previous"), QStringLiteral("*.swap"),
                        QStringLiteral("nalvor-replace.journal")},
                       QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    nalvor::test::TempDataFolder folder;
    nalvor::db::Database live;
    HttpsServer server;
    QByteArray oldAirports, newAirports, programSource, airportSource;
    QByteArray airportsAfterRestart;
    QString downloadFolder;
    QFile::Permissions downloadFolderPermissions;
    bool oldProgramKeptAtStart = false;
};

TEST(WebUpdateTest, AGoodUpdateInstallsBothFilesAndRestartsWithOne)
{
    Scene t;
    const auto restart = t.runUpdate(t.updateServer());
    ASSERT_NE(restart, nullptr);
    EXPECT_TRUE(t.restart(*restart, 20000));
    EXPECT_EQ(readFile(t.programFile()), kNewProgram);
    EXPECT_TRUE(QFileInfo(t.programFile()).isExecutable());
    EXPECT_EQ(t.programFolderFiles(), QStringList{QStringLiteral("nalvor")}); // nothing left beside it
    EXPECT_EQ(readFile(t.startedFile()), "1\n");
    EXPECT_TRUE(t.oldProgramKeptAtStart);
    // Downloads went to a folder of the user's own, not the working or the program folder.
    EXPECT_EQ(t.downloadFolderPermissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_NE(t.downloadFolder, QDir::currentPath());
    EXPECT_NE(t.downloadFolder, QFileInfo(t.programFile()).absolutePath());
    // The running connection reads the new airport table.
    EXPECT_EQ(t.airportRows("ZZZZ"), 1);
    EXPECT_EQ(t.airportRows("EGLL"), 0);
}

TEST(WebUpdateTest, ANewProgramThatDoesNotStartPutsTheOldOneBack)
{
    Scene t;
    t.programSource = "#!/nonexistent/sh\n# nalvor 6.06 " + QByteArray(40, 'x');
    t.publish(Scene::controlText("6.06", t.programSource, t.newAirports));
    const auto restart = t.runUpdate(t.updateServer());
    ASSERT_NE(restart, nullptr);
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs.expectMessage(nalvor::ui::MsgKind::Warning,
                          QStringLiteral("did not start (it could not be started: No such file"));
    EXPECT_FALSE(t.restart(*restart, 20000));
    EXPECT_EQ(readFile(t.programFile()), kOldProgram);
    EXPECT_EQ(t.programFolderFiles(), QStringList{QStringLiteral("nalvor")});
    EXPECT_EQ(t.airportRows("ZZZZ"), 0); // the airport table is not left half updated
    EXPECT_EQ(t.airportRows("EGLL"), 1);
    EXPECT_EQ(t.startedWith(1), QByteArrayList{"old "});
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST(WebUpdateTest, EveryBadUpdateLeavesEveryFileAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(Scene&, nalvor::UpdateServer&)> spoil;
        const char* says;
    };
    auto resign = [](Scene& t, const QByteArray& version) {
        t.publish(Scene::controlText(version, kNewProgram, t.newAirports));
    };
    const Case cases[] = {
        {"signed by another key",
         [](Scene& t, auto&) {
             t.publish(t.server.files[QStringLiteral("nalvor.update")], QByteArray(32, 1));
         },
         "not signed"},
        {"control changed after signing",
         [](Scene& t, auto&) { t.server.files[QStringLiteral("nalvor.update")].replace("6.06", "6.07"); },
         "not signed"},
        {"no signature", [](Scene& t, auto&) { t.server.files.erase(QStringLiteral("nalvor.update.sig")); },
         "not signed"},
        {"signature too long",
         [](Scene& t, auto&) { t.server.files[QStringLiteral("nalvor.update.sig")] += 'x'; }, "not signed"},
        {"program one byte short",
         [](Scene& t, auto&) { t.server.files[QStringLiteral("nalvor-6.06")].chop(1); },
         "The downloaded file nalvor has been corrupted"},
        {"program one byte long",
         [](Scene& t, auto&) { t.server.files[QStringLiteral("nalvor-6.06")] += 'x'; },
         "The downloaded file nalvor has been corrupted"},
        {"same-size substitute program",
         [](Scene& t, auto&) { t.server.files[QStringLiteral("nalvor-6.06")].replace("6.06", "6.66"); },
         "The downloaded file nalvor has been corrupted"},
        {"same-size substitute airports",
         [](Scene& t, auto&) {
             QByteArray& a = t.server.files[QStringLiteral("airports.nx1")];
             a[a.size() - 1] = char(a[a.size() - 1] ^ 1);
         },
         "The downloaded file LOGBOOK8.nx1 has been corrupted"},
        {"airport table of another shape",
         [](Scene& t, auto&) {
             const QString other = t.folder.file(QStringLiteral("other.nx1"));
             nalvor::db::createTableFile(other, nalvor::tableDef(QStringLiteral("LOGBOOK2")));
             t.airportSource = readFile(other);
             t.publish(Scene::controlText("6.06", kNewProgram, t.airportSource));
         },
         "your airport table is kept"},
        {"older version", [resign](Scene& t, auto&) { resign(t, "6.04"); }, "latest version"},
        {"same version", [resign](Scene& t, auto&) { resign(t, "6.05"); }, "latest version"},
        {"target outside the two files",
         [](Scene& t, auto&) {
             t.publish("nalvor-update 1\nversion 6.06\nfile {DF}/../../bin/nalvor " +
                       QByteArray::number(kNewProgram.size()) + ' ' + hexSha(kNewProgram) + " nalvor-6.06\n");
         },
         "outside"},
        {"program file a link",
         [](Scene& t, auto&) {
             const QString real = t.folder.file(QStringLiteral("bin/nalvor-real"));
             QFile::rename(t.programFile(), real);
             QFile::link(real, t.programFile());
         },
         "link"},
        {"broken connection", [](Scene& t, auto&) { t.server.cutOff = QStringLiteral("nalvor-6.06"); },
         "Failed to download updates"},
        {"server down",
         [](Scene&, nalvor::UpdateServer& s) {
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost, 0);
             s.folder.setPort(closed.serverPort());
         },
         "Could not connect"},
        {"plain http", [](Scene&, nalvor::UpdateServer& s) { s.folder.setScheme(QStringLiteral("http")); },
         "not an https address"},
        {"certificate not trusted", [](Scene&, nalvor::UpdateServer& s) { s.trusted.clear(); },
         "Could not connect"},
        {"no key built in", [](Scene&, nalvor::UpdateServer& s) { s.publicKey.clear(); }, "no key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        nalvor::UpdateServer config = t.updateServer();
        c.spoil(t, config);
        const QStringList filesBefore = t.programFolderFiles();
        const QByteArray programBefore = readFile(t.programFile());
        try {
            t.runUpdate(config);
            ADD_FAILURE() << "no error";
        } catch (const UpdateError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.says))) << e.text().toStdString();
        }
        EXPECT_EQ(readFile(t.programFile()), programBefore);
        EXPECT_EQ(t.programFolderFiles(), filesBefore);
        EXPECT_FALSE(QFile::exists(t.startedFile())); // no program was started
        EXPECT_EQ(t.airportRows("EGLL"), 1);
        EXPECT_EQ(t.airportRows("ZZZZ"), 0);
    }
}

TEST(WebUpdateTest, AProgramInAFolderTheUserCannotWriteIsNotUpdated)
{
    Scene t;
    // /proc cannot be written by anyone, root included.
    WebUpdate update(t.updateServer(), {QStringLiteral("/proc/nalvor"), t.dataFolder()},
                     QStringLiteral("6.05"));
    EXPECT_TRUE(update.programFolderProblem().contains(QStringLiteral("cannot write")));
    WebUpdate writable(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
    EXPECT_TRUE(writable.programFolderProblem().isEmpty());
}

// The wizard as the pilot goes through it: the airport question decides whether the airport table
// is downloaded, the restart question whether anything is applied.
TEST(UpdateWizardTest, ThePilotsAnswersDecideWhatIsApplied)
{
    using nalvor::UpdateWizard;
    using nalvor::ui::MsgKind;
    using nalvor::ui::MsgResult;
    struct Case
    {
        const char* name;
        MsgResult airports, restart;
        bool programReplaced, airportsReplaced;
    };
    const Case cases[] = {
        {"both", MsgResult::Yes, MsgResult::Yes, true, true},
        {"program only", MsgResult::No, MsgResult::Yes, true, false},
        {"restart declined", MsgResult::Yes, MsgResult::No, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        WebUpdate update(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
        std::unique_ptr<nalvor::UpdateRestart> restart;
        nalvor::UpdateHooks hooks{
            &t.live, [&restart](std::unique_ptr<nalvor::UpdateRestart> r) { restart = std::move(r); }};
        UpdateWizard wizard(update, hooks);
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Information, QStringLiteral("update your Airport Records database"),
                           c.airports)
            .expectMessage(MsgKind::Information, QStringLiteral("Nalvor will now be restarted"), c.restart);
        wizard.show();
        EXPECT_EQ(wizard.button(QWizard::NextButton)->text(), QStringLiteral("Start"));
        wizard.next();
        EXPECT_TRUE(wizard.findChild<QLabel*>(QStringLiteral("UpdateStatus"))
                        ->text()
                        .contains(QStringLiteral("A new version is available.")));
        EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("NewVersion"))->text(),
                  QStringLiteral("New version: 6.06"));
        wizard.next(); // update history
        wizard.next(); // licence: no way on before it is accepted
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
        wizard.findChild<QRadioButton*>(QStringLiteral("AcceptLicense"))->click();
        wizard.next(); // components
        wizard.next(); // the airport question, then the download
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard.currentId(), UpdateWizard::CompletePage);
        EXPECT_EQ(update.hasDownloaded(UpdateTarget::AirportTable), c.airports == MsgResult::Yes);
        wizard.button(QWizard::FinishButton)->click();

        EXPECT_EQ(readFile(t.programFile()) == kNewProgram, c.programReplaced);
        EXPECT_EQ(t.airportRows("ZZZZ") == 1, c.airportsReplaced);
        EXPECT_EQ(restart != nullptr, c.programReplaced); // the program is closed and the new one started
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
}

// Takes the wizard from its start through the check, the history and the accepted licence to the
// choice of components.
void walkToComponents(nalvor::UpdateWizard& wizard)
{
    wizard.show();
    wizard.next();
    wizard.next();
    wizard.next();
    wizard.findChild<QRadioButton*>(QStringLiteral("AcceptLicense"))->click();
    wizard.next();
}

TEST(UpdateWizardTest, NoNewerVersionEndsAtTheVersionPage)
{
    Scene t;
    WebUpdate update(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.06"));
    nalvor::UpdateWizard wizard(update, {&t.live, {}});
    wizard.show();
    wizard.next();
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("UpdateStatus"))->text(),
              QStringLiteral("You are using the latest version of Nalvor V6."));
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    EXPECT_EQ(wizard.button(QWizard::CancelButton)->text(), QStringLiteral("Exit"));
}

TEST(UpdateWizardTest, AProgramFolderTheUserCannotWriteOffersNoProgramInstall)
{
    Scene t;
    WebUpdate update(t.updateServer(), {QStringLiteral("/proc/nalvor"), t.dataFolder()},
                     QStringLiteral("6.05"));
    nalvor::UpdateWizard wizard(update, {&t.live, {}});
    walkToComponents(wizard);
    ASSERT_EQ(wizard.currentId(), nalvor::UpdateWizard::ComponentsPage);
    const auto* program = wizard.findChild<QCheckBox*>(QStringLiteral("ProgramComponent"));
    EXPECT_FALSE(program->isEnabled());
    EXPECT_FALSE(program->isChecked());
    EXPECT_TRUE(wizard.findChild<QLabel*>(QStringLiteral("ProgramFolderProblem"))
                    ->text()
                    .contains(QStringLiteral("a folder you cannot write to")));
}

TEST(UpdateWizardTest, AProgramOneByteShortIsReportedAndNothingRestarts)
{
    Scene t;
    t.server.files[QStringLiteral("nalvor-6.06")].chop(1);
    WebUpdate update(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
    bool closed = false;
    nalvor::UpdateWizard wizard(update, {&t.live, [&closed](auto) { closed = true; }});
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs
        .expectMessage(nalvor::ui::MsgKind::Information,
                       QStringLiteral("update your Airport Records database"), nalvor::ui::MsgResult::Yes)
        .expectMessage(nalvor::ui::MsgKind::Warning,
                       QStringLiteral("The downloaded file nalvor has been corrupted during download"));
    walkToComponents(wizard);
    wizard.next();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(readFile(t.programFile()), kOldProgram);
    EXPECT_EQ(t.airportRows("ZZZZ"), 0);
    EXPECT_FALSE(closed);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST(UpdateWizardTest, ClosingTheWizardDuringTheDownloadStopsItQuietly)
{
    Scene t;
    WebUpdate update(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
    nalvor::UpdateWizard wizard(update, {&t.live, {}});
    nalvor::ui::ScriptedDialogs dialogs; // no message when the pilot closed the wizard
    dialogs.expectMessage(nalvor::ui::MsgKind::Information,
                          QStringLiteral("update your Airport Records database"), nalvor::ui::MsgResult::Yes);
    walkToComponents(wizard);
    QObject::connect(wizard.findChild<QProgressBar*>(QStringLiteral("CurrentProgress")),
                     &QProgressBar::valueChanged, &wizard, [&wizard](int value) {
                         if (value > 0)
                             wizard.reject();
                     });
    wizard.next();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_TRUE(update.cancelled());
    EXPECT_FALSE(update.hasDownloaded(UpdateTarget::Program));
    EXPECT_EQ(readFile(t.programFile()), kOldProgram);
    EXPECT_EQ(t.airportRows("ZZZZ"), 0);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// The update as it really happens: once the wizard has installed the update and the program has
// closed its data, the installed program is started as a new process, and only one that reports
// that it has started replaces the old one. Any other is taken out again: the old program file and
// airport table come back, the pilot is told what happened, and the old program starts again.
TEST(UpdateWizardTest, OnlyAnInstalledProgramThatReportsItsStartReplacesTheOldOne)
{
    using nalvor::ui::MsgKind;
    using nalvor::ui::MsgResult;
    struct Case
    {
        const char* name;
        QByteArray program;
        int waitMs;
        const char* says; // the warning when it does not start
    };
    const Case cases[] = {
        {"a good program", kNewProgram, 20000, nullptr},
        {"a program that exits with status 3 at once", "#!/bin/sh\n# nalvor 6.06\nexit 3\n", 20000,
         "The new version of Nalvor did not start (it ended at once with status 3). The previous "
         "version was restored and is started again."},
        {"a program whose interpreter is missing", "#!/nonexistent/sh\n# nalvor 6.06 " + QByteArray(40, 'x'),
         20000, "did not start (it could not be started: No such file or directory)"},
        {"a program that never answers", "#!/bin/sh\n# nalvor 6.06\nexec sleep 60\n", 2000,
         "did not start (it had not answered after 2 seconds and was stopped)"},
        // A start-up message holds the main window back for as long as the pilot reads it.
        {"a program that waits for the pilot past the limit", kNewProgramAfterMessage, 1000, nullptr},
        {"a program that reports and ends at once", kNewProgram + "exit 0\n", 20000, nullptr},
        {"a program that is alive, then ends", kAliveProgram + "exit 4\n", 20000,
         "did not start (it ended with status 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.programSource = c.program;
        t.publish(Scene::controlText("6.06", c.program, t.newAirports));
        WebUpdate update(t.updateServer(), {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
        std::unique_ptr<nalvor::UpdateRestart> restart;
        nalvor::UpdateWizard wizard(update, {&t.live, [&restart](std::unique_ptr<nalvor::UpdateRestart> r) {
                                                 restart = std::move(r);
                                             }});
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Information, QStringLiteral("update your Airport Records database"),
                           MsgResult::Yes)
            .expectMessage(MsgKind::Information, QStringLiteral("Nalvor will now be restarted"),
                           MsgResult::Yes);
        if (c.says)
            dialogs.expectMessage(MsgKind::Warning, QString::fromLatin1(c.says));
        walkToComponents(wizard);
        wizard.next();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard.currentId(), nalvor::UpdateWizard::CompletePage);
        wizard.button(QWizard::FinishButton)->click();
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
        ASSERT_NE(restart, nullptr) << "the program is closed for the restart";
        // Until the new program has started, the old one is kept beside it.
        EXPECT_EQ(readFile(nalvor::UpdateRestart::previousFile(t.programFile())), kOldProgram);

        EXPECT_EQ(t.restart(*restart, c.waitMs), c.says == nullptr);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(t.programFolderFiles(), QStringList{QStringLiteral("nalvor")});
        EXPECT_EQ(t.dataFolderLeftovers(), QStringList());
        EXPECT_TRUE(QFileInfo(t.programFile()).isExecutable());
        if (!c.says) {
            EXPECT_EQ(t.startedWith(1), QByteArrayList{"1"});
            EXPECT_EQ(readFile(t.programFile()), c.program);
            EXPECT_EQ(t.airportsAfterRestart, t.newAirports);
        } else {
            // The very file replaced, not a copy of its rows.
            EXPECT_EQ(t.airportsAfterRestart, t.oldAirports);
            EXPECT_EQ(t.startedWith(1), QByteArrayList{"old "}) << "the old program is started again";
            EXPECT_EQ(readFile(t.programFile()), kOldProgram);
            EXPECT_EQ(t.airportRows("ZZZZ"), 0);
            EXPECT_EQ(t.airportRows("EGLL"), 1);
        }
    }
}

// A data folder whose settings are as an orderly end of the old program leaves them, so the real
// program starts without a rebuild or an update question.
void setUpDataFolderAsAnOrderlyEndLeavesIt(const QString& data)
{
    nalvor::setUpDataFolder(data);
    nalvor::IniFile ini(QDir(data).filePath(QStringLiteral("Nalvor.Ini")));
    nalvor::Settings settings(ini);
    settings.setNalClose(true);
    settings.setProdVer(QStringLiteral(NALVOR_VERSION));
    settings.setCheckUpdate(nalvor::today().addDays(30));
    settings.setLookupDate(QDate(2000, 1, 1));
}

// The real program, started by an update, says it has started once its main window is shown, and
// the old program file is then let go.
TEST(UpdateRestartTest, TheRealProgramReportsItsStartAndTheOldFileGoes)
{
    nalvor::test::TempDataFolder folder;
    // A script that runs the built program, whose data folder is then the one of the build's folder.
    const QString program = folder.file(QStringLiteral("nalvor"));
    writeFile(program, "#!/bin/sh\nexec '" NALVOR_PROGRAM "' \"$@\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString previous = nalvor::UpdateRestart::previousFile(program);
    writeFile(previous, kOldProgram);
    const QString data = nalvor::dataFolderFor(QFileInfo(QStringLiteral(NALVOR_PROGRAM)).absolutePath(),
                                               nalvor::localApplicationDataFolder());
    setUpDataFolderAsAnOrderlyEndLeavesIt(data);

    nalvor::UpdateRestart restart(program, QString());
    EXPECT_TRUE(restart.run(30000));
    EXPECT_FALSE(QFile::exists(previous));

    // The new program runs on until the pilot closes it; here it is ended.
    QLockFile lock(nalvor::SingleInstance().lockFilePath());
    qint64 pid = 0;
    QString host, application;
    ASSERT_TRUE(lock.getLockInfo(&pid, &host, &application));
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    EXPECT_EQ(::waitpid(pid_t(pid), nullptr, 0), pid_t(pid));
}

// A check that fails says what happened, once.
TEST(UpdateWizardTest, AFailedCheckSaysWhatHappenedOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(Scene&, nalvor::UpdateServer&)> spoil;
        const char* says;
        int couldNotConnect; // how often "Could not connect" is said
    };
    const Case cases[] = {
        {"no signature on the server",
         [](Scene& t, auto&) { t.server.files.erase(QStringLiteral("nalvor.update.sig")); },
         "The update information on the server is not signed: the server has no nalvor.update.sig.", 0},
        {"no control file on the server",
         [](Scene& t, auto&) { t.server.files.erase(QStringLiteral("nalvor.update")); },
         "Could not connect to update server or no update found on server ...", 1},
        {"plain http", [](Scene&, nalvor::UpdateServer& s) { s.folder.setScheme(QStringLiteral("http")); },
         "is not an https address", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        nalvor::UpdateServer config = t.updateServer();
        c.spoil(t, config);
        WebUpdate update(config, {t.programFile(), t.dataFolder()}, QStringLiteral("6.05"));
        nalvor::UpdateWizard wizard(update, {&t.live, {}});
        wizard.show();
        wizard.next();
        const QString shown = wizard.findChild<QLabel*>(QStringLiteral("UpdateStatus"))->text();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.says))) << shown.toStdString();
        EXPECT_EQ(shown.count(QStringLiteral("Could not connect")), c.couldNotConnect) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("corrupted"))) << shown.toStdString();
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    }
}

// The update with the old program as a process of its own, ended at a step of the install, the
// restart or the restore by a kill (the new program it started runs on) or by a power cut (every
// process ends and the temporary folder is emptied); then Nalvor is started by hand, twice. The
// program that runs is the old one, or the new one once it has reported its start, with the airport
// table that belongs to it, and nothing the update kept is left behind.
void endTheUpdateAtEachStepAndStartByHand(bool powerCut)
{
    struct Case
    {
        const char* step;
        const char* newKind; // how the new program behaves: see UpdateStandIn.cpp; "fail" ends at once
        const char* runs;    // the program a start by hand runs
    };
    const Case cases[] = {
        {"journal-written", "new", "old"},         {"previous-program-kept", "new", "old"},
        {"new-program-installed", "new", "old"},   {"airport-table-kept", "new", "old"},
        {"airport-table-installed", "new", "old"}, {"new-program-started", "hang", "old"},
        {"new-program-alive", "hang", "old"},      {"new-program-reported", "new", "new"},
        {"old-program-back", "fail", "old"},
    };
    const auto standIn = [](const char* version, const char* kind) {
        return QByteArray("#!/bin/sh\n# nalvor ") + version +
               "\nexec '" NALVOR_UPDATE_STAND_IN "' run \"$0\" " + kind + " \"$@\"\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (powerCut ? ", power cut" : ", kill"));
        Scene t;
        t.live.close();
        writeFile(t.programFile(), standIn("6.05", "old"));
        t.programSource = qstrcmp(c.newKind, "fail") == 0 ? QByteArray("#!/bin/sh\n# nalvor 6.06\nexit 3\n")
                                                          : standIn("6.06", c.newKind);
        t.publish(Scene::controlText("6.06", t.programSource, t.newAirports));
        const QString ran = t.folder.file(QStringLiteral("ran"));
        const QString hanging = t.folder.file(QStringLiteral("hanging"));

        QTemporaryDir temporary; // the old program's temporary folder
        QProcess old;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NALVOR_TEST_UPDATE_KILL_AT"), QString::fromLatin1(c.step));
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        old.setProcessEnvironment(environment);
        old.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        old.start(QStringLiteral(NALVOR_UPDATE_STAND_IN),
                  {QStringLiteral("update"), t.programFile(), t.dataFolder(), t.server.folder().toString(),
                   updateData("server.crt"), QString::fromLatin1(nalvor::test::publicKeyOf(kSeed).toHex()),
                   QStringLiteral("60000")});
        // The server answers from this process's event loop while the old program downloads.
        QEventLoop loop;
        QObject::connect(&old, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (old.state() != QProcess::NotRunning)
            loop.exec();
        ASSERT_EQ(old.state(), QProcess::NotRunning);
        ASSERT_EQ(old.exitStatus(), QProcess::CrashExit) << "the old program reached the step";

        qint64 hangingPid = 0;
        if (qstrcmp(c.newKind, "hang") == 0) {
            QElapsedTimer clock;
            clock.start();
            while (readFile(hanging).isEmpty() && !clock.hasExpired(10000))
                QThread::msleep(20);
            hangingPid = readFile(hanging).trimmed().toLongLong();
            ASSERT_GT(hangingPid, 0);
        }
        const auto endHanging = qScopeGuard([&hangingPid] {
            if (hangingPid > 0)
                ::kill(pid_t(hangingPid), SIGKILL);
        });
        if (powerCut) {
            if (hangingPid > 0)
                ::kill(pid_t(hangingPid), SIGKILL);
            ASSERT_TRUE(QDir(temporary.path()).removeRecursively());
        }

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            QProcess byHand;
            byHand.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            byHand.start(t.programFile(), {});
            ASSERT_TRUE(byHand.waitForFinished(30000));
            EXPECT_EQ(byHand.exitCode(), 0);
            EXPECT_EQ(readFile(ran).trimmed().split('\n').last(), QByteArray(c.runs));
            const bool isNew = qstrcmp(c.runs, "new") == 0;
            EXPECT_EQ(readFile(t.programFile()), isNew ? t.programSource : standIn("6.05", "old"));
            EXPECT_EQ(readFile(t.airportFile()), isNew ? t.newAirports : t.oldAirports);
            EXPECT_EQ(t.programFolderFiles(), QStringList{QStringLiteral("nalvor")});
            EXPECT_EQ(t.dataFolderLeftovers(), QStringList());
        }
    }
}

TEST(UpdateKillTest, AKillAtAnyStepLeavesAWorkingProgramAndItsAirportTable)
{
    endTheUpdateAtEachStepAndStartByHand(false);
}

TEST(UpdateKillTest, APowerCutAtAnyStepLeavesAWorkingProgramAndItsAirportTable)
{
    endTheUpdateAtEachStepAndStartByHand(true);
}

// The real program started by hand after the old one was killed while it waited: the new program,
// which never reported its start, puts the old program file and the very airport table file back
// and runs the old program in its place, which shows its main window.
TEST(UpdateKillTest, TheRealNewProgramStartedByHandPutsTheOldOneBackAndRunsIt)
{
    nalvor::test::TempDataFolder folder;
    const QString programFolder = folder.file(QStringLiteral("Logbook-update-kill"));
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString program = programFolder + QStringLiteral("/nalvor");
    const QByteArray real = readFile(QStringLiteral(NALVOR_PROGRAM));
    const QByteArray oldProgram = real + "\n# 6.05\n", newProgram = real + "\n# 6.06\n";
    const nalvor::UpdatePlacesOnDisk places(program);
    for (const auto& [path, bytes] :
         {std::pair{program, newProgram}, {places.previousProgram(), oldProgram}}) {
        writeFile(path, bytes);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString data = nalvor::dataFolderFor(programFolder, nalvor::localApplicationDataFolder());
    QDir(data).removeRecursively();
    const auto removeData = qScopeGuard([&data] { QDir(data).removeRecursively(); });
    setUpDataFolderAsAnOrderlyEndLeavesIt(data);
    // The airport table as the update left it: the old file under its second name, a new one live.
    const QString airports = nalvor::db::Database::findTableFile(data, QStringLiteral("LOGBOOK8"));
    const QByteArray oldAirports = readFile(airports);
    ASSERT_TRUE(QDir().mkpath(places.folder()));
    ASSERT_TRUE(nalvor::UpdateJournal{airports}.write(places.journal()));
    ASSERT_TRUE(QFile::rename(airports, nalvor::UpdatePlacesOnDisk::keptTable(airports)));
    nalvor::db::createTableFile(airports, nalvor::tableDef(QStringLiteral("LOGBOOK8")));

    const QTemporaryDir reports;
    const QString shown = reports.filePath(QStringLiteral("shown"));
    QProcess byHand;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NALVOR_TEST_UPDATE_KILL_AT"));
    byHand.setProcessEnvironment(environment);
    byHand.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    byHand.start(program, {nalvor::kReportStartedArgument + shown});
    ASSERT_TRUE(byHand.waitForStarted());
    const auto end = qScopeGuard([&byHand] {
        byHand.terminate();
        byHand.waitForFinished();
    });
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(shown) && byHand.state() == QProcess::Running && !clock.hasExpired(30000))
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(shown)) << "a main window was shown";
    // The process runs the file now named <program>, not the new one it was started from.
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(byHand.processId())), program);
    EXPECT_EQ(readFile(program), oldProgram);
    EXPECT_EQ(readFile(airports), oldAirports);
    EXPECT_FALSE(QFileInfo::exists(places.previousProgram()));
    EXPECT_FALSE(QFileInfo::exists(places.folder()));
    EXPECT_FALSE(QFileInfo::exists(nalvor::UpdatePlacesOnDisk::keptTable(airports)));
}

} // namespace
