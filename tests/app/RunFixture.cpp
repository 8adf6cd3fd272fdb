// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"

#include "Catalogue.h"
#include "Formats.h"
#include "OutputSetupDialog.h"
#include "TableFiles.h"
#include "core/Clock.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

namespace nalvor::test {

void RunFixture::SetUp()
{
    // Table files the installation lacks are created before the data module opens the folder, so
    // the open below finds them on disk.
    createMissingTableFiles(folder.path(), installedTables());
    dataModule = std::make_unique<TFormDM>(folder.path());
    // The global FormDM only borrows the module that dataModule owns; TearDown sets it back to
    // null before the module is destroyed.
    FormDM = dataModule.get();
    FormDM->nxDatabase1.open(folder.path(), programTables());
    DataPath = folder.path();
    // The shared state of the run is reset here, because a pilot name, date or flag set by one
    // test would otherwise carry into the next test of the same process.
    PilotName.clear();
    FirstDate = QDate();
    DataChanged = false;
    InConfirm = false;
    ResetWindows = false;
    TimeInHHMM = false;
    Formats() = FormatSettings();
}

void RunFixture::TearDown()
{
    // Deleting a null pointer does nothing, so tests that never called InitUserSettings pass
    // through here too; the null left behind lets the next test open its settings afresh.
    delete ::IniFile;
    ::IniFile = nullptr;
    FormDM = nullptr;
}

MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::SetUp()
{
    RunFixture::SetUp();
    InitUserSettings();
    UserSettings().setNalClose(true);
    UserSettings().setCheckUpdate(nalvor::today().addDays(30));
    UserSettings().setLookupDate(QDate(2000, 1, 1));
    window = std::make_unique<TFormMain>();
}

void MainWindowFixture::TearDown()
{
    // The window is destroyed first, while the settings file and the data module it was made with
    // still exist.
    window.reset();
    RunFixture::TearDown();
}

QStringList pdfPages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    // Pages are split at form feeds; a text such as "A\fB\f" gives "A", "B" and an empty last
    // piece, which the next lines drop.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

std::function<void(QDialog&)> pdfOutputTo(const QString& path)
{
    return [path](QDialog& dialog) {
        auto& form = static_cast<TFormPrintSetup&>(dialog);
        form.FileRB->setChecked(true);
        // setChecked emits no clicked signal, so the form's click handler is called directly.
        form.FileRBClick();
        form.cboxFormat->setCurrentIndex(0); // PDF
        form.editFileName->setText(path);
        form.bbtnOKClick();
    };
}

QStringList indexNames(const QString& table)
{
    FormDM->nxDatabase1.forgetTableInfo();
    QStringList names;
    for (const auto& index : FormDM->nxDatabase1.tableInfo(table).def.indexes)
        names << index.name;
    // Both lists sort without regard to case, so the file's list and the definition's list can be
    // compared directly.
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList catalogueIndexNames(const QString& table)
{
    QStringList names;
    for (const auto& index : tableDef(table).indexes)
        names << index.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace nalvor::test
