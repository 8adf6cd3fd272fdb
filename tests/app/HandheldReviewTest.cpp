// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalogue.h"
#include "Formats.h"
#include "Logflrec.h"
#include "Loglib.h"
#include "Logmain.h"
#include "PLogflrec.h"
#include "RunFixture.h"

#include "db/Database.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using nalvor::db::Dataset;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

// Configures a Palm handheld whose sync file sits in the data folder. The test runs in HH:MM time
// with saves confirmed, and holds one known aircraft, G-ABCD, at 120 per hour.
class HandheldReviewTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        // All of these settings are globals that the review reads when it is built. HandheldName
        // is what makes "Palm" appear in the titles and messages checked below.
        TimeInHHMM = true;
        ConfirmSaved = true;
        HandheldKind = 1;
        HandheldName = QStringLiteral("Palm");
        HandheldPath = DataPath;
        HandheldRecordMode = 0;
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, COST_HR) VALUES ('G-ABCD', 'PA28', 'FSP', 120)"));
        // The handheld sync file the review reads; a test copies the fixture here before building
        // the review.
        syncPath = QDir(DataPath).filePath(QStringLiteral("PLogbook1.nx1"));
    }

    void TearDown() override
    {
        // Destroys the windows in reverse order of the tests' use before the base fixture's
        // teardown runs.
        review.reset();
        editor.reset();
        RunFixture::TearDown();
    }

    // The review of the file made from the test CSV: the unknown registration corrected, the bad
    // duration reported.
    void openReview()
    {
        // A failing ASSERT here only returns from this helper. Callers therefore go on to check
        // HandheldConversionOK or the window state themselves.
        ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
        // Dialogs are scripted in the order the conversion raises them. The unknown G-ZZZZ is
        // answered No, which leads to the question for a correct registration, answered with
        // g-abcd typed in lower case. After that come warnings for a bad L:30 entry and for a row
        // with no basic flight time.
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Error, QStringLiteral("A/C Registration G-ZZZZ is not in your Aircraft"),
                           MsgResult::No)
            .expectInput(QStringLiteral("Please enter the correct Registration:"), QStringLiteral("g-abcd"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has an invalid entry: L:30"))
            .expectMessage(MsgKind::Warning, QStringLiteral("has no basic flight time entered."));
        // The conversion and all of its dialogs run while the review is built and shown, inside
        // the lifetime of the scripted dialogs.
        review = std::make_unique<TPFormFlRec>();
        review->show();
        QApplication::setActiveWindow(review.get());
    }

    static void type(QLineEdit* edit, const QString& text)
    {
        // Returns from this helper only, without failing the caller's remaining steps.
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selects everything first so the typed text replaces the old value, then presses Return
        // to commit it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void click(const char* name)
    {
        // Finds the button by object name. A name the review lacks gives a null widget.
        QTest::mouseClick(review->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Runs a count on the main flight database and returns the single value as an int.
    int count(const QString& sql) { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    QString syncPath;
    std::unique_ptr<TPFormFlRec> review;
    std::unique_ptr<TFormFlRec> editor;
};

} // namespace

// Covers the full round trip. The pilot amends one staged record and posts it, then appends all
// staged records. The staging table and the sync file are then emptied, and the flights are found
// in the flight editor with their times stored in minutes.
TEST_F(HandheldReviewTest, PilotAmendsAStagedRecordAppendsAllAndFindsThemInTheFlightEditor)
{
    // A dearer aircraft that the review's aircraft list may rest on while a record is amended.
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, COST_HR) VALUES ('G-WXYZ', 'C172', 'FSP', 300)"));
    openReview();
    // Without a successful conversion, none of the later steps has data to work on.
    ASSERT_TRUE(HandheldConversionOK);
    EXPECT_EQ(review->windowTitle(), DataTitle + QStringLiteral(" Palm Flight Records"));
    EXPECT_EQ(review->Label30->text(), QStringLiteral("4 Palm Records"));
    // Inserting is not offered in the review; only staged records are edited.
    EXPECT_FALSE(review->findChild<QPushButton*>(QStringLiteral("NavInsert"))->isVisible());

    // The circuits flight: its dual time was typed wrongly on the handheld.
    Dataset& staged = *review->nxTable1;
    ASSERT_TRUE(staged.locate({QStringLiteral("REMARKS")}, {QStringLiteral("CIRCUITS")}));
    EXPECT_EQ(review->findChild<QLineEdit*>(QStringLiteral("DDUR"))->text(), QStringLiteral("0:00"));
    // Moves the aircraft table onto G-WXYZ at 300 per hour, away from the record's own aircraft.
    ASSERT_TRUE(review->nxTable2->findKey({QStringLiteral("G-WXYZ")}));
    // Committing a dual time of 1:00 must recalculate the total DDUR to 1:00.
    type(review->findChild<QLineEdit*>(QStringLiteral("DP4")), QStringLiteral("1:00"));
    EXPECT_EQ(review->findChild<QLineEdit*>(QStringLiteral("DDUR"))->text(), QStringLiteral("1:00"));
    // The cost is 1 hour at G-ABCD's 120, not at 300, so it is taken from the record's
    // registration and not from wherever the aircraft table's cursor stands.
    EXPECT_EQ(staged.value(QStringLiteral("COST")).toDouble(), 120.0);
    {
        ScriptedDialogs dialogs;
        // Posting asks for confirmation, then reports the amendment. The record must then be back
        // in Browse state.
        dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
            .expectMessage(MsgKind::Information, QStringLiteral("Flight details amended."));
        click("NavPost");
    }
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
        click("BtnPalm");
    }
    // The count label drops to zero after the append.
    EXPECT_EQ(review->Label30->text(), QStringLiteral("0 Palm Flight Records"));
    // The staging table is emptied by a successful append.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 0);
    review->close();
    // The review is destroyed before the sync file is opened on its own below.
    review.reset();
    {
        nalvor::db::Database sync;
        sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
        // The sync file's rows are removed as well, so the same records are not imported twice.
        EXPECT_EQ(sync.scalar(QStringLiteral("SELECT count(*) FROM PLogbook1")).toInt(), 0);
    }

    editor = std::make_unique<TFormFlRec>();
    Dataset& flights = *editor->nxTable1;
    // All four staged records arrived in the flight records.
    EXPECT_EQ(flights.recordCount(), 4);
    ASSERT_TRUE(flights.locate({QStringLiteral("REMARKS")}, {QStringLiteral("CIRCUITS")}));
    // Times are stored in minutes: 1:00 becomes 60, and the NIGHT XC flight's 1:30 night time
    // becomes 90.
    EXPECT_EQ(flights.value(QStringLiteral("DP4")).toInt(), 60);
    EXPECT_EQ(flights.value(QStringLiteral("DDUR")).toInt(), 60);
    // The aircraft type was filled in from the registration.
    EXPECT_EQ(flights.value(QStringLiteral("TYPE")).toString(), QStringLiteral("PA28"));
    ASSERT_TRUE(flights.locate({QStringLiteral("REMARKS")}, {QStringLiteral("NIGHT XC.2ILS 1NDB")}));
    EXPECT_EQ(flights.value(QStringLiteral("NDUR")).toInt(), 90);
}

// When the append cannot write, the flight records stay empty and the four staged records stay
// staged. The count label does not change, and closing the review warns that records remain
// unadded.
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
    // LOGBOOK1 is reattached before the counts, so the zero below is read from the real table.
    FormDM->nxDatabase1.attach(QStringLiteral("LOGBOOK1"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")), 4);
    EXPECT_EQ(review->Label30->text(), QStringLiteral("4 Palm Flight Records"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("4 Palm records have not been added to your Flight "
                                             "Records Database. They stay staged"));
        // Closing the review with records still staged raises this warning.
        review->close();
    }
}

// A sync file holding a database object the import does not expect is refused at load. Neither the
// staging table nor the sync file is touched.
TEST_F(HandheldReviewTest, AHostileFileIsRefusedWithNothingChanged)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
    // Makes the copied file writable so it can be opened Shared and the trigger can be added to
    // it.
    QFile::setPermissions(syncPath, QFile::ReadOwner | QFile::WriteOwner);
    {
        nalvor::db::Database sync;
        sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::Shared);
        sync.execute(
            QStringLiteral("CREATE TRIGGER PLogbook1.wipe AFTER DELETE ON PLogbook1 BEGIN SELECT 1; END"));
    }
    // A row already staged before the refusal; it must survive the refusal, showing the staging
    // table was not cleared.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO TLOGBOOK1 (REGIST, REMARKS) VALUES ('G-ABCD', 'KEPT')"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error,
                              QStringLiteral("Your Palm synchronisation file cannot be imported: "
                                             "PLogbook1.nx1 holds trigger wipe"));
        // The refusal happens while the review is being built.
        review = std::make_unique<TPFormFlRec>();
    }
    EXPECT_FALSE(HandheldConversionOK);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TLOGBOOK1 WHERE REMARKS = 'KEPT'")), 1);
    nalvor::db::Database sync;
    sync.open(DataPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
    // All four rows are still in the sync file.
    EXPECT_EQ(sync.scalar(QStringLiteral("SELECT count(*) FROM PLogbook1")).toInt(), 4);
}

// Approach counts are written into REMARKS as a suffix after the remarks. A changed count replaces
// every digit of the old one, and a zero count removes its part.
TEST_F(HandheldReviewTest, TwoDigitApproachCountsAreWrittenAndRemovedWhole)
{
    openReview();
    Dataset& staged = *review->nxTable1;
    // The record's remarks start as "NIGHT XC.2ILS 1NDB".
    ASSERT_TRUE(staged.locate({QStringLiteral("REMARKS")}, {QStringLiteral("NIGHT XC.2ILS 1NDB")}));
    struct Case
    {
        const char* ils;
        const char* ndb;
        const char* remarks;
    };
    const Case cases[] = {
        {"12", "10", "NIGHT XC.12ILS 10NDB"},
        {"0", "0", "NIGHT XC"},
        {"11", "0", "NIGHT XC.11ILS"},
    };
    // The record is not posted between cases, so each case edits the remarks the previous case
    // left. For example, the second case turns "NIGHT XC.12ILS 10NDB" into "NIGHT XC" with no
    // stray digits left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remarks);
        review->DBEdit9->setFocus();
        review->DBEdit9->selectAll();
        // Typing Y in DBEdit9 is what opens the approaches box.
        QTest::keyClicks(review->DBEdit9, QStringLiteral("Y"));
        ASSERT_TRUE(review->AppBox->isVisible());
        // DBEdit21 takes the ILS count and DBEdit23 the NDB count.
        type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit21")), QString::fromLatin1(c.ils));
        type(review->findChild<QLineEdit*>(QStringLiteral("DBEdit23")), QString::fromLatin1(c.ndb));
        click("AppBoxOK");
        EXPECT_FALSE(review->AppBox->isVisible());
        EXPECT_EQ(staged.value(QStringLiteral("REMARKS")).toString(), QString::fromLatin1(c.remarks));
    }
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    // Cancelling drops the uncommitted amendments; it is also the path that shows this message.
    click("NavCancel");
}

// The record page's date picker shows a staged flight's date as its grid shows it: in the pilot's
// date format.
TEST_F(HandheldReviewTest, TheDatePickerShowsTheDateAsTheGridDoes)
{
    // In this setting's own style, lowercase mm means month. The picker, using Qt's style, must
    // therefore show MM; for example, 5 March 2024 appears as 03.05.2024.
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
    // Column 0 of the grid's current row holds the date, and it must read exactly as the picker
    // does.
    EXPECT_EQ(grid->index(staged.currentRow(), 0).data().toString(), picker->text());
}

namespace {

// Runs the File menu's Palm command on a real main window with a writable copy of the sync
// fixture. The handheld is enabled only for the length of each test.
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
        // HandheldEnabled is global, so it is turned off again before the main window goes.
        HandheldEnabled = false;
        MainWindowFixture::TearDown();
    }

    QString syncPath;
};

} // namespace

// The File menu item shows the review only when the file passed its checks and every row was staged.
TEST_F(HandheldMenuTest, FileMenuOpensTheReviewOnlyForASoundFile)
{
    // Both registrations in the file are known, so no registration question is raised, unlike
    // openReview().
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
        // Adds a view to the sync file, which makes the next import refuse it.
        sync.execute(QStringLiteral("CREATE VIEW PLogbook1.v AS SELECT * FROM PLogbook1"));
    }
    ScriptedDialogs dialogs;
    dialogs.expectMessage(
        MsgKind::Error,
        QStringLiteral("Your Palm synchronisation file cannot be imported: PLogbook1.nx1 holds view v"));
    window->FormShow(window->MPalmRecs);
    // The four rows staged by the first import are still there, so the refusal removed nothing.
    EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT count(*) FROM TLOGBOOK1")).toInt(), 4);
}
