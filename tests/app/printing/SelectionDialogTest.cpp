// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/SelectionDialog.h"
#include "LogbookPages.h"
#include "OutputSetupDialog.h"
#include "PrintJob.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/ReportStart.h"
#include "support/FakePrinter.h"
#include "support/QtPrinters.h"

#include "Formats.h"
#include "core/Clock.h"
#include "report/ReportCanvas.h"
#include "report/ReportOutput.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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
    // Builds six logbook rows before any form is made: two on 1 March, a helicopter (CAT RSP) on 5
    // March, two on 10 March and a simulator on 1 April. The tests count on these six as every
    // record. The remarks come in pairs that tell matching rules apart: "Café stop" and "CAFÉ AU
    // LAIT" for accents and case, "100% CHECK" and "100 CHECKS" for a literal percent sign,
    // "HOVER_TAXI" and "HOVERXTAXI" for a literal underscore.
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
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
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(nalvor::today().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        // The globals FormMain and FormSel point at objects the fixture owns, so the forms can
        // reach the main window and the dialog through them. TearDown frees them in the reverse
        // order of creation.
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
        editor = std::make_unique<TFormFlRec>();
        sel = std::make_unique<TFormSel>();
        FormSel = sel.get();
        // The printer-names hook is saved here and replaced by one that returns no names. TearDown
        // puts the saved hook back; one test swaps it again for its own list.
        m_savedPrinters = nalvor::reports::ReportSystem::printerNames;
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    }

    void TearDown() override
    {
        // Two tests register a page printer whose lambda captures their locals by reference.
        // Without this step, a later print would call a lambda whose captures no longer exist.
        nalvor::reports::unregisterPagePrinter(QStringLiteral("PrintLogbookPages"));
        nalvor::reports::ReportSystem::printerNames = m_savedPrinters;
        sel.reset();
        editor.reset();
        window.reset();
        RunFixture::TearDown();
    }

    // The editor's own table. Walking it with first/eof/next moves the cursor the editor shows.
    nalvor::db::Table& flights() { return *editor->nxTable1; }

    // The find as the pilot runs it from the editor: the dialog opens, fill types the criteria over
    // a cleared selection of all of 2024, OK.
    void find(const std::function<void(TFormSel&)>& fill, ScriptedDialogs& dialogs)
    {
        // ClearBtnClick runs first so no criterion left by an earlier case carries over. The dates
        // are then widened to all of 2024 so the range itself filters nothing. fill runs last and
        // may narrow the dates again, as the date range case does.
        dialogs.expectForm(QStringLiteral("FormSel"), [this, fill](QDialog&) {
            sel->ClearBtnClick();
            sel->FDate->setDate(QDate(2024, 1, 1));
            sel->TDate->setDate(QDate(2024, 12, 31));
            fill(*sel);
            sel->OKBtn->click();
        });
        // The same button ends a find when clicked again (FindsByEachCriterion does this after
        // each case). Its text is "Find Records" when no find is active.
        editor->lc->click();
    }

    // selectAll makes the typed text replace what the edit holds rather than add to it. keyClicks
    // sends real key events, so whatever the widget does with typed input runs, unlike setText.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The output dialog as the pilot fills it for a snapshot file.
    static std::function<void(QDialog&)> snapshotTo(const QString& path)
    {
        // setChecked on a radio button does not fire its click handler, so FileRBClick is called
        // by hand before the third format entry and the file name are set.
        return [path](QDialog& dialog) {
            auto& form = static_cast<TFormPrintSetup&>(dialog);
            form.FileRB->setChecked(true);
            form.FileRBClick();
            form.cboxFormat->setCurrentIndex(2);
            form.editFileName->setText(path);
            form.bbtnOKClick();
        };
    }

    // The print selection as the pilot runs it from the editor into a snapshot file: fill sets the
    // dialog before OK. Returns the one page printed.
    nalvor::report::ReportPage printSelection(const std::function<void(TFormSel&)>& fill,
                                              const QString& snapshot)
    {
        // The cases of a test reuse one snapshot path. Removing the file first keeps the exists
        // check from passing on a file left by an earlier case.
        QFile::remove(snapshot);
        {
            // The ScriptedDialogs lives only through prClick, so the script is over before the
            // snapshot is read. The steps come in order: the selection dialog, the output dialog,
            // then the progress message.
            ScriptedDialogs dialogs;
            dialogs.expectForm(QStringLiteral("FormSel"), [this, fill](QDialog&) {
                fill(*sel);
                sel->OKBtn->click();
            });
            dialogs.expectForm(QStringLiteral("FormPrintSetup"), snapshotTo(snapshot));
            dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
            editor->prClick();
        }
        EXPECT_TRUE(QFile::exists(snapshot));
        // Returns an empty page when the file is missing, so the caller's footer checks fail
        // instead of reading a document that was never written.
        if (!QFile::exists(snapshot))
            return {};
        const auto doc = nalvor::report::loadSnapshotFile(snapshot);
        EXPECT_EQ(doc->pageCount(), 1);
        // page(0) is read only when the document has a page, even though a count other than one
        // has already failed the test.
        return doc->pageCount() > 0 ? doc->page(0) : nalvor::report::ReportPage{};
    }

    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormFlRec> editor;
    std::unique_ptr<TFormSel> sel;

private:
    // The hook swapped out in SetUp, kept only so TearDown can restore it.
    std::function<QStringList()> m_savedPrinters;
};

} // namespace

// Each case fills one criterion and names the records it must find, in table order, and the
// criteria text the find shows. Some traces: "G-A" with CheckBox4 finds both G-AAAA rows and not
// G-BBBB. "lfpg" typed in small letters finds the 10 March return and is shown as "LFPG". For
// "C152, P1", only the 18:00 C152 has DP1 60; the 09:00 C152 has DP1 0.
TEST_F(SelectionDialogTest, FindsByEachCriterion)
{
    struct Case
    {
        const char* name;
        std::function<void(TFormSel&)> fill;
        QStringList departures; // "date dep" of the records found
        QString criteria;
    };
    // The date range case expects empty criteria: dates alone add nothing to SelectionCriteria.
    // The simulator row is dated April and has empty places, so no place or March case finds it.
    const Case cases[] = {
        {"registration",
         [](TFormSel& s) { s.wwDBLookupCombo3->setCurrentText(QStringLiteral("G-AAAA")); },
         {QStringLiteral("2024-03-01 07:30"), QStringLiteral("2024-03-10 16:00")},
         QStringLiteral("G-AAAA")},
        {"registration start",
         [](TFormSel& s) {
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
             s.FDate->setDate(QDate(2024, 3, 5));
             s.TDate->setDate(QDate(2024, 3, 10));
         },
         {QStringLiteral("2024-03-05 10:00"), QStringLiteral("2024-03-10 16:00"),
          QStringLiteral("2024-03-10 18:00")},
         QString()},
        {"pilot function and type",
         [](TFormSel& s) {
             s.wwDBComboBox1->setCurrentIndex(1); // P1
             s.wwDBLookupCombo4->setCurrentText(QStringLiteral("C152"));
         },
         {QStringLiteral("2024-03-10 18:00")},
         QStringLiteral("C152, P1")},
    };
    // Every find starts from ClearBtnClick and the 2024 range, so the order of the cases does not
    // matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedDialogs dialogs;
            find(c.fill, dialogs);
        }
        QStringList found;
        for (flights().first(); !flights().eof(); flights().next())
            found << flights().value(QStringLiteral("DATE")).toDate().toString(Qt::ISODate) + u' ' +
                         flights().value(QStringLiteral("DEP")).toString();
        // The expected lists are in date then departure order, so this comparison also checks the
        // order the table gives the found rows.
        EXPECT_EQ(found, c.departures);
        EXPECT_TRUE(FlRecFindActive);
        EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(c.departures.size()));
        EXPECT_EQ(SelectionCriteria, c.criteria);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Selected Flight Records for %1: %2 - %3")
                                             .arg(PilotName, nalvor::Formats().formatDate(StartDate),
                                                  nalvor::Formats().formatDate(EndDate)));
        // The second click ends the find; the count of six shows every record is back before the
        // next case.
        editor->lc->click(); // back to every record
        EXPECT_EQ(flights().recordCount(), 6);
    }
}

// G-ZZZZ matches no row. After the information message the editor is left as if no find had been
// made: caption, all six records and the find menu item enabled.
TEST_F(SelectionDialogTest, AFindThatMatchesNothingShowsEveryRecordAgain)
{
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [this](QDialog&) {
            sel->wwDBLookupCombo3->setCurrentText(QStringLiteral("G-ZZZZ"));
            sel->OKBtn->click();
        });
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("No records found"));
        editor->lc->click();
    }
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_EQ(flights().recordCount(), 6);
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
    EXPECT_TRUE(editor->MFind->isEnabled());
}

TEST_F(SelectionDialogTest, ACancelledFindOrAToDateBeforeTheFromDateChangesNothing)
{
    // These globals get values no find of this test would give. Checking them afterwards proves
    // the refused OK and the cancel wrote nothing back.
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
                // The To date of 1 March is before the From date of 10 March, so OK shows the
                // warning and keeps the dialog open. The Rejected result given to expectForm then
                // closes it as a cancel.
                sel->OKBtn->click(); // refused: the dialog stays open
            },
            QDialog::Rejected);
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("\"TO\" date cannot be earlier than \"FROM\" date."));
        editor->lc->click();
    }
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_EQ(flights().recordCount(), 6);
    // hasRange false shows the date range of the refused find never reached the table.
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
    // The cases show the accepted separators (slash, dot, dash) and a two-digit year: "1/3/24" is
    // read as 1 March 2024. "31/02/2024" is no date, so an error is shown and From keeps the 1
    // January 2024 set just before typing.
    struct Case
    {
        const char* from;
        const char* to;
        const char* message; // null: no message
        QDate start, end;
    };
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
            typeInto(sel->FDate, QString::fromLatin1(c.from));
            QTest::keyClick(sel->FDate, Qt::Key_Return);
            // Read after Return and before OK, to check the edit itself shows the date it settled
            // on.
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
        // Goes back to every record so the next case starts from a whole table.
        editor->MAllRecords->trigger();
    }
}

TEST_F(SelectionDialogTest, TheDateSelectionReadsTypedDatesByTheSameRule)
{
    // The clock is fixed so EndDate, which the date selection sets to today, can be compared.
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1)); // the selection ends today
    TFormDatSel dates;
    dates.FDate->setDate(QDate(2024, 1, 1));
    dates.FormShow();
    struct Case
    {
        const char* typed;
        const char* message; // null: no message
        QDate start;
    };
    // The cases run in order on one dialog, so a refused entry keeps the date of the case before.
    // "29/02/2023" keeps 31 March 2023 because 2023 has no 29 February. "abc" and the empty text
    // both keep 5 March 2009 from "5-3-2009".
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
        dates.FDate->selectAll();
        // Delete after selectAll leaves the edit empty. The last case then types nothing at all,
        // and Return alone must be refused.
        QTest::keyClick(dates.FDate, Qt::Key_Delete);
        QTest::keyClicks(dates.FDate, QString::fromLatin1(c.typed));
        QTest::keyClick(dates.FDate, Qt::Key_Return);
        EXPECT_EQ(dates.FDate->text(), nalvor::Formats().formatDate(c.start));
        dates.OKBtnClick();
        EXPECT_EQ(StartDate, c.start);
        EXPECT_EQ(EndDate, nalvor::today());
    }
}

// The same typed "1/1/80" is read in different centuries by the clock. Traced: with today on 1
// March 2026 it gives 1980; with today on 1 March 2100 it gives 2080. EndDate is today in both.
TEST_F(SelectionDialogTest, ATypedTwoDigitYearIsReadAgainstTheClock)
{
    struct Case
    {
        QDate today;
        QDate start;
    };
    const Case cases[] = {{QDate(2026, 3, 1), QDate(1980, 1, 1)}, {QDate(2100, 3, 1), QDate(2080, 1, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const nalvor::ScopedClock fixed(c.today);
        TFormDatSel dates;
        dates.FormShow();
        dates.FDate->selectAll();
        QTest::keyClick(dates.FDate, Qt::Key_Delete);
        QTest::keyClicks(dates.FDate, QStringLiteral("1/1/80"));
        QTest::keyClick(dates.FDate, Qt::Key_Return);
        dates.OKBtnClick();
        EXPECT_EQ(StartDate, c.start);
        EXPECT_EQ(EndDate, c.today);
    }
}

TEST_F(SelectionDialogTest, TheLogbookPrintSelectionSetsWhatThePagePrinterReads)
{
    QStringList printed;
    QString captionSeen;
    nalvor::FlightFilter filterSeen;
    nalvor::reports::registerPagePrinter(
        QStringLiteral("PrintLogbookPages"),
        [&](nalvor::report::ReportCanvas& canvas, nalvor::reports::ReportRequest& request) {
            for (flights().first(); !flights().eof(); flights().next())
                printed << flights().value(QStringLiteral("DEP")).toString();
            captionSeen = editor->windowTitle();
            filterSeen = request.filter;
            canvas.printXY(1, 1, QStringLiteral("page"));
        });
    // Set true before the dialog opens; the check inside the dialog shows that opening it clears
    // the flag.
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
            EXPECT_EQ(sel->wwDBEdit2->text(), QStringLiteral("0.749")); // the 0.295 in standard margin
            sel->FPDate->setDate(QDate(2024, 3, 1));
            sel->TPDate->setDate(QDate(2024, 3, 10));
            sel->StartTime->setText(QStringLiteral("08:00"));
            sel->EndTime->setText(QStringLiteral("17:00"));
            // Button 1 of the category group is fixed-wing; the accessibility test traces it to
            // Category 'F'.
            sel->CategoryButtons->button(1)->click(); // fixed-wing
            sel->wwDBComboBox2->setCurrentText(QStringLiteral("7"));
            sel->PrintPages->setCurrentIndex(1);
            // Typed through key events rather than set, so the text goes through the same path as
            // the pilot's entry.
            typeInto(sel->wwDBEdit3, QStringLiteral("20"));
            sel->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), snapshotTo(snapshot));
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
        editor->prClick();
    }
    // The page printer gets whole days and applies the window of departure times itself (it carries
    // the early flights of the first day); the helicopter is no fixed-wing.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("07:30"), QStringLiteral("09:00"), QStringLiteral("16:00"),
                                    QStringLiteral("18:00")}));
    EXPECT_EQ(filterSeen.group, nalvor::CategoryGroup::FixedWing);
    EXPECT_EQ(captionSeen, DataTitle + QStringLiteral(" Fixed-Wing Flight Records 01/03/2024 - 10/03/2024"));
    EXPECT_EQ(StartDate, QDate(2024, 3, 1));
    EXPECT_EQ(EndDate, QDate(2024, 3, 10));
    EXPECT_EQ(StartTime, QTime(8, 0));
    EXPECT_EQ(EndTime, QTime(17, 0));
    EXPECT_EQ(PrintRecsNo, 20);
    EXPECT_EQ(sel->wwDBEdit3->text(), QStringLiteral("20"));
    EXPECT_EQ(UserSettings().printRecsNo(), 20);
    EXPECT_EQ(PrintFontSize, 7);
    EXPECT_EQ(UserSettings().printFontSize(), 7);
    EXPECT_EQ(sel->Category, u'F');
    EXPECT_EQ(sel->PrintFormat, u'J');
    // The edit holds centimetres; the stored margin is that figure in inches, 0.749 / 2.54.
    EXPECT_NEAR(sel->LeftMargin, 0.749 / 2.54, 1e-6); // as the edit shows it
    EXPECT_TRUE(PrintDatePage);
    // The editor's table is given back whole.
    EXPECT_FALSE(flights().hasRange());
    EXPECT_FALSE(flights().filtered());
    EXPECT_EQ(flights().recordCount(), 6);
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
}

// Texts of a footer row: the figures right of its label, left to right, on the label's line.
QStringList footerRow(const nalvor::report::ReportPage& page, const QString& label)
{
    using nalvor::report::DrawOp;
    // The label is found by its trimmed text, so padding around a footer label does not matter.
    // Only the first op with that text counts.
    const auto at = std::find_if(page.ops.begin(), page.ops.end(),
                                 [&label](const DrawOp& op) { return op.text.trimmed() == label; });
    if (at == page.ops.end())
        return {};
    std::vector<const DrawOp*> row;
    // A figure is whole digits with an optional ":mm" part: "5", "1:30" and "0:00" match, while
    // "12.5" and a label do not. The static keeps the expression built only once.
    static const QRegularExpression figure(QStringLiteral("^\\d+(:\\d\\d)?$"));
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && std::abs(op.y1 - at->y1) < 0.05f && op.x1 > at->x1 &&
            figure.match(op.text).hasMatch())
            row.push_back(&op);
    // Sorting by x puts the figures in column order, whatever order they were drawn in.
    std::sort(row.begin(), row.end(), [](const DrawOp* a, const DrawOp* b) { return a->x1 < b->x1; });
    QStringList texts;
    for (const DrawOp* op : row)
        texts << op->text;
    return texts;
}

// The JAR footer of single-pilot day flights with one landing each: total, landings and PIC.
QStringList footer(int minutes, int landings)
{
    // Ten columns in all. Only the second (total), the third (landings) and the seventh (PIC)
    // depend on the flights; the fourth is always "0" and the rest hold FormatMinutes(0).
    const QString none = FormatMinutes(0);
    return QStringList{none,
                       FormatMinutes(minutes),
                       QString::number(landings),
                       QStringLiteral("0"),
                       none,
                       none,
                       FormatMinutes(minutes),
                       none,
                       none,
                       none};
}

TEST_F(SelectionDialogTest, TheDepartureTimeWindowCarriesTheEarlyFlightsOfTheFirstDay)
{
    // Six single-pilot flights over three days of June 2023, before every other flight of the
    // logbook; each flight's minutes tell the sums apart.
    struct Flight
    {
        const char* date;
        const char* dep;
        int minutes;
    };
    // The minutes double from flight to flight (10, 20, 40, 80, 160, 320), so every subset has its
    // own sum. A wrong flight carried or printed always changes a footer figure.
    const Flight june[] = {{"2023-06-01", "06:00", 10},  {"2023-06-01", "07:45", 20},
                           {"2023-06-01", "09:00", 40},  {"2023-06-02", "12:00", 80},
                           {"2023-06-03", "15:00", 160}, {"2023-06-03", "19:30", 320}};
    for (const Flight& f : june)
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, S_CREW, CAPT, DLDG, DP1, DDUR) "
                "VALUES (:date, :dep, 'G-AAAA', 'PA28', 'FSP', 1, 'SELF', 1, :m, :m)"),
            {{QStringLiteral("date"), QString::fromLatin1(f.date)},
             {QStringLiteral("dep"), QString::fromLatin1(f.dep)},
             {QStringLiteral("m"), f.minutes}});
    // The rows were inserted after the editor was built; refresh makes its table see them.
    flights().refresh();
    TimeInHHMM = true;

    struct Case
    {
        const char* start;
        const char* end;
        QStringList printed; // departures on the page
        int carried;         // how many of the first flights go to "Total from Previous Pages"
    };
    // Traced for 08:00 to 17:00: the 06:00 and 07:45 of the first day are carried (30 minutes, 2
    // landings). The 09:00, 12:00 and 15:00 are printed. The 19:30 of the last day is neither
    // printed nor carried. The total is 30 + 40 + 80 + 160 = 310 minutes and 5 landings. An end of
    // 00:00 sets no upper bound, so 19:30 is printed; a start of 00:00 carries nothing.
    const Case cases[] = {
        {"08:00", "17:00", {QStringLiteral("09:00"), QStringLiteral("12:00"), QStringLiteral("15:00")}, 2},
        {"08:00",
         "00:00",
         {QStringLiteral("09:00"), QStringLiteral("12:00"), QStringLiteral("15:00"), QStringLiteral("19:30")},
         2},
        {"00:00",
         "17:00",
         {QStringLiteral("06:00"), QStringLiteral("07:45"), QStringLiteral("09:00"), QStringLiteral("12:00"),
          QStringLiteral("15:00")},
         0},
        {"00:00",
         "00:00",
         {QStringLiteral("06:00"), QStringLiteral("07:45"), QStringLiteral("09:00"), QStringLiteral("12:00"),
          QStringLiteral("15:00"), QStringLiteral("19:30")},
         0},
    };
    QTemporaryDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        const nalvor::report::ReportPage page = printSelection(
            [&c](TFormSel& s) {
                s.FPDate->setDate(QDate(2023, 6, 1));
                s.TPDate->setDate(QDate(2023, 6, 3));
                s.StartTime->setText(QString::fromLatin1(c.start));
                s.EndTime->setText(QString::fromLatin1(c.end));
            },
            out.filePath(QStringLiteral("window.ndr")));

        QStringList printed;
        int carriedMinutes = 0, printedMinutes = 0, printedLandings = 0;
        // The flights are listed in date and time order, so the first c.carried of them are the
        // ones before the window. A departure time names one flight, since no two June flights
        // share one.
        for (int i = 0; i < int(std::size(june)); ++i) {
            const QString dep = QString::fromLatin1(june[i].dep);
            if (i < c.carried)
                carriedMinutes += june[i].minutes;
            if (c.printed.contains(dep)) {
                printedMinutes += june[i].minutes;
                ++printedLandings;
            }
        }
        // Page order is kept, so the comparison also checks the printing order of the rows.
        for (const auto& op : page.ops)
            for (const Flight& f : june)
                if (op.text == QString::fromLatin1(f.dep))
                    printed << op.text;
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(footerRow(page, QStringLiteral("Total from Previous Pages:")),
                  footer(carriedMinutes, c.carried));
        EXPECT_EQ(footerRow(page, QStringLiteral("Total Time:")),
                  footer(carriedMinutes + printedMinutes, c.carried + printedLandings));
    }
}

TEST_F(SelectionDialogTest, APrintSelectionPrintsItsOwnRecordsAfterAFind)
{
    // Two flights of 2022 and thirty of 2023, every other one from EGLL (fifteen); each departs a
    // minute after the one before, and the minutes tell the sums apart.
    struct Flight
    {
        QDate date;
        QString from, dep;
        int minutes;
    };
    // Two 2022 flights (500 and 700 minutes) come before every 2023 one. The thirty 2023 flights
    // fall every twelve days from 5 January, take 10 to 300 minutes and depart from 12:02 onward,
    // a minute apart. Their departures are unique and tell the page rows apart.
    std::vector<Flight> logbook{{QDate(2022, 6, 1), QStringLiteral("EGLL"), QStringLiteral("12:00"), 500},
                                {QDate(2022, 7, 1), QStringLiteral("EGKB"), QStringLiteral("12:01"), 700}};
    for (int i = 0; i < 30; ++i)
        logbook.push_back({QDate(2023, 1, 5).addDays(12 * i),
                           i % 2 == 0 ? QStringLiteral("EGLL") : QStringLiteral("EGKB"),
                           QTime(12, 2).addSecs(60 * i).toString(QStringLiteral("hh:mm")), 10 * (i + 1)});
    for (const Flight& f : logbook)
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, DEP, \"FROM\", \"TO\", REGIST, TYPE, CAT, S_CREW, CAPT, "
                "DLDG, DP1, DDUR) VALUES (:date, :dep, :from, 'EGTK', 'G-AAAA', 'PA28', 'FSP', 1, "
                "'SELF', 1, :m, :m)"),
            {{QStringLiteral("date"), f.date},
             {QStringLiteral("dep"), f.dep},
             {QStringLiteral("from"), f.from},
             {QStringLiteral("m"), f.minutes}});
    flights().refresh();
    // Six seed rows plus these thirty-two, so 38.
    const int everyRecord = flights().recordCount();
    // Caption, count, find button and records of the editor agree.
    const auto showsEveryRecord = [this, everyRecord] {
        EXPECT_FALSE(FlRecFindActive);
        EXPECT_EQ(editor->windowTitle(), FlRecCaption);
        EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(everyRecord));
        EXPECT_EQ(editor->lc->text(), QStringLiteral("Find Records"));
        EXPECT_EQ(flights().recordCount(), everyRecord);
    };
    TimeInHHMM = true;
    QTemporaryDir out;

    struct Case
    {
        const char* name;
        bool printFound; // the records found are printed, else a new record is dropped during the find
    };
    const Case cases[] = {{"the records found printed first", true},
                          {"a new record dropped during the find", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString found = out.filePath(QStringLiteral("found.ndr"));
        {
            ScriptedDialogs dialogs;
            find(
                [](TFormSel& s) {
                    s.FDate->setDate(QDate(2023, 1, 1));
                    s.TDate->setDate(QDate(2023, 12, 31));
                    s.wwDBLookupCombo1->setCurrentText(QStringLiteral("EGLL"));
                },
                dialogs);
            // EGLL is every even index: fifteen of the thirty 2023 flights. The 2022 EGLL flight
            // lies outside the find's dates.
            ASSERT_EQ(flights().recordCount(), 15);
            if (c.printFound) {
                dialogs.expectForm(QStringLiteral("FormPrintSetup"), snapshotTo(found));
                dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
                editor->prClick();
            } else {
                // The second path ends the find another way: a new record is inserted and
                // cancelled while the find is active, answering Yes to the delete question.
                dialogs
                    .expectMessage(QStringLiteral("Delete the current record?"), nalvor::ui::MsgResult::Yes)
                    .expectMessage(QStringLiteral("New record deleted."));
                flights().insert();
                flights().cancel();
            }
        }
        if (c.printFound) {
            const auto doc = nalvor::report::loadSnapshotFile(found);
            const auto& ops = doc->page(0).ops;
            EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const nalvor::report::DrawOp& op) {
                return op.text == QStringLiteral("Selection Criteria: EGLL");
            }));
            // Only the printing path checks here. Both paths reach the check at the end of the
            // loop.
            showsEveryRecord(); // the find is over once printed
        }

        // The first quarter of 2023, every category.
        const nalvor::report::ReportPage page = printSelection(
            [](TFormSel& s) {
                s.FPDate->setDate(QDate(2023, 1, 1));
                s.TPDate->setDate(QDate(2023, 3, 31));
                s.CategoryButtons->button(0)->click();
            },
            out.filePath(QStringLiteral("selected.ndr")));
        QStringList expected;
        int carriedMinutes = 0, printedMinutes = 0, carried = 0;
        for (const Flight& f : logbook) {
            if (f.date < QDate(2023, 1, 1)) {
                carriedMinutes += f.minutes;
                ++carried;
            } else if (f.date <= QDate(2023, 3, 31)) {
                printedMinutes += f.minutes;
                expected << f.dep;
            }
        }
        QStringList printed, titles;
        for (const auto& op : page.ops) {
            if (std::any_of(logbook.begin(), logbook.end(),
                            [&op](const Flight& f) { return f.dep == op.text; }))
                printed << op.text;
            if (op.text.startsWith(DataTitle) || op.text.startsWith(QStringLiteral("Selection Criteria")))
                titles << op.text;
        }
        EXPECT_EQ(printed, expected);
        // Exactly one title and no "Selection Criteria" line: the find's criteria do not reach a
        // print selection made after it.
        EXPECT_EQ(titles,
                  QStringList{DataTitle + QStringLiteral(" Total Flight Records 01/01/2023 - 31/03/2023")});
        EXPECT_EQ(footerRow(page, QStringLiteral("Total from Previous Pages:")),
                  footer(carriedMinutes, carried));
        EXPECT_EQ(footerRow(page, QStringLiteral("Total Time:")),
                  footer(carriedMinutes + printedMinutes, carried + int(expected.size())));
        showsEveryRecord();
    }
}

TEST_F(SelectionDialogTest, RecordsPerPageMustBeANumberAndEntriesTakeTheFieldWidths)
{
    // The entries take the widths of their fields: 15 characters for the pilot in command, 7 for
    // the registration.
    EXPECT_EQ(sel->wwDBLookupCombo5->lineEdit()->maxLength(), 15); // pilot in command
    EXPECT_EQ(sel->wwDBLookupCombo3->lineEdit()->maxLength(), 7);  // registration

    bool printed = false;
    nalvor::reports::registerPagePrinter(
        QStringLiteral("PrintLogbookPages"),
        [&](nalvor::report::ReportCanvas&, nalvor::reports::ReportRequest&) { printed = true; });
    // A letter, zero and two numbers above 20 are all refused with the same warning. Nothing is
    // printed, and the table is left whole each time.
    for (const char* typed : {"x", "0", "21", "99"}) {
        SCOPED_TRACE(typed);
        // Set true before each show; the check inside the dialog shows that opening it clears the
        // flag.
        RecsPerPageEdited = true; // left from an earlier show
        {
            ScriptedDialogs dialogs;
            dialogs.expectForm(
                QStringLiteral("FormSel"),
                [this, typed](QDialog&) {
                    EXPECT_FALSE(RecsPerPageEdited);
                    typeInto(sel->wwDBEdit3, QString::fromLatin1(typed));
                    sel->OKBtn->click();
                },
                QDialog::Rejected);
            dialogs.expectMessage(MsgKind::Warning,
                                  QStringLiteral("Records per Page must be a number from 1 to 20."));
            editor->prClick();
        }
        EXPECT_FALSE(printed);
        // The stored count stays at 20 after every refused entry.
        EXPECT_EQ(PrintRecsNo, 20);
        EXPECT_FALSE(flights().hasRange());
        EXPECT_EQ(flights().recordCount(), 6);
    }
}

// The margin is settled when the selection is made, the printer only in the output dialog after it:
// the logbook table keeps out of the unprintable strip of the queue the job goes to.
TEST_F(SelectionDialogTest, TheLogbookTableKeepsOutOfTheWasteOfThePrinterTheJobGoesTo)
{
    constexpr double kWideWaste = 0.5; // 36 pt
    bool wideChosen = false;
    std::shared_ptr<const nalvor::test::FakePrinter::Log> printed;
    const auto savedMakePrinter = nalvor::reports::ReportSystem::makePrinter;
    nalvor::reports::ReportSystem::printerNames = [] {
        return QStringList{QStringLiteral("Narrow"), QStringLiteral("Wide")};
    };
    // The fake printer has waste at the sides only after "Wide" is picked in the printer dialog.
    // Each printer made replaces the log kept in printed, so the checks read the last one, the one
    // the job went to.
    nalvor::reports::ReportSystem::makePrinter = [&] {
        const double waste = wideChosen ? kWideWaste : 0.0;
        auto printer = std::make_unique<nalvor::test::FakePrinter>(QPageSize(QPageSize::A4),
                                                                   QMarginsF(waste, 0.2, waste, 0.2));
        printed = printer->log();
        return printer;
    };
    // Only makePrinter is put back here; TearDown restores printerNames.
    const auto restore =
        qScopeGuard([savedMakePrinter] { nalvor::reports::ReportSystem::makePrinter = savedMakePrinter; });

    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormSel"), [this](QDialog&) {
        sel->FPDate->setDate(QDate(2024, 3, 1));
        sel->TPDate->setDate(QDate(2024, 3, 31));
        sel->OKBtn->click();
    });
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), [](QDialog& dialog) {
        auto& form = static_cast<TFormPrintSetup&>(dialog);
        // The setup button opens the printer choice, scripted below to pick "Wide" before the
        // output dialog's OK.
        form.SetupBB->click();
        form.bbtnOKClick();
    });
    dialogs.expectPrinterChoices([&wideChosen](QPrinter& printer) {
        printer.setPrinterName(QStringLiteral("Wide"));
        wideChosen = true;
    });
    dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
    editor->prClick();
    // No scripted step is left over, so the printer choice really ran and the job went to "Wide".
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // The margin was settled while no printer had waste, before "Wide" was picked.
    EXPECT_NEAR(sel->LeftMargin, 0.295, 1e-3); // measured on the default queue, which has no waste
    ASSERT_TRUE(printed);
    ASSERT_FALSE(printed->texts.empty());
    bool tableSeen = false;
    for (const auto& text : printed->texts) {
        // Every text lies at least the wide waste from the page edge, though the margin was taken
        // without it.
        EXPECT_GE(text.inches.x(), kWideWaste) << text.text.toStdString();
        // An EGKB entry shows the table rows were drawn, so the loop above checked more than
        // titles.
        tableSeen = tableSeen || text.text == QStringLiteral("EGKB");
    }
    EXPECT_TRUE(tableSeen);
}

TEST_F(SelectionDialogTest, TheDepartureAndArrivalListsOfferTheirOwnPlaces)
{
    // Inserted after the dialog was built, yet EHAM must appear in the arrival list, so the lists
    // are filled from the rows as they are when the dialog is shown.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, DEP, CAT, \"FROM\", \"TO\") "
                                               "VALUES ('2024-03-11', '09:00', 'FSP', 'EGKB', "
                                               "'EHAM')"));
    const auto items = [](const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    struct Case
    {
        const char* name;
        QComboBox* TFormSel::*combo;
        // Each list starts with an empty entry, then its places sorted and without repeats. The
        // departure list has no EHAM, since EHAM is only an arrival.
        QStringList places;
    } cases[] = {
        {"departure",
         &TFormSel::wwDBLookupCombo1,
         {QString(), QStringLiteral("EGKB"), QStringLiteral("EGLL"), QStringLiteral("LFPG")}},
        {"arrival",
         &TFormSel::wwDBLookupCombo2,
         {QString(), QStringLiteral("EGKB"), QStringLiteral("EGLL"), QStringLiteral("EHAM"),
          QStringLiteral("LFPG")}},
    };
    ScriptedDialogs dialogs;
    // The dialog is only looked at; rejecting it closes it without a find.
    dialogs.expectForm(
        QStringLiteral("FormSel"),
        [&](QDialog&) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                EXPECT_EQ(items(sel.get()->*c.combo), c.places);
            }
        },
        QDialog::Rejected);
    editor->lc->click();
}

TEST_F(SelectionDialogTest, TheMarginIsStoredAsTyped)
{
    struct Case
    {
        TSelCaller mode;
        const char* key;
        const char* typed;
    } cases[] = {{scPrintFlightRecords, "FRLeftMarginCm", "1.5"},
                 {scPrintFlightRecords, "FRLeftMarginCm", "0.77"},
                 {scPrintSimulatorRecords, "SimLeftMarginCm", "2.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [this, &c](QDialog&) {
            typeInto(sel->wwDBEdit2, QString::fromLatin1(c.typed));
            sel->OKBtn->click();
        });
        // The output dialog is rejected, so nothing is printed; the margin was stored before it
        // opened.
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), {}, QDialog::Rejected);
        // Sets the mode before the dialog is shown directly, without the editor.
        TFormSel::Caller(c.mode);
        sel->ShowModal();
        EXPECT_EQ(IniFile->readString(QStringLiteral("settings"), QString::fromLatin1(c.key), QString()),
                  QString::fromLatin1(c.typed));
    }
}

TEST_F(SelectionDialogTest, ChoicesSwitchedThroughTheAccessibilityInterfaceCount)
{
    struct Case
    {
        QButtonGroup* TFormSel::*group;
        int index;
        QChar TFormSel::*choice;
        char16_t expected;
    } cases[] = {{&TFormSel::CategoryButtons, 1, &TFormSel::Category, u'F'},
                 {&TFormSel::CategoryButtons, 2, &TFormSel::Category, u'R'},
                 {&TFormSel::CategoryButtons, 0, &TFormSel::Category, u'T'},
                 {&TFormSel::FormatButtons, 1, &TFormSel::PrintFormat, u'C'},
                 {&TFormSel::FormatButtons, 0, &TFormSel::PrintFormat, u'J'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " gives " + char(c.expected));
        QAbstractButton* button = (sel.get()->*c.group)->button(c.index);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(access && access->actionInterface());
        // The toggle action runs without a mouse event.
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The action's click is handled on the event loop, so events are processed before the
        // checks.
        QCoreApplication::processEvents(); // the click follows the tool's call
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(sel.get()->*c.choice, QChar(c.expected));
    }
}
