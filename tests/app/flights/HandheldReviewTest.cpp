// SPDX-License-Identifier: GPL-3.0-or-later
#include "flights/HandheldReview.h"
#include "Catalogue.h"
#include "Formats.h"
#include "RunFixture.h"
#include "aircraft/AircraftEditor.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "tools/Calculator.h"

#include "db/Database.h"
#include "printing/SelectionDialog.h"
#include "support/ReportedErrors.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using nalvor::db::Dataset;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

// Changes the companion's file as the companion, or a program of the pilot's, would.
void changeSyncFile(const QString& folder, const QString& sql)
{
    // Shared access lets the statement write to the companion's file. The connection is local to
    // this call, so the change is made before the caller goes on to open or convert the file.
    nalvor::db::Database sync;
    sync.open(folder, {nalvor::kHandheldSyncTable}, nalvor::db::Access::Shared);
    sync.execute(sql);
}

// Tests use this count to tell whether the companion's file was emptied after an append (0) or
// left as it was (4 for the test file, 5 once a flight is added).
int syncRows(const QString& folder)
{
    nalvor::db::Database sync;
    // Read-only access, so counting can never change the file being checked.
    sync.open(folder, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
    return sync.scalar(QStringLiteral("SELECT count(*) FROM PLogbook1")).toInt();
}

// Builds the review form directly, with no main window, after setting the handheld globals to a
// Palm whose synchronisation file sits in the data folder.
class HandheldReviewTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        // With times shown as hours and minutes, a stored 60 appears in the edits as "1:00", as
        // the first test checks both ways.
        TimeInHHMM = true;
        // With ConfirmSaved on, posting an amended record asks "Record amended. Are you sure",
        // which every posting test scripts.
        ConfirmSaved = true;
        HandheldKind = 1;
        HandheldName = QStringLiteral("Palm");
        // The synchronisation file is looked for in the data folder, which is where syncPath puts
        // the test's copy.
        HandheldPath = DataPath;
        HandheldRecordMode = 0;
        // G-ABCD is the aircraft the unknown registration is corrected to. Its hourly cost of 120
        // is the value an amended record's COST is expected to keep.
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, COST_HR) VALUES ('G-ABCD', 'PA28', 'FSP', 120)"));
        syncPath = QDir(DataPath).filePath(QStringLiteral("PLogbook1.nx1"));
    }

    // Both forms are destroyed before the base fixture's teardown runs.
    void TearDown() override
    {
        review.reset();
        editor.reset();
        RunFixture::TearDown();
    }

    // The review of the file made from the test CSV, changed first by changeSql when given: the
    // unknown registration corrected, the bad duration reported.
    void openReview(const QString& changeSql = {})
    {
        // QFile::copy refuses to overwrite an existing file, so a leftover copy fails the
        // assertion instead of being reused.
        ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
        if (!changeSql.isEmpty()) {
            // The copy is made writable by its owner before changeSyncFile writes to it.
            QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
            changeSyncFile(DataPath, changeSql);
        }
        // The script lives only for this function. The four dialogs it lists must all come, in
        // this order, while the review is constructed: the question about G-ZZZZ answered No, the
        // corrected registration typed in lower case, then the two warnings for the circuits
        // flight.
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Error, QStringLiteral("A/C Registration G-ZZZZ is not in your Aircraft"),
                           MsgResult::No)
            .expectInput(QStringLiteral("Please enter the correct Registration:"), QStringLiteral("g-abcd"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has an invalid entry: L:30"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has no basic flight time entered."));
        // Constructing the form converts the file into staged records. Showing and activating it
        // lets focus and key clicks reach its edits.
        review = std::make_unique<TPFormFlRec>();
        review->show();
        QApplication::setActiveWindow(review.get());
    }

    // selectAll makes the typed text replace the field's contents instead of adding to them.
    // Return then commits the text to the record.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void click(const char* name)
    {
        // findChild matches the button's object name and returns null when there is no such
        // button.
        QTest::mouseClick(review->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Reads the first column of the query's first row as an integer, on the application's own
    // connection.
    int count(const QString& sql) { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    QString syncPath;
    std::unique_ptr<TPFormFlRec> review;
    std::unique_ptr<TFormFlRec> editor;
};

} // namespace

TEST_F(HandheldReviewTest, PilotAmendsAStagedRecordAppendsAllAndFindsThemInTheFlightEditor)
{
    // A dearer aircraft that the review's aircraft list may rest on while a record is amended.
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, COST_HR) VALUES ('G-WXYZ', 'C172', 'FSP', 300)"));
    // G-WXYZ is added before the review opens, so the review's aircraft list holds both aircraft.
    openReview();
    ASSERT_TRUE(HandheldConversionOK);
    EXPECT_EQ(review->windowTitle(), DataTitle + QStringLiteral(" Palm Flight Records"));
    // After conversion the label reads "N Palm Records"; after an append it reads "N Palm Flight
    // Records" (see the 0 below).
    EXPECT_EQ(review->Label30->text(), QStringLiteral("4 Palm Records"));
    // The insert button is hidden: staged records only come from the file.
    EXPECT_FALSE(review->findChild<QPushButton*>(QStringLiteral("NavInsert"))->isVisible());

    // The circuits flight: its dual time was typed wrongly on the handheld.
    Dataset& staged = *review->nxTable1;
    ASSERT_TRUE(staged.locate({QStringLiteral("REMARKS")}, {QStringLiteral("CIRCUITS")}));
    // The dual time rejected at conversion (the "L:30" warning) leaves the dual duration at zero.
    EXPECT_EQ(review->findChild<QLineEdit*>(QStringLiteral("DDUR"))->text(), QStringLiteral("0:00"));
    // Moves the aircraft list's cursor to G-WXYZ, at 300 an hour. The cost check below then shows
    // that the amended record keeps its own aircraft's rate of 120 and does not take the rate from
    // the list's current row.
    ASSERT_TRUE(review->nxTable2->findKey({QStringLiteral("G-WXYZ")}));
    // Typing one hour into DP4 recomputes the dual total, so DDUR changes from 0:00 to 1:00.
    type(review->findChild<QLineEdit*>(QStringLiteral("DP4")), QStringLiteral("1:00"));
    EXPECT_EQ(review->findChild<QLineEdit*>(QStringLiteral("DDUR"))->text(), QStringLiteral("1:00"));
    EXPECT_EQ(staged.value(QStringLiteral("COST")).toDouble(), 120.0);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
            .expectMessage(MsgKind::Information, QStringLiteral("Flight details amended."));
        click("NavPost");
    }
    // A confirmed post leaves the staged table in browse, no longer editing.
    EXPECT_EQ(staged.state(), Dataset::State::Browse);

    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(
                QStringLiteral("Are you sure you want to add these Palm Flight Records to your Flight "
                               "Records Database?"),
                MsgResult::Yes)
            .expectMessage(MsgKind::Information,
                           QStringLiteral("4 Palm Records added to your Flight Records Database."));
        // Appending asks first, then reports all four records added, including the one amended
        // above.
        click("BtnPalm");
    }
    EXPECT_EQ(review->Label30->text(), QStringLiteral("0 Palm Flight Records"));
    // A successful append empties the staging table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 0);
    review->close();
    review.reset();
    {
        // The companion's file is emptied too, once its flights are in the flight records.
        nalvor::db::Database sync;
        sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
        EXPECT_EQ(sync.scalar(QStringLiteral("SELECT count(*) FROM PLogbook1")).toInt(), 0);
    }

    // A new flight editor reads the flight records, so this shows what the append wrote.
    editor = std::make_unique<TFormFlRec>();
    Dataset& flights = *editor->nxTable1;
    EXPECT_EQ(flights.recordCount(), 4);
    ASSERT_TRUE(flights.locate({QStringLiteral("REMARKS")}, {QStringLiteral("CIRCUITS")}));
    // The "1:00" typed in the review is stored as 60 minutes, and DDUR follows it.
    EXPECT_EQ(flights.value(QStringLiteral("DP4")).toInt(), 60);
    EXPECT_EQ(flights.value(QStringLiteral("DDUR")).toInt(), 60);
    EXPECT_EQ(flights.value(QStringLiteral("TYPE")).toString(), QStringLiteral("PA28"));
    ASSERT_TRUE(flights.locate({QStringLiteral("REMARKS")}, {QStringLiteral("NIGHT XC.2ILS 1NDB")}));
    // The night flight's time comes through as 90 minutes of night duration.
    EXPECT_EQ(flights.value(QStringLiteral("NDUR")).toInt(), 90);
}

TEST_F(HandheldReviewTest, AnAppendThatFailsChangesNothingAndSaysSo)
{
    openReview();
    // The flight records' file refuses the write: a record already holds the id the append needs
    // would be an engine detail, so the table is dropped from the connection instead.
    FormDM->nxDatabase1.detach(QStringLiteral("LOGBOOK1"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure you want to add these"), MsgResult::Yes)
            .expectMessage(MsgKind::Error, QStringLiteral("Palm Flight Records were not added to your Flight "
                                                          "Records Database due to an error."));
        click("BtnPalm");
    }
    // The table is attached again before counting, so the counts read the real tables.
    FormDM->nxDatabase1.attach(QStringLiteral("LOGBOOK1"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 0);
    // A failed append leaves all four records staged and nothing in the flight records.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 4);
    EXPECT_EQ(review->Label30->text(), QStringLiteral("4 Palm Flight Records"));
    {
        // Closing the review while records are still staged warns that they stay staged.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("4 Palm records have not been added to your Flight "
                                             "Records Database. They stay staged"));
        review->close();
    }
}

TEST_F(HandheldReviewTest, AHostileFileIsRefusedWithNothingChanged)
{
    // Each step is done by hand here, because openReview's script expects a conversion and not a
    // refusal.
    ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
    QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
    {
        nalvor::db::Database sync;
        sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::Shared);
        // A trigger in the companion's file is enough for the file to be refused.
        sync.execute(
            QStringLiteral("CREATE TRIGGER PLogbook1.wipe AFTER DELETE ON PLogbook1 BEGIN SELECT 1; END"));
    }
    // A record staged before the refusal. The check below shows that the refusal does not clear
    // the staging table.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO TLOGBOOK1 (REGIST, REMARKS) VALUES ('G-ABCD', 'KEPT')"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error,
                              QStringLiteral("Your Palm synchronisation file cannot be imported: "
                                             "PLogbook1.nx1 holds trigger wipe"));
        // Constructing the form makes the check, and the refusal is the only dialog it shows.
        review = std::make_unique<TPFormFlRec>();
    }
    EXPECT_FALSE(HandheldConversionOK);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1 WHERE REMARKS = 'KEPT'")), 1);
    nalvor::db::Database sync;
    sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
    // The refused file still holds all four of its rows.
    EXPECT_EQ(sync.scalar(QStringLiteral("SELECT count(*) FROM PLogbook1")).toInt(), 4);
}

TEST_F(HandheldReviewTest, TwoDigitApproachCountsAreWrittenAndRemovedWhole)
{
    openReview();
    Dataset& staged = *review->nxTable1;
    ASSERT_TRUE(staged.locate({QStringLiteral("REMARKS")}, {QStringLiteral("NIGHT XC.2ILS 1NDB")}));
    // Each case gives the ILS and NDB counts typed into the approach box and the remarks expected
    // afterwards. The cases run in order on the same record, so each one starts from the remarks
    // the previous case left.
    struct Case
    {
        const char* ils;
        const char* ndb;
        const char* remarks;
    };
    // The record starts as "NIGHT XC.2ILS 1NDB". With 12 and 10, the old ".2ILS 1NDB" must go
    // completely. With 0 and 0, the next case must remove the two-digit "12ILS 10NDB" and leave
    // "NIGHT XC". With 11 and 0, only ".11ILS" is written, since a zero count writes nothing.
    const Case cases[] = {
        {"12", "10", "NIGHT XC.12ILS 10NDB"},
        {"0", "0", "NIGHT XC"},
        {"11", "0", "NIGHT XC.11ILS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remarks);
        review->DBEdit9->setFocus();
        review->DBEdit9->selectAll();
        // Typing Y into this edit opens the approach box; the assertion below checks that it
        // appeared.
        QTest::keyClicks(review->DBEdit9, QStringLiteral("Y"));
        ASSERT_TRUE(review->AppBox->isVisible());
        type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit21")), QString::fromLatin1(c.ils));
        type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit23")), QString::fromLatin1(c.ndb));
        // OK closes the box and writes the counts into the remarks.
        click("AppBoxOK");
        EXPECT_FALSE(review->AppBox->isVisible());
        EXPECT_EQ(staged.value(QStringLiteral("REMARKS")).toString(), QString::fromLatin1(c.remarks));
    }
    // The record is still being edited after the loop, so cancelling it gives this message.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    click("NavCancel");
}

// The record page's date picker shows a staged flight's date as its grid shows it: in the pilot's
// date format.
TEST_F(HandheldReviewTest, TheDatePickerShowsTheDateAsTheGridDoes)
{
    // The pilot's format uses mm for the month. The picker must show it as Qt's MM.dd.yyyy: 15
    // March of a year would show as 03.15 followed by the year.
    nalvor::Formats().shortDateFormat = QStringLiteral("mm.dd.yyyy");
    openReview();
    Dataset& staged = *review->nxTable1;
    ASSERT_TRUE(staged.locate({QStringLiteral("REMARKS")}, {QStringLiteral("CIRCUITS")}));
    const QDate date = staged.value(QStringLiteral("DATE")).toDate();
    ASSERT_TRUE(date.isValid());
    const auto* picker = review->findChild<nalvor::ui::DateEdit*>(QStringLiteral("wwDBDateTimePicker1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(), date.toString(QStringLiteral("MM.dd.yyyy")));
    const QAbstractItemModel* grid = review->wwDBGrid1->model();
    // Column 0 of the grid's current row is the date column. It must show the same text as the
    // picker.
    EXPECT_EQ(grid->index(staged.currentRow(), 0).data().toString(), picker->text());
}

// Only times typed in this edit are held against the flight's durations: a record saved with its
// times untouched is not asked about them.
TEST_F(HandheldReviewTest, TheDurationQuestionFollowsTimesTypedInThisEdit)
{
    // The first flight's arrival is half an hour later than its 1:30 of flight time says.
    openReview(QStringLiteral("UPDATE PLogbook1 SET Arr = '11:30' WHERE Dep = '09:30'"));
    // The test's first flight, now with an arrival that disagrees with its flight time.
    Dataset& staged = *review->nxTable1;
    ASSERT_TRUE(staged.locate({QStringLiteral("DEP")}, {QStringLiteral("09:30")}));
    // Only the remarks are typed, so posting below asks the confirmation and nothing about
    // durations.
    type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit8")), QStringLiteral("XC"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
            .expectMessage(MsgKind::Information, QStringLiteral("Flight details amended."));
        click("NavPost");
    }
    EXPECT_EQ(staged.value(QStringLiteral("REMARKS")).toString(), QStringLiteral("XC"));

    // A departure time typed in this edit makes the durations be checked against the times when
    // posting.
    type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit6")), QStringLiteral("1145"));
    ScriptedDialogs dialogs;
    // Answering No to the duration warning keeps the record in edit. The cancelled message belongs
    // to the NavCancel click below, which is still inside this script's scope.
    dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
        .expectMessage(MsgKind::Warning, QStringLiteral("does not equal the duration calculated"),
                       MsgResult::No)
        .expectMessage(QStringLiteral("Amendments cancelled."));
    click("NavPost");
    EXPECT_EQ(staged.state(), Dataset::State::Edit);
    click("NavCancel");
}

// A place or name list that cannot be read (the flight records gone from the connection) is
// reported; the staged records are reviewed all the same.
TEST_F(HandheldReviewTest, AListThatCannotBeReadIsReportedAndTheReviewOpens)
{
    // With the flight records detached, filling a place or name list from them fails.
    FormDM->nxDatabase1.detach(QStringLiteral("LOGBOOK1"));
    {
        // Counts the errors reported while the review opens: exactly one, and the review opens
        // anyway.
        nalvor::test::ReportedErrors reported;
        openReview();
        EXPECT_EQ(reported.count(), 1);
    }
    // Attached again, so later tests see the flight records.
    FormDM->nxDatabase1.attach(QStringLiteral("LOGBOOK1"));
    EXPECT_TRUE(HandheldConversionOK);
    EXPECT_TRUE(review->isVisible());
    EXPECT_EQ(review->Label30->text(), QStringLiteral("4 Palm Records"));
}

namespace {

// Opens the review through the main window's menu item, as a pilot would. Each test starts from a
// fresh, writable copy of the test file.
class HandheldMenuTest : public nalvor::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        HandheldEnabled = true;
        HandheldKind = 1;
        HandheldName = QStringLiteral("Palm");
        syncPath = QDir(DataPath).filePath(QStringLiteral("PLogbook1.nx1"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
        QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
    }

    void TearDown() override
    {
        // HandheldEnabled is a global, so it is turned off again for the tests that follow.
        HandheldEnabled = false;
        MainWindowFixture::TearDown();
    }

    // Both registrations of the file are aircraft records: converting asks nothing of them.
    static void addAircraft()
    {
        // With both registrations known, conversion shows only the two warnings.
        FormDM->nxDatabase1.execute(
            QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', 'PA28', "
                           "'FSP'), ('G-ZZZZ', 'C152', 'FSP')"));
    }

    // The warnings the file gives for its circuits flight.
    static void expectConversionWarnings(ScriptedDialogs& dialogs)
    {
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("has an invalid entry: L:30"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has no basic flight time entered."));
    }

    static void click(QDialog& form, const char* name)
    {
        // A static helper, so it can be used in the callbacks that receive the review form.
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    static int count(const QString& sql) { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    QString syncPath;
};

} // namespace

// The File menu item shows the review only when the file passed its checks and every row was staged.
TEST_F(HandheldMenuTest, FileMenuOpensTheReviewOnlyForASoundFile)
{
    // The same two aircraft that addAircraft inserts.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', 'PA28', "
                       "'FSP'), ('G-ZZZZ', 'C152', 'FSP')"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("has an invalid entry: L:30"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has no basic flight time entered."))
            .expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) {
                EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label30"))->text(),
                          QStringLiteral("4 Palm Records"));
            });
        window->FormShow(window->MPalmRecs);
    }
    {
        nalvor::db::Database sync;
        sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::Shared);
        // A view in the companion's file is refused in the same way as a trigger.
        sync.execute(QStringLiteral("CREATE VIEW PLogbook1.v AS SELECT * FROM PLogbook1"));
    }
    ScriptedDialogs dialogs;
    dialogs.expectMessage(
        MsgKind::Error,
        QStringLiteral("Your Palm synchronisation file cannot be imported: PLogbook1.nx1 holds view v"));
    // The second opening is refused with this single error.
    window->FormShow(window->MPalmRecs);
    // The four records staged by the first opening are still there after the refusal.
    EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")).toInt(), 4);
}

// Every flight of the file needs a real date, written as ten characters: one that is not refuses
// the whole file before anything is staged or appended.
TEST_F(HandheldMenuTest, AFlightWithoutARealDateRefusesTheWholeFile)
{
    addAircraft();
    // Each value makes the second row's date unusable: no value, an empty string, trailing
    // characters, or a date with a time. Each case overwrites the previous case's value, so only
    // one bad date is present at a time.
    for (const char* date : {"NULL", "''", "'2026-03-15xyz'", "'2026-03-15T10:00'"}) {
        SCOPED_TRACE(date);
        changeSyncFile(DataPath, QStringLiteral("UPDATE PLogbook1 SET Date = %1 WHERE Dep = '10:00'")
                                     .arg(QString::fromLatin1(date)));
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error,
                              QStringLiteral("Your Palm synchronisation file cannot be imported: In "
                                             "PLogbook1.nx1, the field Date of row 2 is not a date."));
        window->FormShow(window->MPalmRecs);
        // No dialog is left unshown: the error was the only one, and no warnings or review form
        // came.
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 0);
        // The refused file keeps all four rows.
        EXPECT_EQ(syncRows(DataPath), 4);
    }
}

// Flight times the file leaves without a value are no time: only the real faults are reported.
TEST_F(HandheldMenuTest, DurationsLeftOutAreNoTime)
{
    addAircraft();
    // Every duration column the file may leave out is set to no value.
    changeSyncFile(DataPath, QStringLiteral("UPDATE PLogbook1 SET DayP1S = NULL, DayP2 = NULL, NightP1S = "
                                            "NULL, NightP2 = NULL, NightDual = NULL, Inst = NULL"));
    ScriptedDialogs dialogs;
    expectConversionWarnings(dialogs);
    dialogs.expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) {
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label30"))->text(),
                  QStringLiteral("4 Palm Records"));
    });
    window->FormShow(window->MPalmRecs);
    // Only the circuits flight's two warnings come; no warnings about the missing values.
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // Missing durations count as zero, so the dual and night totals add up to 270 minutes across
    // the four flights.
    EXPECT_EQ(count(QStringLiteral("SELECT sum(DDUR) + sum(NDUR) FROM TLOGBOOK1")), 90 + 60 + 0 + 120);
}

// A file that is a link to another file is neither read nor emptied through the link: refused when
// the review opens, and when it is put in place of the file while the review is open.
TEST_F(HandheldMenuTest, ALinkedFileIsNeitherReadNorEmptied)
{
    addAircraft();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The real file moves to another folder, and a link to it takes its place.
    ASSERT_TRUE(QFile::rename(syncPath, QDir(elsewhere.path()).filePath(QStringLiteral("PLogbook1.nx1"))));
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath(QStringLiteral("PLogbook1.nx1")), syncPath));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MsgKind::Error, QStringLiteral("Your Palm synchronisation file cannot be imported: PLogbook1.nx1 "
                                           "is a link to another file"));
        window->FormShow(window->MPalmRecs);
        // The link is refused before any conversion warning is shown.
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 0);

    // The link is replaced by a real copy, so this opening converts normally.
    ASSERT_TRUE(QFile::remove(syncPath));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
    ScriptedDialogs dialogs;
    expectConversionWarnings(dialogs);
    dialogs.expectForm(QStringLiteral("PFormFlRec"), [&](QDialog& form) {
        // The real file is swapped for the link while the review is open, so the append must check
        // the file again at that point.
        ASSERT_TRUE(QFile::remove(syncPath));
        ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath(QStringLiteral("PLogbook1.nx1")), syncPath));
        click(form, "BtnPalm");
        form.close();
    });
    // The append's error names the link. Closing then warns that the four records stay staged.
    dialogs.expectMessage(QStringLiteral("Are you sure you want to add these"), MsgResult::Yes)
        .expectMessage(MsgKind::Error,
                       QStringLiteral("Palm Flight Records were not added to your Flight Records Database "
                                      "due to an error.\n\nPLogbook1.nx1 is a link to another file; a "
                                      "synchronisation file is never read or emptied through it. Please "
                                      "remove the link."))
        .expectMessage(MsgKind::Warning, QStringLiteral("4 Palm records have not been added"));
    window->FormShow(window->MPalmRecs);
    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 4);
    // The file behind the link still has its four rows: nothing was emptied through the link.
    EXPECT_EQ(syncRows(elsewhere.path()), 4);
}

// Each staged record shows its own registration, though its aircraft is not the first of the list
// (which the list is filled with after the conversion), and its registration was typed in lower
// case on the handheld. Opening, moving and closing without a change asks nothing and writes
// nothing.
TEST_F(HandheldMenuTest, TheReviewShowsEachRecordsAircraftAndLeavesItUntouched)
{
    // G-ABCD is a C152 here, and G-WXYZ is neither the first aircraft nor G-ABCD.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', 'C152', 'FSP'), "
                       "('G-WXYZ', 'PA28', 'FSP'), ('G-ZZZZ', 'C152', 'FSP')"));
    // Lists each staged record's registration, type and category in date order, so the result can
    // be compared as one string.
    const auto staged = [] {
        return FormDM->nxDatabase1
            .scalar(QStringLiteral("SELECT group_concat(REGIST || ' ' || TYPE || ' ' || CAT, ', ') FROM "
                                   "(SELECT * FROM TLOGBOOK1 ORDER BY DATE)"))
            .toString();
    };
    // total_changes counts the rows changed on this connection, so an unchanged count means
    // nothing was written.
    const QString writes = QStringLiteral("SELECT total_changes()");
    for (const char* regist : {"G-WXYZ", "g-wxyz"}) {
        SCOPED_TRACE(regist);
        // Clears the records staged by the previous round, so that each round converts the file
        // again.
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM TLOGBOOK1"));
        QFile::remove(syncPath);
        ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
        QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
        // Gives the flight departing at 09:30 the round's registration: upper case first, then
        // lower case.
        changeSyncFile(DataPath, QStringLiteral("UPDATE PLogbook1 SET Regist = '%1' WHERE Dep = '09:30'")
                                     .arg(QString::fromLatin1(regist)));
        int writesBefore = 0;
        ScriptedDialogs dialogs;
        expectConversionWarnings(dialogs);
        dialogs.expectForm(QStringLiteral("PFormFlRec"), [&](QDialog& form) {
            auto& review = static_cast<TPFormFlRec&>(form);
            const auto* type = form.findChild<QLineEdit*>(QStringLiteral("DBEdit7"));
            // Whichever case was typed, the record shows G-WXYZ with its PA28 type.
            EXPECT_EQ(review.wwDBLookupCombo1->currentText(), QStringLiteral("G-WXYZ"));
            EXPECT_EQ(type->text(), QStringLiteral("PA28"));
            // Read inside the callback, after conversion, so that only writes made while moving
            // count.
            writesBefore = count(writes);
            QStringList shown;
            // Three steps forward and back to the first record. Each record must show its own
            // aircraft.
            for (const char* button : {"NavNext", "NavNext", "NavNext", "NavFirst"}) {
                click(form, button);
                shown << review.wwDBLookupCombo1->currentText() + u' ' + type->text();
            }
            EXPECT_EQ(shown, (QStringList{QStringLiteral("G-ZZZZ C152"), QStringLiteral("G-ABCD C152"),
                                          QStringLiteral("G-ABCD C152"), QStringLiteral("G-WXYZ PA28")}));
            form.close();
        });
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("4 Palm records have not been added"));
        window->FormShow(window->MPalmRecs);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(count(writes), writesBefore);
        // The lower-case registration is staged as G-WXYZ with its own type and category.
        EXPECT_EQ(staged(),
                  QStringLiteral("G-WXYZ PA28 FSP, G-ZZZZ C152 FSP, G-ABCD C152 FSP, G-ABCD C152 FSP"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 0);
        EXPECT_EQ(syncRows(DataPath), 4);
    }
}

// Appended flights older than every stored one start the logbook, for the reports that begin there.
TEST_F(HandheldMenuTest, AppendedFlightsMoveTheFirstDateBack)
{
    addAircraft();
    // One stored flight, dated later than every flight in the file.
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAPT, \"FROM\", \"TO\", DP1, DDUR) VALUES ('2026-05-01', "
        "'G-ABCD', 'PA28', 'SELF', 'EGKB', 'EGTK', 60, 60)"));
    // FirstDate starts from the stored flight.
    UpdateFirstDate();
    ASSERT_EQ(FirstDate, QDate(2026, 5, 1));
    ScriptedDialogs dialogs;
    expectConversionWarnings(dialogs);
    dialogs.expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) { click(form, "BtnPalm"); });
    dialogs.expectMessage(QStringLiteral("Are you sure you want to add these"), MsgResult::Yes)
        .expectMessage(MsgKind::Information, QStringLiteral("4 Palm Records added"));
    window->FormShow(window->MPalmRecs);
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // After the append, the first date is the file's earliest flight, both in the global and in
    // the saved settings.
    EXPECT_EQ(FirstDate, QDate(2026, 3, 14));
    EXPECT_EQ(UserSettings().firstDate(), QDate(2026, 3, 14));
}

// Records corrected in the review and left staged are reviewed again when the pilot keeps them, and
// appended with their corrections. The companion's file is emptied only when it holds just the
// flights they were staged from.
TEST_F(HandheldMenuTest, StagedRecordsKeptAtTheQuestionAreReviewedAndAppended)
{
    addAircraft();
    // rowsLeft is how many rows the companion's file should hold after the append: 0 when it is
    // emptied, 5 when an added flight leaves it as it is.
    struct Case
    {
        const char* name;
        QString change; // of the companion's file, while the records are staged
        int rowsLeft;
    };
    const Case cases[] = {
        {"the file as it was", {}, 0},
        {"a flight more in the file",
         QStringLiteral(
             "INSERT INTO PLogbook1 (Date, Regist, Capt, \"From\", \"To\", Dep, Arr, DayP1) VALUES "
             "('2026-03-18', 'G-ABCD', 'SELF', 'EGKB', 'EGTK', '08:00', '09:00', '1:00')"),
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flight records appended by the previous case.
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK1"));
        QFile::remove(syncPath);
        ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
        QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
        {
            ScriptedDialogs dialogs;
            expectConversionWarnings(dialogs);
            // The first opening amends one record's remarks, posts the change and closes the
            // review, leaving all four records staged.
            dialogs.expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) {
                auto& review = static_cast<TPFormFlRec&>(form);
                ASSERT_TRUE(review.nxTable1->locate({QStringLiteral("DEP")}, {QStringLiteral("09:30")}));
                auto* remarks = form.findChild<QLineEdit*>(QStringLiteral("DBEdit8"));
                remarks->setFocus();
                QTest::keyClicks(remarks, QStringLiteral("CORRECTED"));
                click(form, "NavPost");
                form.close();
            });
            dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
                .expectMessage(MsgKind::Information, QStringLiteral("Flight details amended."))
                .expectMessage(MsgKind::Warning, QStringLiteral("4 Palm records have not been added"));
            window->FormShow(window->MPalmRecs);
            EXPECT_EQ(dialogs.pendingCount(), 0);
        }
        // The file is changed only while the records are staged, between the two openings.
        if (!c.change.isEmpty())
            changeSyncFile(DataPath, c.change);

        ScriptedDialogs dialogs;
        // Answering No keeps the staged records instead of converting the file again.
        dialogs.expectMessage(
            QStringLiteral("Do you wish to discard them and convert your Palm records again?"),
            MsgResult::No);
        dialogs.expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) {
            // The same four records are reviewed again, without the conversion warnings.
            EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label30"))->text(),
                      QStringLiteral("4 Palm Records"));
            click(form, "BtnPalm");
        });
        dialogs.expectMessage(QStringLiteral("Are you sure you want to add these"), MsgResult::Yes)
            .expectMessage(MsgKind::Information, QStringLiteral("4 Palm Records added"));
        // A file that holds more than the staged flights is not emptied, and the pilot is told so.
        if (c.rowsLeft > 0)
            dialogs.expectMessage(MsgKind::Warning, QStringLiteral("has been left as it is"));
        window->FormShow(window->MPalmRecs);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 4);
        // The correction made in the first opening is appended.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE REMARKS = 'CORRECTED'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 0);
        EXPECT_EQ(syncRows(DataPath), c.rowsLeft);
    }
}

// The review has the editors' commands: the calculator, help, the record commands of its Flights
// menu (the staged records are never added to here), and File > Print.
TEST_F(HandheldMenuTest, TheReviewHasTheEditorsCommands)
{
    addAircraft();
    ScriptedDialogs dialogs;
    expectConversionWarnings(dialogs);
    dialogs.expectForm(QStringLiteral("PFormFlRec"), [this, &dialogs](QDialog& form) {
        auto& review = static_cast<TPFormFlRec&>(form);
        // Looks up a menu action by object name; returns null when the form has no such action.
        auto action = [&form](const char* name) {
            return form.findChild<QAction*>(QString::fromLatin1(name));
        };
        for (const char* name :
             {"First1", "Last1", "Next1", "Prior1", "Delete1", "Save1", "Cancel1", "Print1"})
            ASSERT_NE(action(name), nullptr) << name;
        // There is no add or copy command, since staged records only come from the file.
        EXPECT_EQ(action("Add1"), nullptr);
        EXPECT_EQ(action("Copy1"), nullptr);
        // The menu bar's first menu is taken as File. It must hold the main window's calculator
        // action and this form's print action.
        const QList<QAction*> fileMenu = form.findChild<QMenuBar*>()->actions().first()->menu()->actions();
        EXPECT_TRUE(fileMenu.contains(window->Calculator1));
        EXPECT_TRUE(fileMenu.contains(action("Print1")));

        Dataset& staged = *review.nxTable1;
        action("Last1")->trigger();
        EXPECT_EQ(staged.currentRow(), staged.recordCount() - 1);
        action("First1")->trigger();
        EXPECT_EQ(staged.currentRow(), 0);
        action("Next1")->trigger();
        EXPECT_EQ(staged.currentRow(), 1);
        // In browse mode, nothing is waiting to be saved or cancelled.
        EXPECT_FALSE(action("Save1")->isEnabled());
        EXPECT_FALSE(action("Cancel1")->isEnabled());
        // Deleting asks first. Answering No keeps all four records.
        dialogs.expectMessage(QStringLiteral("Delete the current Palm record?"), MsgResult::No)
            .expectMessage(MsgKind::Information, QStringLiteral("Delete Cancelled."));
        action("Delete1")->trigger();
        EXPECT_EQ(staged.recordCount(), 4);

        // The help button and the help menu each give this warning, so it is scripted twice.
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Help topic 890 is not available."))
            .expectMessage(MsgKind::Warning, QStringLiteral("Help topic 890 is not available."));
        click(form, "HelpBtn");
        action("MHelp")->trigger();

        // The calculator sets the global FormCalc, which the test deletes here.
        click(form, "CalcBtn");
        EXPECT_NE(FormCalc, nullptr);
        delete FormCalc;
    });
    window->FormShow(window->MPalmRecs);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

namespace {

// What a drop-down lists, a row a line: its first column, and its second when it has two.
QStringList listed(const QComboBox* combo)
{
    // A row shows its first column, then a space and its second column when the model has two.
    const QAbstractItemModel* model = combo->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QString row = model->index(r, 0).data().toString();
        if (model->columnCount() > 1)
            row += u' ' + model->index(r, 1).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace

// The review's departure, arrival and pilot-in-command lists are the flight record editor's: the
// places and names the flights use since the lookup date, or the airports under an airport lookup
// setting. Alt+Down opens a list, and Escape then closes the list, not the review.
TEST_F(HandheldMenuTest, TheReviewListsPlacesAndPilotsAsTheFlightEditorDoes)
{
    addAircraft();
    auto& db = FormDM->nxDatabase1;
    // The 1999 flight falls before the lookup date set below, so OLDHAND and the LFPG and LFPO
    // places must not be listed.
    db.execute(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT, DP1, DDUR) VALUES "
        "('2024-01-01', 'G-ABCD', 'PA28', 'FSP', 'EGKK', 'EGLL', 'SELF', 60, 60), "
        "('2024-02-01', 'G-ABCD', 'PA28', 'FSP', 'EGLL', 'EGKK', 'JONES', 60, 60), "
        "('1999-12-31', 'G-ABCD', 'PA28', 'FSP', 'LFPG', 'LFPO', 'OLDHAND', 60, 60)"));
    // Airport names, shown next to the codes only under lookup setting 2.
    db.execute(QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('HEATHROW', 'EGLL', 'LHR'), "
                              "('GATWICK', 'EGKK', 'LGW')"));
    // Two flights staged, neither with a warning.
    changeSyncFile(DataPath, QStringLiteral("DELETE FROM PLogbook1 WHERE Dep IN ('14:00', '18:00')"));
    LookupDate = QDate(2000, 1, 1);
    struct Case
    {
        quint8 setting;
        QStringList places; // of departure and arrival alike
    };
    // With setting 0 the lists hold the codes only; with setting 2 they hold code and name. Both
    // settings list only EGKK and EGLL, from the flights since the lookup date.
    const Case cases[] = {
        {0, {QStringLiteral("EGKK"), QStringLiteral("EGLL")}},
        {2, {QStringLiteral("EGKK GATWICK"), QStringLiteral("EGLL HEATHROW")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting));
        FRLookup = c.setting;
        // Clears the staging table, so the review converts the file again under each setting.
        db.execute(QStringLiteral("DELETE FROM TLOGBOOK1"));
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("PFormFlRec"), [&c, &dialogs](QDialog& form) {
            auto& review = static_cast<TPFormFlRec&>(form);
            // Shown and activated so that focus and key clicks work in the combos.
            form.show();
            QApplication::setActiveWindow(&form);
            EXPECT_EQ(listed(review.wwDBLookupCombo2), c.places);
            EXPECT_EQ(listed(review.wwDBLookupCombo3), c.places);
            EXPECT_EQ(listed(review.wwDBLookupCombo5),
                      (QStringList{QStringLiteral("JONES"), QStringLiteral("SELF")}));
            for (QComboBox* combo :
                 {review.wwDBLookupCombo2, review.wwDBLookupCombo3, review.wwDBLookupCombo5}) {
                SCOPED_TRACE(combo->objectName().toStdString());
                const QString shown = combo->currentText();
                combo->setFocus(Qt::TabFocusReason);
                // The key goes to whichever widget holds focus, the combo or its line edit, as a
                // typed key would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(combo->view()->isVisible());
                // Escape closes only the drop-down: the review stays open and the selection stays
                // as it was.
                QTest::keyClick(combo->view(), Qt::Key_Escape);
                EXPECT_FALSE(combo->view()->isVisible());
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(combo->currentText(), shown);
            }
            // Opening and closing the lists did not begin an edit.
            EXPECT_EQ(review.nxTable1->state(), Dataset::State::Browse);
            dialogs.expectMessage(MsgKind::Warning, QStringLiteral("2 Palm records have not been added"));
            form.close();
        });
        window->FormShow(window->MPalmRecs);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    // FRLookup is a global and is put back to 0 for the tests that follow.
    FRLookup = 0;
}

// A registration the aircraft records lack, answered Yes at the conversion's question, opens the
// aircraft records as they are: no new aircraft is begun for the pilot, so closing them asks
// nothing, and the question comes again while the registration is still missing.
TEST_F(HandheldMenuTest, ANewRegistrationAtTheConversionOpensTheAircraftRecordsAsTheyAre)
{
    // Only G-ABCD is known, so G-ZZZZ is asked about during conversion.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', 'PA28', 'FSP')"));
    const QString question = QStringLiteral(
        "A/C Registration G-ZZZZ is not in your Aircraft Records database. Is this a new Registration?");
    ScriptedDialogs dialogs;
    // Answering Yes opens the aircraft records in browse with their one record. Closing them
    // brings the same question again, because the registration is still missing. Answering No then
    // asks for the registration, and g-abcd is typed.
    dialogs.expectMessage(MsgKind::Error, question, MsgResult::Yes)
        .expectForm(QStringLiteral("FormAct"),
                    [](QDialog& form) {
                        auto& aircraft = static_cast<TFormAct&>(form);
                        EXPECT_EQ(aircraft.nxTable1->state(), Dataset::State::Browse);
                        EXPECT_EQ(aircraft.nxTable1->recordCount(), 1);
                        form.close();
                    })
        .expectMessage(MsgKind::Error, question, MsgResult::No)
        .expectInput(QStringLiteral("Please enter the correct Registration:"), QStringLiteral("g-abcd"));
    expectConversionWarnings(dialogs);
    dialogs.expectForm(QStringLiteral("PFormFlRec"), [](QDialog& form) { form.close(); })
        .expectMessage(MsgKind::Warning, QStringLiteral("4 Palm records have not been added"));
    window->FormShow(window->MPalmRecs);
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // No aircraft was added by opening and closing the aircraft records.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK2")), 1);
    // All four records are staged under G-ABCD, including the corrected one, entered in lower
    // case.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1 WHERE REGIST = 'G-ABCD'")), 4);
}

// A registration typed into the review that the aircraft records lack opens the aircraft records as
// they are, when the pilot wishes: no new aircraft is begun, and nothing comes back into the staged
// record, even when the pilot adds the aircraft there. The typed registration is refused and the
// caret, which the pilot took on, is back in the registration list, which now holds the aircraft
// added.
TEST_F(HandheldMenuTest, ARegistrationTypedInTheReviewIsRefusedAndTheAircraftRecordsOpenAsTheyAre)
{
    addAircraft();
    // The same steps run for each answer to the question about the typed registration.
    for (const MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        // Removes the aircraft added in the Yes round, so that the No round starts without it.
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK2 WHERE REGIST = 'G-NEW'"));
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM TLOGBOOK1"));
        ScriptedDialogs dialogs;
        expectConversionWarnings(dialogs);
        dialogs.expectForm(QStringLiteral("PFormFlRec"), [&dialogs, answer](QDialog& form) {
            auto& review = static_cast<TPFormFlRec&>(form);
            form.show();
            QApplication::setActiveWindow(&form);
            Dataset& staged = *review.nxTable1;
            // The flight departing at 10:00 is the one staged under G-ZZZZ.
            ASSERT_TRUE(staged.locate({QStringLiteral("DEP")}, {QStringLiteral("10:00")}));
            QComboBox* regist = review.wwDBLookupCombo1;
            ASSERT_EQ(regist->currentText(), QStringLiteral("G-ZZZZ"));
            // Scripted inside the callback, so the question is expected only once the typed
            // registration is left.
            dialogs.expectMessage(
                QStringLiteral(
                    "A/C G-NEW is not in your Aircraft Records Table. Would you like to enter it now?"),
                answer);
            if (answer == MsgResult::Yes)
                dialogs.expectForm(QStringLiteral("FormAct"), [](QDialog& aircraft) {
                    auto& act = static_cast<TFormAct&>(aircraft);
                    EXPECT_EQ(act.nxTable1->state(), Dataset::State::Browse);
                    EXPECT_EQ(act.nxTable1->recordCount(), 2);
                    // The pilot adds the aircraft.
                    FormDM->nxDatabase1.execute(QStringLiteral(
                        "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-NEW', 'C172', 'FSP')"));
                    aircraft.close();
                });
            regist->setFocus(Qt::TabFocusReason);
            regist->lineEdit()->selectAll();
            // The registration is typed in lower case; Tab then leaves the field, which makes the
            // review check it.
            QTest::keyClicks(regist->lineEdit(), QStringLiteral("g-new"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The staged record keeps its registration and type, even after G-NEW has been added.
            EXPECT_EQ(staged.value(QStringLiteral("REGIST")).toString(), QStringLiteral("G-ZZZZ"));
            EXPECT_EQ(staged.value(QStringLiteral("TYPE")).toString(), QStringLiteral("C152"));
            EXPECT_EQ(regist->currentText(), QStringLiteral("G-ZZZZ"));
            // Focus goes back to the registration list.
            EXPECT_TRUE(regist->hasFocus());
            // The list holds G-NEW only in the Yes round, after it was added.
            EXPECT_EQ(regist->findText(QStringLiteral("G-NEW")) >= 0, answer == MsgResult::Yes);
            // Leaving the field may have started an edit; if it did, cancelling it gives this
            // message before the review closes.
            if (staged.state() != Dataset::State::Browse) {
                dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
                QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("NavCancel")), Qt::LeftButton);
            }
            dialogs.expectMessage(MsgKind::Warning, QStringLiteral("4 Palm records have not been added"));
            form.close();
        });
        window->FormShow(window->MPalmRecs);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // No staged record ends up under G-NEW.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1 WHERE REGIST = 'G-NEW'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK2 WHERE REGIST = 'G-'")), 0);
    }
}
