// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logdatst.h"
#include "Logflrec.h"
#include "Loglib.h"
#include "Logmain.h"
#include "Logprlib.h"
#include "Logprset.h"
#include "Logsel.h"
#include "PrintJob.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "support/QtPrinters.h"

#include "data/Formats.h"
#include "report/ReportCanvas.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

namespace {

// A logbook of a few flights around two days in March, a helicopter and a simulator among them, the
// main window, the flight record editor and the selection dialog of a run.
class SelectionDialogTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        // Six rows, each built so that some criterion tells it apart: two PA28 flights on G-AAAA,
        // two C152 flights on G-BBBB, an R22 in category RSP, and a simulator in April with no
        // places; the remarks test accents, letter case and the characters % and _.
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT, REMARKS, DP1, DDUR) "
            "VALUES ('2024-03-01', '07:30', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGLL', 'SELF', 'Café stop', "
            "60, 60), "
            "('2024-03-01', '09:00', 'G-BBBB', 'C152', 'FSP', 'EGLL', 'EGKB', 'JONES', '100% CHECK', 0, 60), "
            "('2024-03-05', '10:00', 'G-HELI', 'R22', 'RSP', 'EGKB', 'EGKB', 'SELF', 'HOVER_TAXI', 60, 60), "
            "('2024-03-10', '16:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'LFPG', 'SELF', 'CAFÉ AU LAIT', 60, "
            "60), "
            "('2024-03-10', '18:00', 'G-BBBB', 'C152', 'FSP', 'LFPG', 'EGKB', 'SELF', '100 CHECKS "
            "HOVERXTAXI', "
            "60, 60), "
            "('2024-04-01', '08:00', 'SIM1', 'FNPT', 'SIM', '', '', 'SELF', 'SIM', 0, 60)"));
        // These three settings match MainWindowFixture, so creating the window below neither
        // rebuilds indexes nor asks about updates.
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(QDate::currentDate().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        window = std::make_unique<TFormMain>();
        // The globals FormMain and FormSel point at the instances this fixture owns, for code that
        // reaches these forms through the globals.
        FormMain = window.get();
        editor = std::make_unique<TFormFlRec>();
        sel = std::make_unique<TFormSel>();
        FormSel = sel.get();
        // The printer list is swapped for an empty one, so the print tests never read the system's
        // printers; TearDown puts the saved function back.
        m_savedPrinters = nalvor::reports::ReportSystem::printerNames;
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    }

    void TearDown() override
    {
        // A test may register a page printer under this name; it is removed here so its captured
        // locals cannot outlive the test.
        nalvor::reports::unregisterPagePrinter(QStringLiteral("PrintLogbookPages"));
        nalvor::reports::ReportSystem::printerNames = m_savedPrinters;
        // The forms are destroyed in reverse order of creation, and before RunFixture::TearDown
        // clears FormDM and the settings file.
        sel.reset();
        editor.reset();
        window.reset();
        RunFixture::TearDown();
    }

    nalvor::db::Table& flights() { return *editor->nxTable1; }

    // The find as the pilot runs it from the editor: the dialog opens, fill types the criteria over
    // a cleared selection of all of 2024, OK.
    void find(const std::function<void(TFormSel&)>& fill, ScriptedDialogs& dialogs)
    {
        // The script must be set up before the click, because clicking lc is what opens the dialog
        // that the script then answers.
        dialogs.expectForm(QStringLiteral("FormSel"), [this, fill](QDialog&) {
            sel->ClearBtnClick();
            sel->FDate->setDate(QDate(2024, 1, 1));
            sel->TDate->setDate(QDate(2024, 12, 31));
            fill(*sel);
            sel->OKBtn->click();
        });
        editor->lc->click();
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Selecting everything first makes the typed keys replace the text instead of being
        // appended to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormFlRec> editor;
    std::unique_ptr<TFormSel> sel;

private:
    // Holds the real printer-list function between SetUp and TearDown.
    std::function<QStringList()> m_savedPrinters;
};

} // namespace

TEST_F(SelectionDialogTest, FindsByEachCriterion)
{
    // Each case fills one criterion; departures lists the records expected, in table order, and
    // criteria is the text expected in SelectionCriteria.
    struct Case
    {
        const char* name;
        std::function<void(TFormSel&)> fill;
        QStringList departures; // "date dep" of the records found
        QString criteria;
    };
    const Case cases[] = {
        {"registration",
         [](TFormSel& s) { s.wwDBLookupCombo3->setCurrentText(QStringLiteral("G-AAAA")); },
         {QStringLiteral("2024-03-01 07:30"), QStringLiteral("2024-03-10 16:00")},
         QStringLiteral("G-AAAA")},
        {"registration start",
         [](TFormSel& s) {
             // CheckBox4 makes G-A match from the start of the registration, so both G-AAAA
             // flights are found and no G-BBBB flight is.
             s.wwDBLookupCombo3->setCurrentText(QStringLiteral("G-A"));
             s.CheckBox4->setChecked(true);
         },
         {QStringLiteral("2024-03-01 07:30"), QStringLiteral("2024-03-10 16:00")},
         QStringLiteral("G-A")},
        {"departure typed in small letters",
         [](TFormSel& s) { QTest::keyClicks(s.wwDBLookupCombo1->lineEdit(), QStringLiteral("lfpg")); },
         {QStringLiteral("2024-03-10 18:00")},
         QStringLiteral("LFPG")},
        {"arrival",
         [](TFormSel& s) { s.wwDBLookupCombo2->setCurrentText(QStringLiteral("EGKB")); },
         {QStringLiteral("2024-03-01 09:00"), QStringLiteral("2024-03-05 10:00"),
          QStringLiteral("2024-03-10 18:00")},
         QStringLiteral("EGKB")},
        {"remarks with an accent in another case",
         [](TFormSel& s) { s.Edit1->setText(QStringLiteral("café")); },
         {QStringLiteral("2024-03-01 07:30"), QStringLiteral("2024-03-10 16:00")},
         QStringLiteral("café")},
        {"a percent sign is itself",
         [](TFormSel& s) { s.Edit1->setText(QStringLiteral("100%")); },
         {QStringLiteral("2024-03-01 09:00")},
         QStringLiteral("100%")},
        {"an underscore is itself",
         [](TFormSel& s) { s.Edit1->setText(QStringLiteral("R_TAXI")); },
         {QStringLiteral("2024-03-05 10:00")},
         QStringLiteral("R_TAXI")},
        {"date range",
         [](TFormSel& s) {
             // Both ends of the range are inclusive: the single flight on 5 March and both flights
             // on 10 March are found.
             s.FDate->setDate(QDate(2024, 3, 5));
             s.TDate->setDate(QDate(2024, 3, 10));
         },
         {QStringLiteral("2024-03-05 10:00"), QStringLiteral("2024-03-10 16:00"),
          QStringLiteral("2024-03-10 18:00")},
         QString()},
        {"pilot function and type",
         [](TFormSel& s) {
             // Of the two C152 flights only the one at 18:00 has a nonzero DP1; the 09:00 flight,
             // with DP1 0, is not found.
             s.wwDBComboBox1->setCurrentIndex(1); // P1
             s.wwDBLookupCombo4->setCurrentText(QStringLiteral("C152"));
         },
         {QStringLiteral("2024-03-10 18:00")},
         QStringLiteral("C152, P1")},
    };
    // All the cases run on one editor: each find is cleared again at the end of its loop, before
    // the next case begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Closing the block ends the scripted dialogs before the found records are read.
            ScriptedDialogs dialogs;
            find(c.fill, dialogs);
        }
        // Each record visible after the find is written as "date dep", e.g. "2024-03-10 18:00", to
        // compare with the expected list.
        QStringList found;
        for (flights().first(); !flights().eof(); flights().next())
            found << flights().value(QStringLiteral("DATE")).toDate().toString(Qt::ISODate) + u' ' +
                         flights().value(QStringLiteral("DEP")).toString();
        EXPECT_EQ(found, c.departures);
        EXPECT_TRUE(FlRecFindActive);
        // The record count in the label follows the number of records found, e.g. "2 Records" for
        // the registration case.
        EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(c.departures.size()));
        EXPECT_EQ(SelectionCriteria, c.criteria);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Selected Flight Records for %1: %2 - %3")
                                             .arg(PilotName, nalvor::Formats().formatDate(StartDate),
                                                  nalvor::Formats().formatDate(EndDate)));
        // A second click on lc ends the find, so the table must show all six rows again before the
        // next case.
        editor->lc->click(); // back to every record
        EXPECT_EQ(flights().recordCount(), 6);
    }
}

TEST_F(SelectionDialogTest, AFindThatMatchesNothingShowsEveryRecordAgain)
{
    {
        ScriptedDialogs dialogs;
        // The date range is left as the dialog shows it; only a registration that no row has is
        // entered.
        dialogs.expectForm(QStringLiteral("FormSel"), [this](QDialog&) {
            sel->wwDBLookupCombo3->setCurrentText(QStringLiteral("G-ZZZZ"));
            sel->OKBtn->click();
        });
        // When nothing matches, an information message is shown and the find is dropped instead of
        // leaving an empty table.
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("No records found"));
        editor->lc->click();
    }
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_EQ(flights().recordCount(), 6);
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
    // The Find menu item stays enabled, so the pilot can try another search.
    EXPECT_TRUE(editor->MFind->isEnabled());
}

TEST_F(SelectionDialogTest, ACancelledFindOrAToDateBeforeTheFromDateChangesNothing)
{
    // The globals are given values that no dialog would produce, so that any write to them during
    // the refused find shows up in the checks below.
    StartDate = QDate(2001, 1, 1);
    EndDate = QDate(2001, 12, 31);
    SelectionFilter.regist = QStringLiteral("BEFORE");
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(
            QStringLiteral("FormSel"),
            [this](QDialog&) {
                sel->wwDBLookupCombo3->setCurrentText(QStringLiteral("G-AAAA"));
                sel->FDate->setDate(QDate(2024, 3, 10));
                sel->TDate->setDate(QDate(2024, 3, 1));
                // The To date is before the From date, so OK shows the warning and the dialog
                // stays open; the script then closes it with Rejected.
                sel->OKBtn->click(); // refused: the dialog stays open
            },
            QDialog::Rejected);
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("\"TO\" date cannot be earlier than \"FROM\" date."));
        editor->lc->click();
    }
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_EQ(flights().recordCount(), 6);
    // No date range was placed on the table, and the earlier dates and filter are kept as they
    // were.
    EXPECT_FALSE(flights().hasRange());
    EXPECT_EQ(StartDate, QDate(2001, 1, 1));
    EXPECT_EQ(EndDate, QDate(2001, 12, 31));
    EXPECT_EQ(SelectionFilter.regist, QStringLiteral("BEFORE"));
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
}

// The pilot types over the dates: the From date finished with Return, the To date left as typed
// when OK is pressed.
TEST_F(SelectionDialogTest, TypedDatesAreReadLenientlyOrRefusedWithTheOldDateKept)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* message; // null: no message
        QDate start, end;
    };
    // Day comes before month, and dots, slashes and dashes are all accepted; "1/3/24" shows that a
    // two-digit year is read as 2024. "31/02/2024" does not exist, so it raises an error and the
    // From date keeps the 1 January set just before it.
    const Case cases[] = {
        {"31/03/2023", "5.3.2024", nullptr, QDate(2023, 3, 31), QDate(2024, 3, 5)},
        {"1/3/24", "10-3-2024", nullptr, QDate(2024, 3, 1), QDate(2024, 3, 10)},
        {"31/02/2024", "31/12/2024", "31/02/2024 is an invalid date.", QDate(2024, 1, 1),
         QDate(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        QString shownFrom;
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [this, &c, &shownFrom](QDialog&) {
            sel->ClearBtnClick();
            sel->FDate->setDate(QDate(2024, 1, 1));
            // Return finishes the From date, which is then read back as the edit shows it; the To
            // date is left exactly as typed when OK is pressed.
            typeInto(sel->FDate, QString::fromLatin1(c.from));
            QTest::keyClick(sel->FDate, Qt::Key_Return);
            shownFrom = sel->FDate->text();
            typeInto(sel->TDate, QString::fromLatin1(c.to));
            sel->OKBtn->click();
        });
        if (c.message)
            dialogs.expectMessage(MsgKind::Error, QString::fromLatin1(c.message));
        editor->lc->click();
        EXPECT_EQ(shownFrom, nalvor::Formats().formatDate(c.start));
        EXPECT_EQ(StartDate, c.start);
        EXPECT_EQ(EndDate, c.end);
        // Show All Records removes this case's find before the next case runs.
        editor->MAllRecords->trigger();
    }
}

TEST_F(SelectionDialogTest, TheDateSelectionReadsTypedDatesByTheSameRule)
{
    // The date selection form is built directly, without the editor, and its FormShow is called by
    // hand.
    TFormDatSel dates;
    dates.FDate->setDate(QDate(2024, 1, 1));
    dates.FormShow();
    struct Case
    {
        const char* typed;
        const char* message; // null: no message
        QDate start;
    };
    // The cases run in order on one edit, so a date that is refused keeps the one accepted before
    // it; for example, 29/02/2023 is refused because 2023 is not a leap year, and 31/03/2023
    // stays.
    const Case cases[] = {
        {"31/03/2023", nullptr, QDate(2023, 3, 31)},
        {"29/02/2023", "29/02/2023 is an invalid date.", QDate(2023, 3, 31)},
        {"5-3-2009", nullptr, QDate(2009, 3, 5)},
        {"abc", "abc is an invalid date.", QDate(2009, 3, 5)},
        {"", " is an invalid date.", QDate(2009, 3, 5)}, // a range needs its From date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedDialogs dialogs;
        if (c.message)
            dialogs.expectMessage(MsgKind::Error, QString::fromLatin1(c.message));
        // Delete clears the selected text, so an empty entry such as the last case really reaches
        // the date check.
        dates.FDate->selectAll();
        QTest::keyClick(dates.FDate, Qt::Key_Delete);
        QTest::keyClicks(dates.FDate, QString::fromLatin1(c.typed));
        QTest::keyClick(dates.FDate, Qt::Key_Return);
        EXPECT_EQ(dates.FDate->text(), nalvor::Formats().formatDate(c.start));
        dates.OKBtnClick();
        EXPECT_EQ(StartDate, c.start);
        // The date selection's OK sets EndDate to today.
        EXPECT_EQ(EndDate, QDate::currentDate());
    }
}

TEST_F(SelectionDialogTest, TheLogbookPrintSelectionSetsWhatThePagePrinterReads)
{
    QStringList printed;
    QString captionSeen;
    nalvor::FlightFilter filterSeen;
    // The page printer only writes down what it finds when it is called: the departure time of
    // every visible record, the editor's caption and the filter.
    nalvor::reports::registerPagePrinter(QStringLiteral("PrintLogbookPages"),
                                         [&](nalvor::report::ReportCanvas& canvas) {
                                             for (flights().first(); !flights().eof(); flights().next())
                                                 printed << flights().value(QStringLiteral("DEP")).toString();
                                             captionSeen = editor->windowTitle();
                                             filterSeen = SelectionFilter;
                                             canvas.printXY(1, 1, QStringLiteral("page"));
                                         });
    // The dialog must clear MarginEdited when it is shown; the check inside the script confirms
    // that it did.
    MarginEdited = true; // left from an earlier show
    QTemporaryDir out;
    const QString snapshot = out.filePath(QStringLiteral("logbook.ndr"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [this](QDialog&) {
            EXPECT_EQ(sel->windowTitle(), QStringLiteral("Print Selection: Flight/Cumulative Hours Records"));
            EXPECT_FALSE(sel->GroupBox1->isVisibleTo(sel.get()));
            EXPECT_TRUE(sel->PrintPages->isVisibleTo(sel.get()));
            EXPECT_FALSE(MarginEdited);
            // The margin is shown in centimetres: 0.295 multiplied by 2.54 gives 0.7493, which is
            // displayed as 0.749.
            EXPECT_EQ(sel->wwDBEdit2->text(), QStringLiteral("0.749")); // the 0.295 in standard margin
            sel->FPDate->setDate(QDate(2024, 3, 1));
            sel->TPDate->setDate(QDate(2024, 3, 10));
            sel->StartTime->setText(QStringLiteral("08:00"));
            sel->EndTime->setText(QStringLiteral("17:00"));
            // Button 1 of CategoryButtons chooses fixed-wing, which gives category 'F' and the
            // Fixed-Wing caption.
            sel->CategoryButtons->button(1)->click(); // fixed-wing
            sel->wwDBComboBox2->setCurrentText(QStringLiteral("7"));
            sel->PrintPages->setCurrentIndex(1);
            // Records per page is typed as 25, more than 20 is allowed, so 20 is stored, shown in
            // the edit and saved to the settings.
            typeInto(sel->wwDBEdit3, QStringLiteral("25"));
            sel->OKBtn->click();
        });
        // The output dialog writes to a file, using the format at index 2 and the .ndr name in the
        // temporary folder.
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), [&snapshot](QDialog& dialog) {
            auto& form = static_cast<TFormPrintSetup&>(dialog);
            form.FileRB->setChecked(true);
            form.FileRBClick();
            form.cboxFormat->setCurrentIndex(2);
            form.editFileName->setText(snapshot);
            form.bbtnOKClick();
        });
        // Print opens the selection dialog and then the output dialog, in the order the script
        // expects them.
        editor->prClick();
    }
    // The window of departure times cuts the first and last days; the helicopter is no fixed-wing.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("09:00"), QStringLiteral("16:00")}));
    // During printing the filter held the fixed-wing group, and the caption carried the data
    // title, the group and the dates of the range.
    EXPECT_EQ(filterSeen.group, nalvor::CategoryGroup::FixedWing);
    EXPECT_EQ(captionSeen, DataTitle + QStringLiteral(" Fixed-Wing Flight Records 01/03/2024 - 10/03/2024"));
    EXPECT_EQ(StartDate, QDate(2024, 3, 1));
    EXPECT_EQ(EndDate, QDate(2024, 3, 10));
    EXPECT_EQ(StartTime, QTime(8, 0));
    EXPECT_EQ(EndTime, QTime(17, 0));
    // 25 was cut to 20; the font size 7 chosen in the combo box is kept both in the global and in
    // the settings.
    EXPECT_EQ(PrintRecsNo, 20);
    EXPECT_EQ(sel->wwDBEdit3->text(), QStringLiteral("20"));
    EXPECT_EQ(UserSettings().printRecsNo(), 20);
    EXPECT_EQ(PrintFontSize, 7);
    EXPECT_EQ(UserSettings().printFontSize(), 7);
    EXPECT_EQ(sel->Category, u'F');
    EXPECT_EQ(sel->PrintFormat, u'J');
    // LeftMargin is the shown 0.749 divided by 2.54, about 0.2949, not the 0.295 that was shown
    // before.
    EXPECT_NEAR(sel->LeftMargin, 0.749 / 2.54, 1e-6); // as the edit shows it
    EXPECT_TRUE(PrintDatePage);
    // The editor's table is given back whole.
    EXPECT_FALSE(flights().hasRange());
    // After printing, the range, the filter and the caption of the editor's table are all taken
    // off again.
    EXPECT_FALSE(flights().filtered());
    EXPECT_EQ(flights().recordCount(), 6);
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
}

TEST_F(SelectionDialogTest, RecordsPerPageMustBeANumberAndEntriesTakeTheFieldWidths)
{
    // The entry fields are limited to the width of their fields: 15 characters for the pilot in
    // command and 7 for a registration.
    EXPECT_EQ(sel->wwDBLookupCombo5->lineEdit()->maxLength(), 15); // pilot in command
    EXPECT_EQ(sel->wwDBLookupCombo3->lineEdit()->maxLength(), 7);  // registration

    bool printed = false;
    nalvor::reports::registerPagePrinter(QStringLiteral("PrintLogbookPages"),
                                         [&](nalvor::report::ReportCanvas&) { printed = true; });
    // Set to true before the show, so the check inside the script shows that the dialog resets it.
    RecsPerPageEdited = true; // left from an earlier show
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(
            QStringLiteral("FormSel"),
            [this](QDialog&) {
                EXPECT_FALSE(RecsPerPageEdited);
                // "x" is not a number, so OK shows the warning; the dialog stays open and the
                // script then rejects it.
                typeInto(sel->wwDBEdit3, QStringLiteral("x"));
                sel->OKBtn->click();
            },
            QDialog::Rejected);
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("Records per Page must be a number from 1 to 20."));
        editor->prClick();
    }
    // A refused entry stops the print before any page is printed, and it leaves the records per
    // page and the table as they were.
    EXPECT_FALSE(printed);
    EXPECT_EQ(PrintRecsNo, 20);
    EXPECT_FALSE(flights().hasRange());
    EXPECT_EQ(flights().recordCount(), 6);
}
