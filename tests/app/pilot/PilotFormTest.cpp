// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "pilot/PilotDataEditor.h"
#include "pilot/RecencyWindow.h"
#include "support/QtPrinters.h"

#include "ExpiryWarnings.h"
#include "Formats.h"
#include "Recency.h"
#include "core/Clock.h"
#include "db/Statement.h"
#include "forms/EditControls.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using nalvor::ui::DateEdit;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// The fixed today that the fixture's clock gives every test. Windows below are counted from it: 89
// days back is 17 December 2023, so 17 December to 15 March is a 90-day span counting both ends.
const QDate kToday(2024, 3, 15);

// Formats a date the way the program shows it, so typed input and expected labels follow the run's
// date format and are not tied to one layout.
QString shown(const QDate& date)
{
    return nalvor::Formats().formatDate(date);
}

// A run with its main window, a fixed today, two aircraft types and 30 days of expiry warning.
class PilotFormTest : public nalvor::test::MainWindowFixture
{
protected:
    // The base setup runs first, so the database exists before the warning days are set and the
    // two aircraft rows (PA28 of class FSP, PA34 of class FMP) go into LOGBOOK2. Later tests
    // expect a type outside these two to be refused, and the rating choice to read "Class: FSP"
    // for PA28.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ExpiryWarnDays = 30;
        execute("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-AAAA', 'PA28', 'FSP'), "
                "('G-BBBB', 'PA34', 'FMP')");
    }
    void TearDown() override
    {
        // The form is destroyed before the base teardown, while the database and main window it
        // uses still exist.
        form.reset();
        MainWindowFixture::TearDown();
    }

    // Runs raw SQL on the data module's database, the same one the forms read and write.
    void execute(const char* sql) { FormDM->nxDatabase1.execute(QString::fromLatin1(sql)); }

    // The stored pilot record, one field.
    QString stored(const char* field)
    {
        // Reads the first row of LOGBOOK. coalesce turns NULL into '', so a cleared field compares
        // equal to QString(). A missing row gives "<no record>", which matches no expected value.
        nalvor::db::Statement st = FormDM->nxDatabase1.prepare(
            QStringLiteral("SELECT coalesce(\"%1\", '') FROM LOGBOOK").arg(QLatin1String(field)));
        return st.step() ? st.text(0) : QStringLiteral("<no record>");
    }

    TFormPilot& open()
    {
        // Assigning a new form destroys any previous one only after the new one is built. The
        // tests therefore reset first, so that each open loads the stored record afresh.
        form = std::make_unique<TFormPilot>();
        form->show();
        return *form;
    }

    // What the pilot does: types into a control and presses Return.
    static void type(QWidget* control, const QString& text)
    {
        // qobject_cast yields null for other widget kinds. A combo box takes its keys through its
        // own line edit, so control must be a line edit or an editable combo.
        QLineEdit* line = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            line = combo->lineEdit();
        line->setFocus();
        // Selecting all makes the typed text replace the old value. With empty text the Delete key
        // clears the selection, which leaves the field empty.
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        else
            QTest::keyClicks(line, text);
        // Return ends the entry. The form's reaction (recolouring a picker, clearing a row,
        // offering to add an aircraft) has happened by the time type returns, and the tests check
        // it straight after.
        QTest::keyClick(line, Qt::Key_Return);
    }

    void save(TFormPilot& pilot)
    {
        // Exactly one information message, "Changes saved.", is scripted. A pending count of zero
        // afterwards shows that the Post button really produced it.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Changes saved."));
        pilot.findChild<QPushButton*>(QStringLiteral("NavPost"))->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    // Held for the fixture's life, so every read of today during a test gives kToday.
    nalvor::ScopedClock clock{kToday};
    std::unique_ptr<TFormPilot> form;
};

TEST_F(PilotFormTest, LicenceMedicalAndRatingRowAreSavedAndFoundAgain)
{
    TFormPilot& pilot = open();
    // Edit and picker numbers map to columns as the asserts below show: edit 1 to LICENCE, picker
    // 2 to MEDEXP, type list 11 to AC1, picker 11 to EXP1 and picker 61 to FEXP1.
    type(pilot.edit(30), QStringLiteral("Jo Bloggs"));
    type(pilot.edit(1), QStringLiteral("gb.fcl.123"));
    type(pilot.edit(2), QStringLiteral("1"));
    type(pilot.picker(2), shown(QDate(2024, 9, 30)));
    type(pilot.edit(3), QStringLiteral("t/rating"));
    type(pilot.typeList(11), QStringLiteral("PA28"));
    type(pilot.picker(11), shown(QDate(2025, 2, 28)));
    type(pilot.picker(61), shown(QDate(2026, 1, 31)));
    EXPECT_TRUE(pilot.MSave->isEnabled());
    save(pilot);
    // Saving turns MSave off again and sets the shared DataChanged flag.
    EXPECT_FALSE(pilot.MSave->isEnabled());
    EXPECT_TRUE(DataChanged);
    EXPECT_EQ(stored("LICENCE"), QStringLiteral("gb.fcl.123"));
    // Dates are stored as ISO text (yyyy-MM-dd), whatever format they were typed in.
    EXPECT_EQ(stored("MEDEXP"), QStringLiteral("2024-09-30"));
    EXPECT_EQ(stored("AC1"), QStringLiteral("PA28"));
    EXPECT_EQ(stored("EXP1"), QStringLiteral("2025-02-28"));
    EXPECT_EQ(stored("FEXP1"), QStringLiteral("2026-01-31"));
    // Reset before reopening, so the second form's values can only come from the database.
    form.reset();

    TFormPilot& again = open();
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Pilot Data for Jo Bloggs: Addresses"));
    EXPECT_EQ(again.edit(1)->text(), QStringLiteral("gb.fcl.123"));
    EXPECT_EQ(again.edit(2)->text(), QStringLiteral("1"));
    EXPECT_EQ(again.picker(2)->date(), QDate(2024, 9, 30));
    EXPECT_EQ(again.edit(3)->text(), QStringLiteral("t/rating"));
    EXPECT_EQ(again.typeList(11)->currentText(), QStringLiteral("PA28"));
    EXPECT_EQ(again.picker(11)->date(), QDate(2025, 2, 28));
    EXPECT_EQ(again.picker(61)->date(), QDate(2026, 1, 31));
    // These two rating labels are checked although this test never types them.
    EXPECT_EQ(again.ratingName(3)->text(), QStringLiteral("IR"));
    EXPECT_EQ(again.ratingName(57)->text(), QStringLiteral("Instructor"));
}

// The colour of a date typed into a picker, and the exit warning of the same saved date, agree.
TEST_F(PilotFormTest, ExpiryColoursAgreeWithTheExitWarnings)
{
    const QColor orange = windowsColor(0x0080FF), green = windowsColor(0x008000), red = QColor(Qt::red);
    struct Case
    {
        const char* name;
        int daysAhead;
        int warnDays;
        QColor colour;
        const char* warning; // a fragment of the exit warning, or none
    };
    // Boundaries: 30 days ahead with 30 warning days is still orange and warned, so the bound is
    // inclusive. Today, like yesterday, is already red and expired. With 5 warning days, ten days
    // ahead is green and gives no warning.
    const Case cases[] = {
        {"ten days ahead, warned from 30", 10, 30, orange, "expires in 10 days"},
        {"ten days ahead, warned from 5", 10, 5, green, nullptr},
        {"on the last day of warning", 30, 30, orange, "expires in 30 days"},
        {"today", 0, 30, red, "has expired"},
        {"yesterday", -1, 30, red, "has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form opens, so its colouring uses this case's warning days. LICEXP is
        // cleared so no earlier case's date is loaded.
        ExpiryWarnDays = c.warnDays;
        execute("UPDATE LOGBOOK SET LICEXP = NULL");
        TFormPilot& pilot = open();
        const QDate date = kToday.addDays(c.daysAhead);
        type(pilot.picker(1), shown(date)); // the JAR licence
        // Checked straight after typing, before any save.
        EXPECT_EQ(pilot.picker(1)->palette().color(QPalette::Text), c.colour);
        save(pilot);
        form.reset();

        // The record as the exit reads it, from the main window's lent pilot table.
        nalvor::PilotRecord record;
        {
            // The loan is held only inside the braces. Every field of the current row is copied in
            // field order, giving the record the exit warnings read.
            nalvor::TableLoan pilotTable = window->borrowTable1();
            pilotTable->open();
            for (int i = 0; i < pilotTable->fieldCount(); ++i)
                record.push_back(pilotTable->value(i));
        }
        const QStringList warnings = nalvor::expiryWarnings(record, nullptr, kToday, c.warnDays, shown);
        if (c.warning) {
            // ASSERT stops the case before warnings[0] is read from an empty list.
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].contains(QLatin1String(c.warning))) << warnings[0].toStdString();
        } else {
            EXPECT_TRUE(warnings.isEmpty());
        }

        // Shown again, the saved date has its colour at once.
        EXPECT_EQ(open().picker(1)->palette().color(QPalette::Text), c.colour);
        form.reset();
    }
}

TEST_F(PilotFormTest, ClearingATypeClearsItsRowsDates)
{
    // Row 2 holds AC2 with EXP2, EXP7 and EXP12, while FEXP2 belongs to a separate column set.
    // EXP1 and FEXP2 are there to show that clearing row 2 leaves them alone.
    execute("UPDATE LOGBOOK SET AC1 = 'PA28', AC2 = 'PA34', EXP1 = '2025-01-01', EXP2 = '2025-02-02', "
            "EXP7 = '2025-03-03', EXP12 = '2025-04-04', FAC2 = 'PA34', FEXP2 = '2025-05-05'");
    TFormPilot& pilot = open();
    type(pilot.typeList(14), QString()); // A/C 2
    // Pickers 14 to 16 are row 2's dates, and they are cleared at once, before any save.
    for (int n : {14, 15, 16})
        EXPECT_FALSE(pilot.picker(n)->date().isValid()) << n;
    save(pilot);
    EXPECT_EQ(stored("AC2"), QString());
    // The joined text is empty only if all three fields are empty.
    EXPECT_EQ(stored("EXP2") + stored("EXP7") + stored("EXP12"), QString());
    EXPECT_EQ(stored("EXP1"), QStringLiteral("2025-01-01"));
    EXPECT_EQ(stored("FEXP2"), QStringLiteral("2025-05-05"));
}

TEST_F(PilotFormTest, ATypeNotAmongTheAircraftIsRefusedAfterTheOfferToAddIt)
{
    TFormPilot& pilot = open();
    // The same form is used for both answers. Either way, type list 17 (AC3) ends empty.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation,
                              QStringLiteral("A/C C172 is not in your Aircraft Records Table. "
                                             "Would you like to enter it now?"),
                              answer);
        if (answer == MsgResult::Yes)
            dialogs.expectForm(QStringLiteral("FormAct"));
        type(pilot.typeList(17), QStringLiteral("C172"));
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(pilot.typeList(17)->currentText(), QString());
        // Reads the table's current value rather than the stored one, since nothing is saved here.
        EXPECT_TRUE(pilot.nxTable1->value(QStringLiteral("AC3")).toString().isEmpty());
    }
}

// Three PA28 flights and a PA34 flight in the last 90 days, a PA28 type rating expiring in 2025 and
// an instrument rating valid for another month.
TEST_F(PilotFormTest, RecencyWindowShowsTheEnginesFigures)
{
    // The 16 March flight lies after kToday and the PA34 flight is another type, so three PA28
    // flights count. The earliest, 10 January, sets the day currency.
    execute("INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DP1, DDUR, NDUR, DTO, DLDG, NTO, NLDG) VALUES "
            "('2024-03-01', 'PA28', 'FSP', 60, 60, 0, 1, 1, 0, 0), "
            "('2024-02-29', 'PA28', 'FSP', 60, 60, 0, 1, 1, 0, 0), "
            "('2024-01-10', 'PA28', 'FSP', 90, 90, 0, 1, 1, 0, 0), "
            "('2024-03-16', 'PA28', 'FSP', 60, 60, 0, 1, 1, 1, 1), "
            "('2024-02-01', 'PA34', 'FMP', 60, 60, 0, 1, 1, 0, 0)");
    execute(
        "UPDATE LOGBOOK SET AC1 = 'PA28', RATING1 = 'T/Rating', EXP1 = '2025-02-28', IREXP = '2024-04-01'");
    // Report dates set far from today, so the asserts at the end can show the check left them
    // unchanged.
    StartDate = QDate(2001, 1, 1);
    EndDate = QDate(2001, 12, 31);
    // HH:MM mode makes 60 minutes read "1:00".
    TimeInHHMM = true;
    TFormPilot& pilot = open();
    // The second tab holds Button1 and the rating choice.
    pilot.PageControl1->setCurrentIndex(1);

    pilot.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    ASSERT_TRUE(pilot.RadioGroup1->isVisible());
    // The type and class come from AC1 and its LOGBOOK2 row.
    EXPECT_EQ(pilot.RadioItems[0]->text(), QStringLiteral("Type: PA28"));
    EXPECT_EQ(pilot.RadioItems[1]->text(), QStringLiteral("Class: FSP"));

    // By hand: day currency from 10 January + 89 = 8 April; the IR (1 April) ends first and there
    // is no night currency, so Yes gives the IR's date. The 12 months run from 1 March 2024, so
    // only the flight of 1 March counts there.
    QStringList figures;
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation, QStringLiteral("Is your IR valid for A/C Type: PA28?"),
                              MsgResult::Yes);
        // The callback runs while FormRecy is shown, collecting its two period labels, then Edit1
        // to Edit14 in order.
        dialogs.expectForm(QStringLiteral("FormRecy"), [&](QDialog& recency) {
            EXPECT_EQ(recency.windowTitle(), QStringLiteral("Recent Experience data for A/C Type: PA28"));
            figures << recency.findChild<QLabel*>(QStringLiteral("Label7"))->text()
                    << recency.findChild<QLabel*>(QStringLiteral("Label5"))->text();
            for (int n = 1; n <= 14; ++n)
                figures << recency.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n))->text();
        });
        pilot.RadioItems[0]->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    EXPECT_EQ(figures,
              (QStringList{
                  shown(QDate(2023, 12, 17)) + QStringLiteral(" - ") + shown(kToday),
                  shown(QDate(2024, 3, 1)) + QStringLiteral(" - ") + shown(QDate(2025, 2, 28)),
                  // SEP: PIC, co-pilot/dual, T/Os, LDGs
                  QStringLiteral("1:00"), QStringLiteral("0:00"), QStringLiteral("1"), QStringLiteral("1"),
                  // day T/Os, LDGs, night T/Os, LDGs, all T/Os, LDGs
                  QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("3"), QStringLiteral("3"),
                  // route sectors; day, night and JAR-OPS expiries
                  QString(), shown(QDate(2024, 4, 8)), shown(QDate(2024, 4, 1)), shown(QDate(2024, 4, 8))}));
    // Choosing an item hides the choice again.
    EXPECT_FALSE(pilot.RadioGroup1->isVisible());

    // The report selection dates stay, and the lent flight table is back as lent.
    EXPECT_EQ(StartDate, QDate(2001, 1, 1));
    EXPECT_EQ(EndDate, QDate(2001, 12, 31));
    // The lent flight table ends closed, unfiltered and unranged.
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_FALSE(window->nxTable2->filtered());
    EXPECT_TRUE(window->nxTable2->filter().isEmpty());
    EXPECT_FALSE(window->nxTable2->hasRange());
}

TEST_F(PilotFormTest, MainWindowOpensThePilotForm)
{
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormPilot"), [](QDialog& pilot) {
        // Opened through the main window's command, the form has help context 135 and three tabs.
        EXPECT_EQ(pilot.property("helpContext").toInt(), 135);
        EXPECT_EQ(pilot.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->count(), 3);
    });
    window->Commands.editor(nalvor::Editor::Pilot);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

} // namespace
