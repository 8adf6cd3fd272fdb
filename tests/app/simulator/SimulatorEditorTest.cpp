// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/SimulatorEditor.h"
#include "RunFixture.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"

#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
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

// Fixture that opens the simulator editor over a database seeded in SetUp, and keeps the editor in
// a unique_ptr so TearDown can destroy it at a chosen point. The helpers drive the editor as the
// pilot does: by focus, key clicks and button clicks found by object name. Dialogs are answered
// through ScriptedDialogs, whose scope sets which messages a step may raise.
class SimulatorEditorTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, before anything here reads FormDM or the user
        // settings.
        RunFixture::SetUp();
        InitUserSettings();
        auto& db = FormDM->nxDatabase1;
        // One aircraft outside the SIM category and three SIM devices, two of which share FNPT.
        // The first test expects the device combo to hold B737 and FNPT once each, so PA28 is left
        // out and the repeated type appears only once.
        db.execute(QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES "
                                  "('G-AAAA', 'PA28', 'FSP'), ('SIM1', 'FNPT', 'SIM'), "
                                  "('SIM2', 'B737', 'SIM'), ('SIM3', 'FNPT', 'SIM')"));
        // Two sessions of 90 and 120 minutes, so the editor opens on a 210-minute total. The first
        // has a student mark and the remarks 'Holds'. The second has DTO 1, DLDG 2, NTO 0 and NLDG
        // 1, which the table page shows as "2" and a blank.
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK4 (DATE, TYPE, CODE, TEST, DUR, I_A, REMARKS, CAT, DTO, DLDG, NTO, NLDG, "
            "ILS1, VOR, NDB, SRA, PAR, GPS, STU) VALUES "
            "('2024-03-01', 'FNPT', 'UK-123', 'IR PRACTICE', 90, 'N', 'Holds', 'SIM', 0, 0, 0, 0, 0, 0, 0, "
            "0, "
            "0, 0, 'ST1'), "
            "('2024-05-10', 'B737', 'UK-737', 'LPC', 120, 'N', '', 'SIM', 1, 2, 0, 1, 0, 0, 0, 0, 0, 0, "
            "NULL)"));
    }

    void TearDown() override
    {
        // The editor is released first, so it never outlives the base fixture's teardown.
        editor.reset();
        RunFixture::TearDown();
    }

    // The editor on screen, as the main window opens it: on the last session.
    Dataset& openEditor(bool hoursAndMinutes = true)
    {
        // Both settings are set before the editor is built, so each call can pick the duration
        // format of the editor it creates.
        TimeInHHMM = hoursAndMinutes;
        ConfirmSaved = true;
        // Assigning a new editor destroys any editor left by an earlier call in the same test, as
        // the duration cases do once per case.
        editor = std::make_unique<TFormSim>();
        editor->show();
        // Key clicks and setFocus only reach the controls once the editor is the active window.
        QApplication::setActiveWindow(editor.get());
        return *editor->nxTable1;
    }

    QLineEdit* edit(const char* name) const
    {
        // Returns nullptr when no line edit has that object name.
        return editor->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    // Types text into a control as the pilot does, finishing with Return.
    static void type(QWidget* control, const QString& text)
    {
        // An editable combo box is typed into through its line edit. For any other control the
        // pointer stays null, and the assert ends this helper, not the calling test.
        auto* line = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            line = combo->lineEdit();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        // Selecting everything first makes the typed text replace the field's content rather than
        // add to it; Return then commits it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // "Y" typed into the approaches flag opens the approaches group.
    void openApproaches() const
    {
        // No Return is sent here: the single key typed into the flag is enough to open the group,
        // and the assert checks that it did.
        editor->DBEdit4->setFocus();
        editor->DBEdit4->selectAll();
        QTest::keyClicks(editor->DBEdit4, QStringLiteral("Y"));
        ASSERT_TRUE(editor->AppBox->isVisible());
    }

    // Cancels the amendment of the session shown, typing pending included.
    void dropAmendment() const
    {
        // Typing not yet taken into the dataset is dropped first. The cancel then raises the one
        // "Amendments cancelled." message that the scope expects.
        editor->Binder->discardPending();
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
        editor->nxTable1->cancel();
    }

    void click(const char* button) const
    {
        // The button is looked up by object name on each click.
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // The first value of the query's result is read as an int; this is used for count(*) queries.
    int count(const QString& sql) const { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    std::unique_ptr<TFormSim> editor;
};

} // namespace

TEST_F(SimulatorEditorTest, OpensOnTheLastSessionWithTheDeviceTypesOfTheSimulators)
{
    // The editor opens on the later session, whose TYPE is B737; the total in Edit1 is 90 + 120 =
    // 210 minutes.
    auto& sessions = openEditor();
    EXPECT_EQ(FormSim, editor.get());
    EXPECT_EQ(sessions.value(QStringLiteral("TYPE")).toString(), QStringLiteral("B737"));
    EXPECT_EQ(editor->windowTitle(),
              DataTitle + QStringLiteral(" Flight Simulator Training/Practices Records"));
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("2 Records"));
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(210));
    QStringList types;
    for (int i = 0; i < editor->wwDBLookupCombo1->count(); ++i)
        types << editor->wwDBLookupCombo1->itemText(i);
    EXPECT_EQ(types, (QStringList{QStringLiteral("B737"), QStringLiteral("FNPT")}));
    // Copy is only enabled while a new record is being entered, as the next test shows after
    // NavInsert.
    EXPECT_FALSE(editor->CopyBtn->isEnabled());
    EXPECT_FALSE(editor->AppBox->isVisible());
}

TEST_F(SimulatorEditorTest, APilotEntersCopiesAmendsAndDeletesSessions)
{
    auto& sessions = openEditor();
    click("NavInsert");
    ASSERT_EQ(sessions.state(), Dataset::State::Insert);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Record"));
    EXPECT_TRUE(editor->CopyBtn->isEnabled());
    // A new session: approaches flown, zero counts, no date and no duration yet.
    EXPECT_EQ(editor->DBEdit4->text(), QStringLiteral("Y"));
    for (const char* box : {"DTO", "DLDG", "NTO", "NLDG"})
        EXPECT_EQ(edit(box)->text(), QStringLiteral("0")) << box;
    EXPECT_TRUE(editor->wwDate->text().isEmpty());
    // The duration control can show mask characters, so spaces and the colon are removed before
    // checking that it is empty.
    EXPECT_TRUE(editor->Dur->text().trimmed().remove(u':').isEmpty());

    type(editor->wwDate, QStringLiteral("14/09/2024"));
    // Lower-case text typed here is stored upper-case: the query below finds TYPE 'FNPT' and CODE
    // 'UK-123'. TEST keeps its case as 'IR renewal'.
    type(editor->wwDBLookupCombo1, QStringLiteral("fnpt"));
    type(editor->DBEdit2, QStringLiteral("uk-123"));
    type(editor->DBEdit3, QStringLiteral("IR renewal"));
    // In hours-and-minutes mode "130" reads as 1:30, which is stored as DUR 90.
    type(editor->Dur, QStringLiteral("130"));
    type(edit("DLDG"), QStringLiteral("12"));
    // "Y" typed into the approaches flag opens the group at its first count, as the pilot came
    // through the duration.
    editor->DBEdit4->setFocus();
    editor->DBEdit4->selectAll();
    QTest::keyClicks(editor->DBEdit4, QStringLiteral("y"));
    ASSERT_TRUE(editor->AppBox->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit21"));
    type(edit("DBEdit21"), QStringLiteral("2"));
    type(edit("DBEdit22"), QStringLiteral("1"));
    editor->DBEdit10->setFocus(); // leaving the group
    EXPECT_FALSE(editor->AppBox->isVisible());
    // Leaving the group writes the counts into the remarks as "2ILS 1VOR".
    EXPECT_EQ(editor->DBEdit10->text(), QStringLiteral("2ILS 1VOR"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Record added to Logbook."));
        // Ctrl+S posts the record just as NavPost does.
        QTest::keyClick(editor->DBEdit10, Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(sessions.state(), Dataset::State::Browse);
    // Only one row must match every field. The typed "y" is stored as I_A = 1, and a session
    // entered with no student mark has STU NULL.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM LOGBOOK4 WHERE DATE = '2024-09-14' AND TYPE = 'FNPT' AND CODE = "
                  "'UK-123' AND TEST = 'IR renewal' AND DUR = 90 AND DLDG = 12 AND I_A = 1 AND ILS1 = 2 "
                  "AND VOR = 1 AND REMARKS = '2ILS 1VOR' AND CAT = 'SIM' AND INS = 0 AND STU IS NULL")),
              1);
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("3 Records"));
    // 210 from the seeded sessions plus the 90 just added gives 300.
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(300));
    EXPECT_TRUE(DataChanged);

    // Copy brings date, device, number and test of the session shown when the new one began.
    click("NavInsert");
    click("CopyBtn");
    // Only date, device, number and test are copied; DUR stays null, and focus returns to the
    // date.
    EXPECT_EQ(sessions.value(QStringLiteral("DATE")).toDate(), QDate(2024, 9, 14));
    EXPECT_EQ(sessions.value(QStringLiteral("TYPE")).toString(), QStringLiteral("FNPT"));
    EXPECT_EQ(sessions.value(QStringLiteral("CODE")).toString(), QStringLiteral("UK-123"));
    EXPECT_EQ(sessions.value(QStringLiteral("TEST")).toString(), QStringLiteral("IR renewal"));
    EXPECT_TRUE(sessions.value(QStringLiteral("DUR")).isNull());
    EXPECT_EQ(QApplication::focusWidget(), editor->wwDate);
    // "045" reads as 0:45, stored as 45 minutes.
    type(editor->Dur, QStringLiteral("045"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Record added to Logbook."));
        click("NavPost");
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK4 WHERE DATE = '2024-09-14' AND DUR = 45")),
              1);

    // Amending the session of March, which belongs to a student: the mark stays untouched.
    sessions.first();
    type(editor->DBEdit3, QStringLiteral("IR CHECK"));
    EXPECT_EQ(sessions.state(), Dataset::State::Edit);
    {
        ScriptedDialogs dialogs;
        // Posting an amendment needs a Yes to the confirmation before the amended message follows.
        dialogs.expectMessage(QStringLiteral("Record amended. Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Record details amended."));
        click("NavPost");
    }
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM LOGBOOK4 WHERE DATE = '2024-03-01' AND TEST = 'IR CHECK' "
                             "AND STU = 'ST1' AND REMARKS = 'Holds'")),
        1);

    // Deleting asks first; the count and the total follow at once.
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::No)
            .expectMessage(QStringLiteral("Delete Cancelled."));
        click("NavDelete");
    }
    // Answering No keeps all four rows: the two seeded and the two added.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK4")), 4);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Record deleted."));
        click("NavDelete");
    }
    // Deleting the earlier 90-minute session leaves 120 + 90 + 45 = 255 minutes. The next two
    // checks compare Edit1 both with a fresh computation and with that number.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK4 WHERE DATE = '2024-03-01'")), 0);
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(SimulatorTotals(u'S')));
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(255));
}

TEST_F(SimulatorEditorTest, EachMissingFieldIsRefusedWithItsMessageAndNothingStored)
{
    struct Case
    {
        QDate date;
        const char* type;
        QVariant duration;
        const char* message;
    };
    // A null duration and a zero duration are both refused with the same message.
    const Case cases[] = {
        {QDate(), "FNPT", 60, "Please enter the Session date."},
        {QDate(2024, 6, 1), "", 60, "Please enter the Simulator type."},
        {QDate(2024, 6, 1), "FNPT", QVariant(), "Please enter the Session duration"},
        {QDate(2024, 6, 1), "FNPT", 0, "Please enter the Session duration"},
    };
    auto& sessions = openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        click("NavInsert");
        // The fields are set on the dataset directly, bypassing the controls, so only the check at
        // posting is tested.
        sessions.setValue(QStringLiteral("DATE"), c.date);
        sessions.setValue(QStringLiteral("TYPE"), QString::fromLatin1(c.type));
        sessions.setValue(QStringLiteral("DUR"), c.duration);
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(QString::fromLatin1(c.message));
            click("NavPost");
        }
        // A refused post keeps the record in Insert and stores nothing; the table still holds the
        // two seeded rows.
        EXPECT_EQ(sessions.state(), Dataset::State::Insert);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK4")), 2);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("New record deleted."));
        // Cancelling a new record asks to delete it first; Yes clears the way for the next case.
        click("NavCancel");
    }
}

TEST_F(SimulatorEditorTest, DurationsAreReadAndShownInTheDurationFormOfTheSettings)
{
    struct Case
    {
        bool hoursAndMinutes;
        const char* typed; // digits as the pilot types them into the mask
        int stored;
        const char* shown;
    };
    // In hours-and-minutes mode the digits are hours then two minute digits, so "175" is 1 h 75
    // min = 135. In decimal mode "15" is 1.5 h = 90 minutes.
    const Case cases[] = {
        {true, "130", 90, "1:30"}, {true, "175", 135, "2:15"}, // the minutes are not limited to 59
        {true, "000", 0, "0:00"},                              // a zero shows in full on the record page
        {false, "15", 90, "1.5"},  {false, "00", 0, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case builds a fresh editor with its own setting, opened on the B737 session.
        auto& sessions = openEditor(c.hoursAndMinutes);
        ASSERT_EQ(sessions.value(QStringLiteral("TYPE")).toString(), QStringLiteral("B737"));
        type(editor->Dur, QString::fromLatin1(c.typed));
        EXPECT_EQ(sessions.value(QStringLiteral("DUR")).toInt(), c.stored);
        EXPECT_EQ(editor->Dur->text().trimmed(), QString::fromLatin1(c.shown));
        // The table shows a zero blank.
        const QModelIndex cell = editor->wwDBGrid1->model()->index(sessions.currentRow(), 4);
        EXPECT_EQ(cell.data().toString(), c.stored == 0 ? QString() : QString::fromLatin1(c.shown));
        // The amendment is dropped so the next case opens on unchanged data.
        dropAmendment();
    }
}

TEST_F(SimulatorEditorTest, ApproachCountsOfTwoDigitsAreWrittenAndRemovedWhole)
{
    auto& sessions = openEditor();
    sessions.first();
    // Opens the approaches group, types an ILS and a VOR count, then leaves the group by focusing
    // the remarks.
    auto leaveGroupWith = [&](const char* ils, const char* vor) {
        openApproaches();
        type(edit("DBEdit21"), QString::fromLatin1(ils));
        type(edit("DBEdit22"), QString::fromLatin1(vor));
        editor->DBEdit10->setFocus();
    };
    leaveGroupWith("12", "10");
    EXPECT_TRUE(sessions.value(QStringLiteral("I_A")).toBool());
    // The counts follow the existing remarks 'Holds' after a full stop.
    EXPECT_EQ(sessions.value(QStringLiteral("REMARKS")).toString(), QStringLiteral("Holds.12ILS 10VOR"));
    leaveGroupWith("0", "0");
    EXPECT_FALSE(sessions.value(QStringLiteral("I_A")).toBool());
    // Zero counts clear the flag and remove the whole appended text, both two-digit counts
    // included, leaving 'Holds' as it was.
    EXPECT_EQ(sessions.value(QStringLiteral("REMARKS")).toString(), QStringLiteral("Holds"));
    dropAmendment();
}

TEST_F(SimulatorEditorTest, AnApproachEntryThatWouldNotFitIsNotWrittenAndThePilotIsWarned)
{
    auto& sessions = openEditor();
    sessions.edit();
    // Remarks of 45 characters leave no room for the text that the counts would add.
    sessions.setValue(QStringLiteral("REMARKS"), QString(45, u'R'));
    openApproaches();
    type(edit("DBEdit21"), QStringLiteral("12"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("not enough space in the Remarks field"));
        editor->DBEdit10->setFocus();
    }
    // The remarks stay as they were, yet the flag set by typing into it remains set.
    EXPECT_EQ(sessions.value(QStringLiteral("REMARKS")).toString(), QString(45, u'R'));
    EXPECT_TRUE(sessions.value(QStringLiteral("I_A")).toBool());
    dropAmendment();
}

TEST_F(SimulatorEditorTest, ThePagesAskAboutAPendingSessionAndTheTableOnlyMoves)
{
    auto& sessions = openEditor();
    click("NavInsert");
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Save this new Record?"), MsgResult::No)
            .expectMessage(QStringLiteral("New record deleted."));
        // Switching to the table with a new record pending asks whether to save it. No deletes the
        // record, and the dataset returns to the session it was on.
        editor->MSimTable->trigger();
    }
    EXPECT_EQ(editor->PageControl1->currentIndex(), 1);
    EXPECT_EQ(sessions.state(), Dataset::State::Browse);
    EXPECT_EQ(sessions.value(QStringLiteral("TYPE")).toString(), QStringLiteral("B737")); // still the last
    EXPECT_FALSE(editor->MSimTable->isEnabled());
    EXPECT_TRUE(editor->MSimRecords->isEnabled());
    // The navigation buttons are hidden on the table page; the table only moves between records.
    for (const char* name : {"NavInsert", "NavDelete", "NavPost", "NavCancel"})
        EXPECT_FALSE(editor->findChild<QPushButton*>(QString::fromLatin1(name))->isVisible()) << name;
    const QAbstractItemModel* grid = editor->wwDBGrid1->model();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Device\nType"));
    // Row 1 is the B737 session: column 7 shows its two day landings, and column 8 shows its zero
    // night take-offs as blank.
    EXPECT_EQ(grid->index(1, 7).data().toString(), QStringLiteral("2")); // day landings
    EXPECT_EQ(grid->index(1, 8).data().toString(), QString());           // no night take-offs

    // Changing the tab directly enables the same menu items and buttons as the menu command.
    editor->PageControl1->setCurrentIndex(0); // a tab does what the menu does
    EXPECT_TRUE(editor->MSimTable->isEnabled());
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("NavInsert"))->isVisible());
    // Focus is left in the remarks before switching to the table again; the current session stays
    // the same.
    editor->DBEdit10->setFocus();
    editor->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(sessions.value(QStringLiteral("TYPE")).toString(), QStringLiteral("B737"));
}

TEST_F(SimulatorEditorTest, ClosingWithAPendingSessionAsksToSaveIt)
{
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE) VALUES ('2021-01-01', 'G-AAAA', 'PA28')"));
    auto& sessions = openEditor();
    click("NavInsert");
    sessions.setValue(QStringLiteral("TYPE"), QStringLiteral("FNPT"));
    {
        // Yes posts, and the missing date keeps the editor open with the session.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Save this new Record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Please enter the Session date."));
        // Closing with a pending new record asks to save it. Yes posts it, and the missing date
        // refuses the post, so the window stays open in Insert.
        editor->close();
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(sessions.state(), Dataset::State::Insert);
    sessions.setValue(QStringLiteral("DATE"), QDate(2020, 2, 2));
    sessions.setValue(QStringLiteral("DUR"), 50);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Save this new Record?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Record added to Logbook."));
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // FirstDate is updated by the save made during the close.
    EXPECT_EQ(FirstDate, QDate(2020, 2, 2)); // the earliest record is now this session
}

TEST_F(SimulatorEditorTest, TheRecordCountFollowsADeletedSession)
{
    auto& sessions = openEditor();
    ASSERT_EQ(editor->Label30->text(), QStringLiteral("2 Records"));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Record deleted."));
    // Deleting through the dataset rather than the button still updates the label and the total.
    // The B737 session is current, so 90 minutes remain.
    sessions.deleteRecord();
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("1 Records"));
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(90));
}

TEST_F(SimulatorEditorTest, TheApproachFlagTurnsOverOnADoubleClickAndTheCalendarOpensAtThePreviousSession)
{
    auto& sessions = openEditor();
    // A double-click toggles the flag of the B737 session, seeded as 'N', and puts the dataset
    // into Edit.
    QTest::mouseDClick(editor->DBEdit4, Qt::LeftButton);
    EXPECT_EQ(sessions.state(), Dataset::State::Edit);
    EXPECT_TRUE(sessions.value(QStringLiteral("I_A")).toBool());
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
        sessions.cancel();
    }
    click("NavInsert"); // the previous session is that of May 2024
    editor->wwDate->setFocus();
    // On a new record the calendar opens on the month of the session that was shown before the
    // insert.
    EXPECT_EQ(editor->wwDate->calendarWidget()->yearShown(), 2024);
    EXPECT_EQ(editor->wwDate->calendarWidget()->monthShown(), 5);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("New record deleted."));
    click("NavCancel");
}

TEST_F(SimulatorEditorTest, PrintHandsTheSessionsOfTheChosenDatesToTheSelection)
{
    auto& sessions = openEditor();
    TFormSel selection;
    // The global FormSel points at a local dialog, so the scripted form answer can fill in its
    // dates and press OK.
    FormSel = &selection;
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [&selection](QDialog&) {
            EXPECT_EQ(SelCaller, scPrintSimulatorRecords);
            selection.FPDate->setDate(QDate(2024, 4, 1));
            selection.TPDate->setDate(QDate(2024, 12, 31));
            selection.OKBtn->click();
        });
        click("pr"); // no main window in this run: no print job follows
    }
    // The session of March, before the chosen dates, is carried forward; the table is whole again.
    EXPECT_EQ(StartDate, QDate(2024, 4, 1));
    // The earlier 90-minute session falls before the chosen start date, so its duration is brought
    // forward in slot 1.
    EXPECT_EQ(BroughtForward[1], 90);
    EXPECT_EQ(sessions.recordCount(), 2);
    // After printing, the date range is removed, so both sessions and the 210-minute total show
    // again.
    EXPECT_FALSE(editor->nxTable1->hasRange());
    EXPECT_EQ(editor->Edit1->text(), FormatMinutes(210));

    // With no session there is nothing to print, and nothing is asked.
    FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK4"));
    sessions.refresh();
    // This scope expects no dialog, so the print step must not ask for dates when the table is
    // empty.
    ScriptedDialogs none;
    click("pr");
}

namespace {

// Runs through the main window fixture so the editor is opened by the main window's command.
class SimulatorCommandTest : public nalvor::test::MainWindowFixture
{
};

} // namespace

TEST_F(SimulatorCommandTest, TheMainWindowOpensTheEditorForOneShowing)
{
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK4 (DATE, TYPE, DUR, CAT) VALUES ('2024-03-01', 'FNPT', 90, 'SIM')"));
    // ReportKind starts with another value, so the check in the callback shows that opening the
    // editor set it.
    ReportKind = u'E';
    ScriptedDialogs dialogs;
    // The callback runs while the editor is shown as a form; the checks are made before it closes.
    dialogs.expectForm(QStringLiteral("FormSim"), [](QDialog& form) {
        EXPECT_EQ(ReportKind, u'S');
        ASSERT_EQ(FormSim, &form);
        EXPECT_EQ(FormSim->Label30->text(), QStringLiteral("1 Records"));
        EXPECT_EQ(FormSim->Edit1->text(), FormatMinutes(90));
    });
    window->ButtonSIM->click();
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // FormSim is back to null once the shown editor has closed.
    EXPECT_EQ(FormSim, nullptr); // freed as it closes
}
