// SPDX-License-Identifier: GPL-3.0-or-later
#include "AmendmentRegister.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "flights/AmendedRecordsWindow.h"
#include "flights/FlightDataChangeDialog.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "support/QtPrinters.h"

#include "core/Clock.h"
#include "db/Table.h"
#include "ui/Messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// A run with its main window and the flight editor open on a few flights.
class AmendedRecordsTest : public nalvor::test::MainWindowFixture
{
protected:
    // Seeds three aircraft, one of them the simulator FNPT in category SIM, two LOGBOOK3 rows and
    // four flights, then builds the flight editor on them; each test starts from this data with no
    // amendment registered.
    void SetUp() override
    {
        // The base fixture runs first, since it provides FormDM and the database the inserts below
        // write to.
        MainWindowFixture::SetUp();
        auto& db = FormDM->nxDatabase1;
        db.execute(
            QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-AAAA', 'PA28', 'FSP'), "
                           "('G-GLID', 'K21', 'FGG'), ('FNPT', 'PA28', 'SIM')"));
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK3 (REGIST, TYPE) VALUES ('G-AAAA', 'PA28'), ('FNPT', 'PA28')"));
        // The flights in date order: 1 April single-pilot with DP1 65; 2 April the glider with NP1
        // 30 and a student; 3 April multi-pilot (S_CREW 0) under JONES with DP3 40 and DP4 20,
        // DDUR 60; 4 April from EGLL. EGKB is thus a departure twice and an arrival three times,
        // the five places the bulk change counts.
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, S_CREW, \"FROM\", \"TO\", CAPT, COPILOT, STU, "
            "DP1, DP3, DP4, NP1, DDUR, NDUR) VALUES "
            "('2024-04-01', 'G-AAAA', 'PA28', 'FSP', 1, 'EGKB', 'EGKA', 'SELF', '', '', 65, 0, 0, 0, 65, 0), "
            "('2024-04-02', 'G-GLID', 'K21', 'FGG', 1, 'EGKA', 'EGKB', 'SELF', 'GREEN', 'GRN', 0, 0, 0, "
            "30, 0, 30), "
            "('2024-04-03', 'G-AAAA', 'PA28', 'FSP', 0, 'EGKB', 'EGKB', 'JONES', 'SELF', '', 0, 40, 20, 0, "
            "60, "
            "0), "
            "('2024-04-04', 'G-AAAA', 'PA28', 'FSP', 1, 'EGLL', 'EGKB', 'SELF', '', '', 50, 0, 0, 0, 50, "
            "0)"));
        // These globals are read by the editor, so they are set before it is built; the record
        // mode and changed flag are set after construction so that each test starts browsing with
        // nothing pending.
        TimeInHHMM = true;
        ConfirmSaved = true;
        editor = std::make_unique<TFormFlRec>();
        FlRecRecordMode = 0;
        FlRecChanged = false;
    }

    void TearDown() override
    {
        // The editor goes first, while the fixture's database and the globals it uses still exist.
        editor.reset();
        MainWindowFixture::TearDown();
    }

    // Amends the flight of a date through the flight editor: one field set, saved as the pilot
    // confirms it.
    void amend(const QDate& date, const char* field, const QVariant& value)
    {
        // The flight is found by its date, which is unique in the seeded data; ASSERT_TRUE only
        // leaves this helper, so a date not found fails the test without stopping its caller.
        nalvor::db::Table& flights = *editor->nxTable1;
        ASSERT_TRUE(flights.locate({QStringLiteral("DATE")}, {date}));
        flights.edit();
        flights.setValue(QString::fromLatin1(field), value);
        // The dialogs are scripted for the length of this helper, so post() must show both the
        // confirmation, answered Yes, and the amended notice. Each save through here adds two
        // register rows, the flight before and after.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        flights.post();
    }

    // Reads the first column of the first row as an integer, for the count(*) queries the tests
    // use.
    int count(const QString& sql) { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    QStringList flightColumn(const char* column)
    {
        QStringList values;
        // The column name is quoted because FROM and TO are SQL keywords; ordering by the seeded
        // dates, all distinct, makes index 2 the flight of 3 April.
        nalvor::db::Statement st = FormDM->nxDatabase1.prepare(
            QStringLiteral("SELECT \"%1\" FROM LOGBOOK1 ORDER BY \"DATE\"").arg(QString::fromLatin1(column)));
        while (st.step())
            values << st.text(0);
        return values;
    }

    // Runs the bulk change dialog from the flight editor's File menu; act plays the pilot in it.
    void changeFromFlightEditor(ScriptedDialogs& dialogs, const std::function<void(TFormChgFRData&)>& act)
    {
        // act is captured by reference, which holds because the form, and act with it, runs inside
        // trigger() below, before this helper returns. The dialogs belong to the caller so that
        // act can add the messages the form raises.
        dialogs.expectForm(QStringLiteral("FormChgFRData"),
                           [&act](QDialog& form) { act(static_cast<TFormChgFRData&>(form)); });
        // The menu action is found by object name; ASSERT_NE ends the helper when it is missing,
        // so trigger() is never called through a null pointer.
        auto* item = editor->findChild<QAction*>(QStringLiteral("ChangeFlightRecordData1"));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }

    std::unique_ptr<TFormFlRec> editor;
};

// The item is picked before the texts are set: clicking an item empties the replacement box, as
// the choices test shows, so setting the texts first would lose the replacement.
void fillIn(TFormChgFRData& form, int item, const QString& current, const QString& replacement)
{
    form.RadioItems->button(item)->click();
    form.wwDBLookupCombo1->setEditText(current);
    form.wwDBEdit1->setText(replacement);
}

} // namespace

// The form is shown first so that its layout has placed the labels and the count box before
// anything is measured in its coordinates.
TEST_F(AmendedRecordsTest, TheCountStandsApartFromTheWordsAroundIt)
{
    TFormAudit audit;
    audit.show();
    // The right end of a label's text in the form's coordinates: where the label's contents start
    // plus the advance width of its text. A label can be wider than its text, so its own right
    // edge would hide a gap that is too small.
    auto textRight = [&audit](const QLabel* label) {
        return label->mapTo(&audit, QPoint(label->contentsRect().left(), 0)).x() +
               label->fontMetrics().horizontalAdvance(label->text());
    };
    const QRect count(audit.Edit1->mapTo(&audit, QPoint(0, 0)), audit.Edit1->size());
    // At least four pixels must separate the count box from the end of Label1's text before it and
    // from the start of Label2's text after it.
    EXPECT_GE(count.left() - textRight(audit.Label1), 4);
    EXPECT_GE(audit.Label2->mapTo(&audit, QPoint(audit.Label2->contentsRect().left(), 0)).x() - count.right(),
              4);
}

TEST_F(AmendedRecordsTest, RegisterShowsTheRowsOfTwoAmendmentsWithTheirCalculatedFields)
{
    // Today is fixed so that both amendments carry 01/03/2026 as their amendment date in the ADATE
    // cells checked below.
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1));
    amend(QDate(2024, 4, 1), "DP1", 70);                       // single-pilot, single-engine
    amend(QDate(2024, 4, 3), "CAPT", QStringLiteral("BROWN")); // multi-pilot

    // The setting is read as the register is built, so it is set before the TFormAudit is created.
    UserSettings().setMins(true);
    TFormAudit audit;
    EXPECT_EQ(audit.windowTitle(), DataTitle + QStringLiteral(" Amended Flight Records"));
    // Two amendments give four rows, the flight before and after each one. The count box shows
    // half the rows, 4 / 2 = 2, right-aligned in four characters, and the certification text pads
    // the count the same way.
    ASSERT_EQ(audit.nxTable1->recordCount(), 4);
    EXPECT_EQ(audit.Edit1->text(), QStringLiteral("   2"));
    EXPECT_EQ(audit.certificationText(),
              QStringLiteral("This is to confirm that   2 amendments have been made on the dates shown; all "
                             "pre-amended and post-amended flight records are shown above."));

    struct Case
    {
        int row;
        const char* field;
        const char* shown;
    };
    // Rows 0 and 1 are the 1 April flight before and after DP1 went from 65 to 70, so TOTAL and
    // PIC read 1:05 and then 1:10. Rows 2 and 3 are the 3 April flight before and after its
    // captain changed. That flight has S_CREW 0, so its DDUR of 60 shows as MULTI 1:00, with no SE
    // or ME tick and no PIC time, and its DP3 of 40 and DP4 of 20 show as P2 0:40 and PUT 0:20.
    const Case cases[] = {
        // The first amendment: before, then after, both dated with the day it was made.
        {0, "ADATE", "01/03/2026"},
        {0, "DATE", "01/04/2024"},
        {0, "REGIST", "G-AAAA"},
        {0, "SE", "\u2713"},
        {0, "ME", ""},
        {0, "MULTI", ""},
        {0, "TOTAL", "1:05"},
        {0, "PIC", "1:05"},
        {0, "NDUR", ""},
        {0, "INSTR", ""},
        {1, "ADATE", "01/03/2026"},
        {1, "TOTAL", "1:10"},
        {1, "PIC", "1:10"},
        {2, "CAPT", "JONES"},
        {3, "CAPT", "BROWN"},
        // A multi-pilot flight: no tick, its total as multi-pilot time.
        {3, "SE", ""},
        {3, "ME", ""},
        {3, "MULTI", "1:00"},
        {3, "TOTAL", "1:00"},
        {3, "P2", "0:40"},
        {3, "PUT", "0:20"},
        {3, "PIC", ""},
    };
    for (const Case& c : cases) {
        // The row and field are traced so that a failing case names itself among the many checked
        // in one loop.
        SCOPED_TRACE(QStringLiteral("row %1 %2").arg(c.row).arg(QString::fromLatin1(c.field)).toStdString());
        EXPECT_EQ(audit.cellText(c.row, QString::fromLatin1(c.field)), QString::fromUtf8(c.shown));
    }
    // The grid shows the same texts in its columns, under three title lines.
    const QAbstractItemModel* model = audit.wwDBGrid1->model();
    // Every title has three lines; a title of two words, such as the departure place's, ends in an
    // empty third line, as the trailing newline shows.
    ASSERT_EQ(model->columnCount(), 24);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Departure\nPlace\n"));
    EXPECT_EQ(model->headerData(13, Qt::Horizontal).toString(), QStringLiteral("Total\nTime of\nFlight"));
    // The grid model shows the same texts as cellText: column 13 holds the TOTAL of row 0 and
    // column 12 the MULTI time of row 3.
    EXPECT_EQ(model->data(model->index(0, 13)).toString(), QStringLiteral("1:05"));
    EXPECT_EQ(model->data(model->index(3, 12)).toString(), QStringLiteral("1:00"));
}

TEST_F(AmendedRecordsTest, RegisterRowsTickByTheirCategoryAndShowMinutesInTheSettingsForm)
{
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1));
    // The glider's NP1 goes from 30 to 35; the amendment adds its two register rows, and row 0,
    // the flight before the change, is the one checked below.
    amend(QDate(2024, 4, 2), "NP1", 35); // the glider, flown with a student
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 2);

    struct Case
    {
        bool hoursAndMinutes;
        const char* field;
        const char* shown;
    };
    // With minutes the 30 night minutes read 0:30; in decimal hours 30 / 60 = 0.5, right-aligned
    // in five characters as "  0.5". The glider's category FGG ticks the ME column and leaves SE
    // empty.
    const Case cases[] = {
        {true, "ME", "\u2713"},  {true, "SE", ""},          {true, "NDUR", "0:30"},  {true, "INSTR", "0:30"},
        {true, "TOTAL", "0:30"}, {false, "TOTAL", "  0.5"}, {false, "PIC", "  0.5"}, {false, "NDUR", "  0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The setting changes before each register is built, and the register's own
        // AuditTimeInHHMM must follow it from construction.
        UserSettings().setMins(c.hoursAndMinutes);
        TFormAudit audit;
        EXPECT_EQ(AuditTimeInHHMM, c.hoursAndMinutes);
        EXPECT_EQ(audit.cellText(0, QString::fromLatin1(c.field)), QString::fromUtf8(c.shown));
    }
}

TEST_F(AmendedRecordsTest, RegisterCannotBeEdited)
{
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1));
    amend(QDate(2024, 4, 1), "DP1", 70);
    TFormAudit audit;
    // Both ways of changing a row must be refused with a SilentAbort and leave the table browsing.
    for (const auto& attempt : {std::function<void()>([&] { audit.nxTable1->edit(); }),
                                std::function<void()>([&] { audit.nxTable1->insert(); })}) {
        EXPECT_THROW(attempt(), nalvor::ui::SilentAbort);
        EXPECT_EQ(audit.nxTable1->state(), nalvor::db::Dataset::State::Browse);
    }
    // The register still holds only the two rows of the single amendment, so neither refused
    // attempt wrote a row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 2);
}

TEST_F(AmendedRecordsTest, AuditTableMenuOpensTheRegister)
{
    auto* item = window->findChild<QAction*>(QStringLiteral("AuditTable1"));
    ASSERT_NE(item, nullptr);
    ScriptedDialogs dialogs;
    // The form is played while it is open: with no amendments its count reads "   0", and the
    // FormAudit global points at this open form.
    dialogs.expectForm(QStringLiteral("FormAudit"), [](QDialog& form) {
        EXPECT_EQ(static_cast<TFormAudit&>(form).Edit1->text(), QStringLiteral("   0"));
        EXPECT_EQ(FormAudit, &form);
    });
    item->trigger();
    // Every expected dialog was shown, and the global is cleared once the register has closed.
    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(FormAudit, nullptr);
}

TEST_F(AmendedRecordsTest, PrintButtonPrintsTheRegisterWithItsCertification)
{
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1));
    amend(QDate(2024, 4, 1), "DP1", 70);
    amend(QDate(2024, 4, 3), "CAPT", QStringLiteral("BROWN"));
    // The printer list is replaced with one that returns no printers; the scope guard puts the
    // saved function back even when an assertion below leaves the test early.
    const auto savedPrinters = nalvor::reports::ReportSystem::printerNames;
    nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    const auto restorePrinters =
        qScopeGuard([&savedPrinters] { nalvor::reports::ReportSystem::printerNames = savedPrinters; });
    // The temporary folder takes the PDF and is removed with this object at the end of the test.
    const QTemporaryDir out; // reports are never written into the data folder
    const QString pdf = out.filePath(QStringLiteral("register.pdf"));
    {
        // The register and the scripted dialogs live in their own scope, so both are gone before
        // the PDF is read.
        TFormAudit audit;
        ScriptedDialogs dialogs;
        // The print setup form is played so that the output goes to the PDF file, and the
        // completion notice must follow it; pendingCount checks that both were shown.
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), nalvor::test::pdfOutputTo(pdf));
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
        audit.pr->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    // Pages are joined and all whitespace collapsed, so the count padded to "   2" reads as "2" in
    // the certification checked below.
    const QString text = nalvor::test::pdfPages(pdf).join(u' ').simplified();
    EXPECT_TRUE(text.contains(DataTitle.simplified() + QStringLiteral(" Amended Flight Records")));
    // Each amendment's flight before and after it, dated with the day it was amended (short years
    // while the logbook pages print).
    EXPECT_EQ(text.count(QStringLiteral("01/03/26 01/04/24")), 2);
    EXPECT_EQ(text.count(QStringLiteral("01/03/26 03/04/24")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("JONES")));
    EXPECT_TRUE(text.contains(QStringLiteral("BROWN")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("This is to confirm that 2 amendments have been made on the dates "
                                     "shown; all pre-amended and post-amended flight records are shown "
                                     "above.")));
}

TEST(AmendmentCountTest, HalfTheRowsRightAlignedInFourCharacters)
{
    struct Case
    {
        int rows;
        const char* shown;
    };
    // The count is rows / 2 in integer division, so 5 rows give 2, padded on the left to four
    // characters; 20000 rows give 10000, five characters, which are kept whole rather than cut to
    // four.
    for (const Case& c : {Case{0, "   0"}, Case{4, "   2"}, Case{5, "   2"}, Case{20000, "10000"}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(nalvor::amendmentCountText(c.rows), QString::fromLatin1(c.shown));
    }
}

TEST_F(AmendedRecordsTest, BulkChangeFromTheFlightEditorReportsWhatItChanged)
{
    struct Case
    {
        int item;
        const char* current;
        const char* replacement;
        const char* message;
        const char* column;
        QStringList after;
    };
    // The cases run in order on the same data, so each starts from what the one before left: the
    // NOBODY case expects the CAPT column the JONES case produced. For PA28 the five are the three
    // flights of that type plus G-AAAA's LOGBOOK2 and LOGBOOK3 rows.
    const Case cases[] = {
        // A place held twice as departure and three times as arrival: five, with " Flight".
        {0,
         "EGKB",
         "EGKC",
         "5 Flight records have had their Departure/Arrival field values changed from: EGKB to: EGKC",
         "TO",
         {QStringLiteral("EGKA"), QStringLiteral("EGKC"), QStringLiteral("EGKC"), QStringLiteral("EGKC")}},
        // Three flights, one aircraft and one performance row; the simulator keeps its type.
        {1,
         "PA28",
         "PA28A",
         "5 Flight, Aircraft and Aircraft Performance records have had their A/C Type field values changed "
         "from: PA28 to: PA28A",
         "TYPE",
         {QStringLiteral("PA28A"), QStringLiteral("K21"), QStringLiteral("PA28A"), QStringLiteral("PA28A")}},
        {2,
         "JONES",
         "SMITH",
         "1 Flight records have had their Name PIC field values changed from: JONES to: SMITH",
         "CAPT",
         {QStringLiteral("SELF"), QStringLiteral("SELF"), QStringLiteral("SMITH"), QStringLiteral("SELF")}},
        {2,
         "NOBODY",
         "SMITH",
         "No records have been found having a Name PIC field value: NOBODY",
         "CAPT",
         {QStringLiteral("SELF"), QStringLiteral("SELF"), QStringLiteral("SMITH"), QStringLiteral("SELF")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // Cleared for each case so that each checks only the flag set by its own change.
        DataChanged = false;
        ScriptedDialogs dialogs;
        // The confirmation names the field by the text the chosen item put in Label1; it is
        // answered Yes, and the information message then reports how many records changed.
        changeFromFlightEditor(dialogs, [&c, &dialogs](TFormChgFRData& form) {
            fillIn(form, c.item, QString::fromLatin1(c.current), QString::fromLatin1(c.replacement));
            dialogs
                .expectMessage(MsgKind::Confirmation,
                               QStringLiteral("Are you sure you want to change all %1 field database entries "
                                              "from %2 to %3?")
                                   .arg(form.Label1->text(), QString::fromLatin1(c.current),
                                        QString::fromLatin1(c.replacement)),
                               MsgResult::Yes)
                .expectMessage(MsgKind::Information, QString::fromLatin1(c.message));
            form.RzButton1->click();
            // After a change is run, both boxes are emptied, whether or not any record matched.
            EXPECT_TRUE(form.wwDBLookupCombo1->currentText().isEmpty());
            EXPECT_TRUE(form.wwDBEdit1->text().isEmpty());
            // The list offers what the records now hold.
            if (std::string_view(c.message).rfind("No ", 0) != 0) {
                EXPECT_NE(form.wwDBLookupCombo1->findText(QString::fromLatin1(c.replacement)), -1);
                EXPECT_EQ(form.wwDBLookupCombo1->findText(QString::fromLatin1(c.current)), -1);
            }
        });
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // The checked column, read in date order, must hold exactly the values listed for the
        // case.
        EXPECT_EQ(flightColumn(c.column), c.after);
        // The backup on exit saves the change; the editor shows it.
        EXPECT_EQ(DataChanged, std::string_view(c.message).rfind("No ", 0) != 0);
        // The editor's own table must show the new value of the 3 April flight, c.after[2],
        // without being reopened.
        ASSERT_TRUE(editor->nxTable1->locate({QStringLiteral("DATE")}, {QDate(2024, 4, 3)}));
        EXPECT_EQ(editor->nxTable1->value(QString::fromLatin1(c.column)).toString(), c.after[2]);
    }
    // The simulator FNPT keeps its type PA28 in both LOGBOOK2 and LOGBOOK3, though the changed
    // flights and aircraft shared that type.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK2 WHERE TYPE = 'PA28' AND CAT = 'SIM'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK3 WHERE REGIST = 'FNPT' AND TYPE = 'PA28'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 0); // not an amendment
}

TEST_F(AmendedRecordsTest, BulkChangeRefusesAnEmptyBoxAndAnOverLongValue)
{
    struct Case
    {
        int item;
        const char* current;
        QString replacement;
        const char* warning;
    };
    // Each case is refused before anything is written: an empty current value, an empty
    // replacement, or a replacement longer than the field holds, 16 characters where a place or
    // name takes 15, and the 12 characters of "BOEING 737-8" where a type takes 10.
    const Case cases[] = {
        {0, "", QStringLiteral("EGKC"), "There is no entry in one of the change fields!"},
        {0, "EGKB", QString(), "There is no entry in one of the change fields!"},
        {0, "EGKB", QStringLiteral("A").repeated(16), "at most 15 characters fit"},
        {1, "PA28", QStringLiteral("BOEING 737-8"), "at most 10 characters fit"},
        {2, "SELF", QStringLiteral("A").repeated(16), "at most 15 characters fit"},
    };
    // The arrival places are read before the cases so that the end can check that none of the
    // refused changes wrote anything.
    const QStringList places = flightColumn("TO");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        ScriptedDialogs dialogs;
        changeFromFlightEditor(dialogs, [&c, &dialogs](TFormChgFRData& form) {
            fillIn(form, c.item, QString::fromLatin1(c.current), c.replacement);
            dialogs.expectMessage(MsgKind::Warning, QString::fromLatin1(c.warning));
            form.RzButton1->click();
            EXPECT_EQ(form.wwDBEdit1->text(), c.replacement); // the boxes keep what was typed
        });
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    EXPECT_EQ(flightColumn("TO"), places);
    // The types are still as seeded, so the refused type change touched no flight.
    EXPECT_EQ(flightColumn("TYPE"), (QStringList{QStringLiteral("PA28"), QStringLiteral("K21"),
                                                 QStringLiteral("PA28"), QStringLiteral("PA28")}));
}

TEST_F(AmendedRecordsTest, BulkChangeOffersTheChoicesOfThisEditionWithTheirLists)
{
    // The form is built directly, without the editor, and starts on item 0.
    TFormChgFRData form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Flight Record Data"));
    EXPECT_TRUE(form.RadioItems->button(0)->isChecked());
    EXPECT_EQ(form.RadioItems->button(0)->text(), QStringLiteral("Departure && Arrival"));
    EXPECT_TRUE(form.RadioItems->button(3)->isHidden()); // no co-pilot names in this edition
    struct Case
    {
        int item;
        const char* label;
        QStringList list;
    };
    // Each list holds the distinct values the flights use, in order: the places from both the FROM
    // and TO columns (EGKA, EGKB, EGLL), the types K21 and PA28, and the captains JONES and SELF.
    const Case cases[] = {
        {0, "Departure/Arrival", {QStringLiteral("EGKA"), QStringLiteral("EGKB"), QStringLiteral("EGLL")}},
        {1, "A/C Type", {QStringLiteral("K21"), QStringLiteral("PA28")}},
        {2, "Name PIC", {QStringLiteral("JONES"), QStringLiteral("SELF")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Text is left in the replacement box before each click to show that picking an item
        // empties it.
        form.wwDBEdit1->setText(QStringLiteral("LEFT OVER"));
        form.RadioItems->button(c.item)->click();
        EXPECT_EQ(form.Label1->text(), QString::fromLatin1(c.label));
        EXPECT_TRUE(form.wwDBEdit1->text().isEmpty());
        QStringList list;
        for (int i = 0; i < form.wwDBLookupCombo1->count(); ++i)
            list << form.wwDBLookupCombo1->itemText(i);
        EXPECT_EQ(list, c.list);
    }
    // Typed values become capitals; the current value holds at most 15 characters.
    EXPECT_EQ(form.wwDBLookupCombo1->lineEdit()->maxLength(), 15);
}
