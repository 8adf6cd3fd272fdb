// SPDX-License-Identifier: GPL-3.0-or-later
#include "flights/FlightEditor.h"
#include "RunFixture.h"
#include "forms/FormErrors.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"
#include "support/QtPrinters.h"
#include "support/ReportedErrors.h"

#include "FlightRecord.h"
#include "core/Clock.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class FlightEditorTest : public nalvor::test::RunFixture
{
protected:
    // Seeds four aircraft and four flights. G-AAAA carries its own departure and arrival and costs
    // 120 an hour; SIM1 is in category SIM and G-NCAT has no category. The flights in date order:
    // 2020 under OLDCAPT at EGOLD, older than the 2024-01-01 lookup date several tests use; 1
    // April 2024 JONES from EGLL to LCL; 1 May SELF from EGKK to EGLL; 1 June SELF from EGKK with
    // an empty arrival.
    void SetUp() override
    {
        RunFixture::SetUp();
        // The settings are loaded once the base fixture has set up the run and before the database
        // is written.
        InitUserSettings();
        auto& db = FormDM->nxDatabase1;
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, \"FROM\", \"TO\", COST_HR) VALUES "
            "('G-BBBB', 'C152', 'FSP', 'EGBJ', 'EGBJ', 0), "
            "('G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGKA', 120), ('SIM1', 'FNPT', 'SIM', '', '', 0), "
            "('G-NCAT', 'J3', NULL, '', '', 0)"));
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, \"FROM\", \"TO\", CAPT, DP1, DDUR) VALUES "
            "('2020-01-01', 'G-AAAA', 'PA28', 'EGOLD', 'EGOLD', 'OLDCAPT', 60, 60), "
            "('2024-05-01', 'G-AAAA', 'PA28', 'EGKK', 'EGLL', 'SELF', 60, 60), "
            "('2024-04-01', 'G-BBBB', 'C152', 'EGLL', 'LCL', 'JONES', 60, 60), "
            "('2024-06-01', 'G-BBBB', 'C152', 'EGKK', '', 'SELF', 60, 60)"));
    }

    void TearDown() override
    {
        // The editor is destroyed while the base fixture's database still exists; tests that
        // create none leave the pointer empty and this does nothing.
        editor.reset();
        RunFixture::TearDown();
    }

    static QStringList column(nalvor::db::Dataset& ds, int field)
    {
        QStringList values;
        for (ds.first(); !ds.eof(); ds.next())
            values << ds.field(field).asString();
        return values;
    }

    // The editor open on its record page, as a run leaves it.
    nalvor::db::Table& openEditor()
    {
        // Sets the time display and the saved-notice globals the editor reads at construction,
        // builds the editor, then leaves it browsing with nothing changed. The table returned
        // belongs to the editor and is valid only until the editor is reset.
        TimeInHHMM = true;
        ConfirmSaved = true;
        editor = std::make_unique<TFormFlRec>();
        FlRecRecordMode = 0;
        FlRecChanged = false;
        return *editor->nxTable1;
    }

    // Cancels the new record being entered, answering the question as the pilot would.
    void dropNewRecord()
    {
        // Cancelling a record being inserted asks whether to delete it; answered Yes, it ends with
        // the deleted notice and leaves no new row in the logbook.
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), nalvor::ui::MsgResult::Yes)
            .expectMessage(QStringLiteral("New record deleted."));
        editor->nxTable1->cancel();
    }

    // Saves the flight being amended, confirming the amendment as the pilot would.
    void saveAmendment()
    {
        // An amendment is confirmed with Yes and then reported as amended; the question is matched
        // by its opening words.
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), nalvor::ui::MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        editor->nxTable1->post();
    }

    int count(const QString& sql) { return FormDM->nxDatabase1.scalar(sql).toInt(); }

    static QStringList items(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // The pilot goes through the departure, arrival and pilot-in-command fields.
    void visitPlaceFields()
    {
        // The editor is made the active window first, since focus only reaches the widgets of the
        // active window; each combo's first focus reads its list, so afterwards all three lists
        // are loaded.
        QApplication::setActiveWindow(editor.get());
        for (QComboBox* combo :
             {editor->wwDBLookupCombo2, editor->wwDBLookupCombo3, editor->wwDBLookupCombo4})
            combo->setFocus(Qt::TabFocusReason);
    }

    // The editor on screen amending JONES's flight of 1 April 2024; its date picker.
    nalvor::ui::DateEdit* amendJonesFlightDate()
    {
        // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions need a
        // function returning void, and this one returns the picker, found by object name and null
        // when missing.
        openEditor();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        EXPECT_TRUE(editor->nxTable1->locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
        // The record is put in edit so that dates typed into the picker are written to it.
        editor->nxTable1->edit();
        return editor->findChild<nalvor::ui::DateEdit*>(QStringLiteral("wwDBDateTimePicker1"));
    }

    std::unique_ptr<TFormFlRec> editor;
};

} // namespace

// The tables open with the editor; the place and name lists, each read over the whole logbook, are
// read only as the pilot first uses them, and are then what they always were.
TEST_F(FlightEditorTest, OpensItsTablesAtCreationAndItsLookupsWhenUsed)
{
    // Flights dated before the lookup date, the 2020 one here, are left out of the place and name
    // lists; setting 0 gives plain one-column lists.
    LookupDate = QDate(2024, 1, 1);
    FRLookup = 0;
    editor = std::make_unique<TFormFlRec>();
    // Building the editor registers it in the FormFlRec global.
    EXPECT_EQ(FormFlRec, editor.get());
    for (auto* table : {editor->nxTable1, editor->nxTable2, editor->nxTable4, editor->nxTable5})
        EXPECT_TRUE(table->isOpen()) << table->objectName().toStdString();
    // Four flights, the first of them the 2020 one, since the table is in date order.
    EXPECT_EQ(editor->nxTable1->recordCount(), 4);
    EXPECT_EQ(editor->nxTable1->fieldByName(QStringLiteral("DATE")).asDate(),
              QDate(2020, 1, 1)); // date order
    EXPECT_EQ(editor->windowTitle(), DataTitle + QStringLiteral(" Flight Records"));

    editor->show();
    QApplication::setActiveWindow(editor.get());
    // Simulators are not aircraft a flight is made in.
    EXPECT_EQ(items(editor->wwDBLookupCombo1),
              (QStringList{QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"), QStringLiteral("G-NCAT")}));
    // Until a field is used its query stays closed: building and showing the editor read no place
    // or name list.
    for (nalvor::db::Query* q : {editor->nxQuery2, editor->nxQuery3, editor->nxQuery4})
        EXPECT_FALSE(q->isOpen()) << q->objectName().toStdString();

    // Places and names used since the lookup date, without empty ones, in place as the field takes
    // the focus or its drop-down opens.
    const auto popUp = [](QComboBox* combo) {
        // Clicks four pixels in from the combo's right edge, where its arrow is, and expects the
        // popup to open.
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 4, combo->height() / 2));
        EXPECT_TRUE(combo->view()->isVisible());
        combo->hidePopup();
    };
    const auto dropDownKey = [](QComboBox* combo) {
        // F4 opens a combo's popup from the keyboard.
        QTest::keyClick(combo, Qt::Key_F4);
        EXPECT_TRUE(combo->view()->isVisible());
        combo->hidePopup();
    };
    // The focus arrives with a tab reason, as when the pilot tabs into the field.
    const auto focus = [](QComboBox* combo) { combo->setFocus(Qt::TabFocusReason); };
    struct Case
    {
        QComboBox* combo;
        std::function<void(QComboBox*)> use;
        QStringList items;
    };
    // The lists hold distinct values in order: departures EGKK, used twice, and EGLL; arrivals
    // EGLL and LCL, without June's empty one; captains JONES and SELF. EGOLD and OLDCAPT belong to
    // the 2020 flight, before the lookup date.
    const Case cases[] = {
        {editor->wwDBLookupCombo2, focus, {QStringLiteral("EGKK"), QStringLiteral("EGLL")}},
        {editor->wwDBLookupCombo3, popUp, {QStringLiteral("EGLL"), QStringLiteral("LCL")}},
        {editor->wwDBLookupCombo4, dropDownKey, {QStringLiteral("JONES"), QStringLiteral("SELF")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        // Each combo is used in a different way, showing that focus, a click on the arrow and the
        // F4 key each read its list.
        c.use(c.combo);
        EXPECT_EQ(items(c.combo), c.items);
    }
}

TEST_F(FlightEditorTest, AirportLookupFollowsTheLookupSetting)
{
    // One airport with a name, an ICAO and an IATA code, so each setting's first row can be
    // checked.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('GATWICK', 'EGKK', 'LGW')"));
    struct Case
    {
        quint8 setting;
        QStringList fields;
        QString index;
        QStringList titles;   // of the drop-down's columns; none for a list of one column
        QStringList firstRow; // as the drop-down shows it
    };
    // For each setting AirportLookupFields holds pairs of a field and a width, the first field
    // being the one the table is indexed by and the combo stores. Setting 0 keeps the plain place
    // lists, with From and To and no airport field or index.
    const Case cases[] = {
        {0, {QString(), QString(), QStringLiteral("From"), QStringLiteral("To")}, QString(), {}, {}},
        {1,
         {QStringLiteral("NAME"), QStringLiteral("20"), QStringLiteral("ICAO"), QStringLiteral("6")},
         QStringLiteral("NAME"),
         {QStringLiteral("NAME"), QStringLiteral("ICAO")},
         {QStringLiteral("GATWICK"), QStringLiteral("EGKK")}},
        {2,
         {QStringLiteral("ICAO"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")},
         QStringLiteral("ICAO"),
         {QStringLiteral("ICAO"), QStringLiteral("NAME")},
         {QStringLiteral("EGKK"), QStringLiteral("GATWICK")}},
        {3,
         {QStringLiteral("IATA"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")},
         QStringLiteral("IATA"),
         {QStringLiteral("IATA"), QStringLiteral("NAME")},
         {QStringLiteral("LGW"), QStringLiteral("GATWICK")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting));
        FRLookup = c.setting;
        // A new editor for each case, since the setting is read when the editor is built.
        editor = std::make_unique<TFormFlRec>();
        EXPECT_EQ(AirportLookupFields, c.fields);
        EXPECT_EQ(editor->nxTable4->indexName(), c.index);
        EXPECT_TRUE(editor->nxTable4->isOpen());
        editor->show(); // the lists are filled as the editor shows
        for (QComboBox* combo : {editor->wwDBLookupCombo2, editor->wwDBLookupCombo3}) {
            SCOPED_TRACE(combo->objectName().toStdString());
            const QAbstractItemModel* model = combo->model();
            auto* view = qobject_cast<QTreeView*>(combo->view());
            // A plain list has one column and no tree view header to check.
            if (c.titles.isEmpty()) {
                EXPECT_EQ(model->columnCount(), 1);
                continue;
            }
            ASSERT_NE(view, nullptr);
            EXPECT_FALSE(view->isHeaderHidden());
            QStringList titles;
            QStringList firstRow;
            for (int col = 0; col < model->columnCount(); ++col) {
                titles << model->headerData(col, Qt::Horizontal).toString();
                firstRow << model->index(0, col).data().toString();
            }
            EXPECT_EQ(titles, c.titles);
            EXPECT_EQ(firstRow, c.firstRow);
            EXPECT_EQ(combo->itemText(0), c.firstRow[0]); // what a pick stores
        }
        editor.reset();
    }
    // FRLookup is a global, so it is put back for the tests that follow.
    FRLookup = 0;
}

using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

TEST_F(FlightEditorTest, ANewFlightFillsItselfFromTheAircraftAndTheTimes)
{
    auto& flights = openEditor();
    flights.last();
    // A new flight after the last starts in record mode 1 with its defaults: the registration
    // prefix, single crew, DP1 zero and ILS2 left empty.
    flights.insert();
    EXPECT_EQ(FlRecRecordMode, 1);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-")); // the prefix
    EXPECT_TRUE(flights.fieldByName(QStringLiteral("S_CREW")).asBoolean());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DP1")).value(), QVariant(0.0));
    EXPECT_TRUE(flights.fieldByName(QStringLiteral("ILS2")).isNull());

    flights.setValue(QStringLiteral("DATE"), QDate(2024, 7, 1));
    // The registration fills the type, category and the aircraft's departure and arrival from its
    // LOGBOOK2 row.
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-AAAA"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TYPE")).asString(), QStringLiteral("PA28"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("CAT")).asString(), QStringLiteral("FSP"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("FROM")).asString(), QStringLiteral("EGKB"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TO")).asString(), QStringLiteral("EGKA"));
    flights.setValue(QStringLiteral("CAPT"), QStringLiteral("SELF"));
    flights.setValue(QStringLiteral("DEP"), QStringLiteral("09:30"));
    flights.setValue(QStringLiteral("ARR"), QStringLiteral("11:15"));
    // 09:30 to 11:15 is 105 minutes, shown as 1:45.
    EXPECT_EQ(editor->CalcHours(QStringLiteral("09:30"), QStringLiteral("11:15")),
              QStringLiteral("Duration: 1:45"));

    // The remaining duration is the block time less the capacity times entered: 105 - 60 = 45.
    flights.setValue(QStringLiteral("DP1"), 60);
    EXPECT_EQ(FlRecRemainingDuration, 45);
    // A changed DP1 replaces its old value in that sum rather than adding to it: 105 - 70 = 35.
    flights.setValue(QStringLiteral("DP1"), 70); // a correction counts once
    EXPECT_EQ(FlRecRemainingDuration, 35);
    // CopyHours puts the 35 minutes left into NP1, so nothing remains; DDUR then holds the day 70,
    // NDUR the night 35 and TOTAL their sum, 105.
    editor->CopyHours(QStringLiteral("NP1"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NP1")).asFloat(), 35.0);
    EXPECT_EQ(FlRecRemainingDuration, 0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DDUR")).asFloat(), 70.0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NDUR")).asFloat(), 35.0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TOTAL")).asFloat(), 105.0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("PF")).asString(), QStringLiteral("P1"));
    // 105 minutes at 120 an hour is 1.75 × 120 = 210.
    EXPECT_DOUBLE_EQ(flights.fieldByName(QStringLiteral("COST")).asFloat(), 210.0); // 1:45 at 120 an hour

    // Another aircraft re-prices the new flight.
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-BBBB"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TYPE")).asString(), QStringLiteral("C152"));

    // The post shows only the added notice; afterwards the record mode is 0 again, DataChanged is
    // set, and the row is stored with the second aircraft and the durations entered before it.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Information, QStringLiteral("Flight added to Logbook."));
    flights.post();
    EXPECT_EQ(FlRecRecordMode, 0);
    EXPECT_TRUE(DataChanged);
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE DATE = '2024-07-01' AND DDUR = 70 AND "
                             "NDUR = 35 AND REGIST = 'G-BBBB' AND TYPE = 'C152'")),
        1);
}

TEST_F(FlightEditorTest, AFlightAcrossMidnightAndTheDecimalDurationLabel)
{
    auto& flights = openEditor();
    flights.insert();
    // An arrival earlier than the departure is taken as the next day: 23:00 to 01:30 is 60 + 90 =
    // 150 minutes.
    EXPECT_EQ(editor->CalcHours(QStringLiteral("23:00"), QStringLiteral("01:30")),
              QStringLiteral("Duration: 2:30"));
    EXPECT_EQ(FlRecCalcDuration, 150);
    TimeInHHMM = false;
    // 23:10 to 01:05 is 115 minutes, 1.916 hours, shown with one decimal as 1.9.
    EXPECT_EQ(editor->CalcHours(QStringLiteral("23:10"), QStringLiteral("01:05")),
              QStringLiteral("Duration: 1.9"));
    // A departure of 25:00 is no time, and the label text is empty.
    EXPECT_EQ(editor->CalcHours(QStringLiteral("25:00"), QStringLiteral("01:05")), QString());
    // The insert begun above is dropped so that the test ends with nothing pending.
    dropNewRecord();
}

TEST_F(FlightEditorTest, EachMissingFieldIsRefusedWithItsMessageAndNothingStored)
{
    auto& flights = openEditor();
    struct Case
    {
        const char* field; // the field left empty
        QString message;
    };
    // Each required field with the message its absence raises.
    const Case cases[] = {
        {"DATE", nalvor::kEnterDateMessage},      {"REGIST", nalvor::kEnterRegistrationMessage},
        {"TYPE", nalvor::kEnterTypeMessage},      {"CAPT", nalvor::kEnterCaptainMessage},
        {"FROM", nalvor::kEnterDepartureMessage}, {"TO", nalvor::kEnterArrivalMessage},
    };
    const int before = count(QStringLiteral("SELECT count(*) FROM LOGBOOK1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case starts a fresh insert filled with every required field, the registration
        // filling type and places.
        flights.insert();
        flights.setValue(QStringLiteral("DATE"), QDate(2024, 7, 1));
        flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-AAAA"));
        flights.setValue(QStringLiteral("CAPT"), QStringLiteral("SELF"));
        flights.setValue(QStringLiteral("DP1"), 60);
        // The field under test is emptied last, so that the registration lookup above cannot fill
        // it again.
        flights.setValue(QString::fromLatin1(c.field), QVariant());
        try {
            // post() must throw EMessage with the field's message; reaching ADD_FAILURE means the
            // flight was saved.
            flights.post();
            ADD_FAILURE() << "posted";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        // A refused post leaves the record being inserted, so the pilot can fill the field in.
        EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Insert);
        dropNewRecord();
    }
    // None of the cases stored a flight.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), before);
}

TEST_F(FlightEditorTest, QuestionsAndTheSelfRuleBeforeAFlightIsSaved)
{
    auto& flights = openEditor();
    // The added notices are switched off for this test.
    ConfirmSaved = false;
    auto newFlight = [&](const char* capacity, int minutes, const char* captain) {
        flights.insert();
        flights.setValue(QStringLiteral("DATE"), QDate(2024, 8, 1));
        flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-AAAA"));
        flights.setValue(QStringLiteral("CAPT"), QString::fromLatin1(captain));
        flights.setValue(QString::fromLatin1(capacity), minutes);
    };
    const int before = count(QStringLiteral("SELECT count(*) FROM LOGBOOK1"));
    {
        // Refused with an EMessage even with the pilot's own name written in small letters.
        newFlight("DP3", 60, "self"); // co-pilot time under oneself as captain
        EXPECT_THROW(flights.post(), EMessage);
        dropNewRecord();
    }
    {
        newFlight("DP1", 0, "JONES");
        ScriptedDialogs dialogs;
        // A flight with no hours asks first; No aborts the save silently and leaves the same
        // record being inserted for the next block.
        dialogs.expectMessage(MsgKind::Warning, nalvor::kNoHoursQuestion, MsgResult::No);
        EXPECT_THROW(flights.post(), nalvor::ui::SilentAbort);
    }
    {
        // Saved without hours after all: the empty times became 00:00 and the notice says so even
        // with the added notices switched off.
        ScriptedDialogs dialogs;
        // The same record posted again, with Yes to the question, is saved.
        dialogs.expectMessage(nalvor::kNoHoursQuestion, MsgResult::Yes)
            .expectMessage(QStringLiteral(
                "Flight added to Logbook.\n\nPlease note a default time '00:00' has been entered"));
        flights.post();
    }
    // Only the last of the three posts stored a flight.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1")), before + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE DEP = '00:00' AND ARR = '00:00'")),
              1);
}

TEST_F(FlightEditorTest, AnAmendmentMarksTheRecordAndFillsTheRegister)
{
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1)); // the register's date of the amendment
    auto& flights = openEditor();
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));

    // Remarks and landings alone are no amendment of the flight.
    flights.edit();
    // Changing only the remarks and day landings still asks, with the full question, but adds no
    // register rows and leaves the remarks unmarked.
    flights.setValue(QStringLiteral("REMARKS"), QStringLiteral("NAV EX"));
    flights.setValue(QStringLiteral("DLDG"), 3);
    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Confirmation,
                           QStringLiteral("Are you sure you want to save these changes?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        flights.post();
    }
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(), QStringLiteral("NAV EX"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 0);

    // A duration is.
    flights.edit();
    // A changed duration makes the save an amendment: the remarks get a leading '*', and the
    // register gets two rows dated today, the flight before (DP1 60, unmarked remarks) and after
    // (DP1 65, marked).
    flights.setValue(QStringLiteral("DP1"), 65);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        flights.post();
    }
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(), QStringLiteral("*NAV EX"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7 WHERE ADATE = '%1'")
                        .arg(nalvor::today().toString(Qt::ISODate))),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7 WHERE DP1 = 60 AND REMARKS = 'NAV EX'")),
              1); // before
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7 WHERE DP1 = 65 AND REMARKS = '*NAV EX'")),
              1);

    // Declining the question cancels the amendment.
    flights.edit();
    flights.setValue(QStringLiteral("CAPT"), QStringLiteral("SMITH"));
    {
        ScriptedDialogs dialogs;
        // No cancels the whole edit: post() ends with a SilentAbort, the captain reads JONES again
        // and no register row is added.
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::No)
            .expectMessage(QStringLiteral("Amendments cancelled."));
        EXPECT_THROW(flights.post(), nalvor::ui::SilentAbort);
    }
    EXPECT_EQ(flights.fieldByName(QStringLiteral("CAPT")).asString(), QStringLiteral("JONES"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 2);
}

// A save reads no other flight: the lookups take the saved record's places and pilot in command,
// and drop what no flight uses any more only when the editor next shows.
TEST_F(FlightEditorTest, ASavedFlightJoinsTheLookupsWithoutReadingTheLogbookAgain)
{
    // The old flight falls before the lookup date, and setting 0 gives plain lists.
    LookupDate = QDate(2024, 1, 1);
    FRLookup = 0;
    auto& flights = openEditor();
    editor->show();
    visitPlaceFields();
    // The three lists are read once by visitPlaceFields above; the counter then catches any
    // re-read of their queries.
    int rereads = 0;
    for (nalvor::db::Query* q : {editor->nxQuery2, editor->nxQuery3, editor->nxQuery4})
        QObject::connect(q, &nalvor::db::Dataset::rowsReset, [&rereads] { ++rereads; });
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    flights.edit();
    flights.setValue(QStringLiteral("FROM"), QStringLiteral("EGAA"));
    // The arrival is typed in small letters to show where it sorts.
    flights.setValue(QStringLiteral("TO"), QStringLiteral("lfpg"));
    flights.setValue(QStringLiteral("CAPT"), QStringLiteral("BLOGGS"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        flights.post();
    }
    // No list was read again; the saved values joined them in order, lfpg after LCL as the order
    // ignores case. EGLL, LCL and JONES stay, though no flight uses them as departure, arrival or
    // captain any more.
    EXPECT_EQ(rereads, 0);
    EXPECT_EQ(items(editor->wwDBLookupCombo2),
              (QStringList{QStringLiteral("EGAA"), QStringLiteral("EGKK"), QStringLiteral("EGLL")}));
    EXPECT_EQ(items(editor->wwDBLookupCombo3),
              (QStringList{QStringLiteral("EGLL"), QStringLiteral("LCL"), QStringLiteral("lfpg")}));
    EXPECT_EQ(items(editor->wwDBLookupCombo4),
              (QStringList{QStringLiteral("BLOGGS"), QStringLiteral("JONES"), QStringLiteral("SELF")}));

    // Showing the editor again reads the lists afresh: JONES's flight now goes from EGAA to lfpg
    // under BLOGGS, so EGLL leaves the departures, LCL the arrivals and JONES the captains.
    editor->hide();
    editor->show();
    visitPlaceFields();
    EXPECT_EQ(items(editor->wwDBLookupCombo2), (QStringList{QStringLiteral("EGAA"), QStringLiteral("EGKK")}));
    EXPECT_EQ(items(editor->wwDBLookupCombo3), (QStringList{QStringLiteral("EGLL"), QStringLiteral("lfpg")}));
    EXPECT_EQ(items(editor->wwDBLookupCombo4),
              (QStringList{QStringLiteral("BLOGGS"), QStringLiteral("SELF")}));
}

// A saved flight's place and pilot in command join the lists read so far where a fresh read would
// put them: in the lists' order, which ignores case, and only when the flight is dated on or after
// the lookup date.
TEST_F(FlightEditorTest, ASavedFlightJoinsTheListsInTheirOrderFromTheLookupDate)
{
    struct Case
    {
        const char* name;
        QDate date;
        const char* from;
        const char* captain;
        const char* departures; // the lists afterwards, separated by spaces
        const char* captains;
    };
    // The first case sorts egaa before EGKK and bloggs before JONES. The lookup date itself
    // counts; a day earlier adds nothing. EGLL and JONES stay in every case until the lists are
    // next read.
    const Case cases[] = {
        {"in small letters among capitals", QDate(2024, 4, 1), "egaa", "bloggs", "egaa EGKK EGLL",
         "bloggs JONES SELF"},
        {"on the lookup date", QDate(2024, 1, 1), "EGAA", "BLOGGS", "EGAA EGKK EGLL", "BLOGGS JONES SELF"},
        {"older than the lookup date", QDate(2023, 12, 31), "EGAA", "BLOGGS", "EGKK EGLL", "JONES SELF"},
    };
    LookupDate = QDate(2024, 1, 1);
    FRLookup = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh editor and reads its lists before amending.
        auto& flights = openEditor();
        editor->show();
        visitPlaceFields();
        ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
        flights.edit();
        flights.setValue(QStringLiteral("DATE"), c.date);
        flights.setValue(QStringLiteral("FROM"), QString::fromLatin1(c.from));
        flights.setValue(QStringLiteral("CAPT"), QString::fromLatin1(c.captain));
        saveAmendment();
        EXPECT_EQ(items(editor->wwDBLookupCombo2), QString::fromLatin1(c.departures).split(u' '));
        EXPECT_EQ(items(editor->wwDBLookupCombo4), QString::fromLatin1(c.captains).split(u' '));
        // The editor is destroyed before the flight is put back through SQL; the '*' the amendment
        // put in its empty remarks finds it.
        editor.reset();
        FormDM->nxDatabase1.execute(
            QStringLiteral("UPDATE LOGBOOK1 SET DATE = '2024-04-01', \"FROM\" = 'EGLL', CAPT = 'JONES', "
                           "REMARKS = '' WHERE REMARKS = '*'"));
    }
}

// A place list that cannot be read (its table gone from the connection) is reported as the pilot
// enters its field, which takes the caret all the same; the list is read when the field is next
// entered.
TEST_F(FlightEditorTest, APlaceListThatCannotBeReadIsReportedAndReadWhenNextUsed)
{
    LookupDate = QDate(2024, 1, 1);
    FRLookup = 0;
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& db = FormDM->nxDatabase1;
    // With LOGBOOK1 detached, the departure query cannot run.
    db.detach(QStringLiteral("LOGBOOK1"));
    {
        nalvor::test::ReportedErrors reported;
        // Entering the field reports one error, yet the field keeps the focus and its query stays
        // closed.
        editor->wwDBLookupCombo2->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(reported.count(), 1);
        EXPECT_TRUE(editor->wwDBLookupCombo2->hasFocus());
        EXPECT_FALSE(editor->nxQuery2->isOpen());
    }
    db.attach(QStringLiteral("LOGBOOK1"));
    // The focus goes to another combo and back so that combo2 gets a fresh focus-in, as setFocus
    // on the widget already focused sends none; that entry reads the list.
    editor->wwDBLookupCombo3->setFocus(Qt::TabFocusReason);
    editor->wwDBLookupCombo2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(items(editor->wwDBLookupCombo2), (QStringList{QStringLiteral("EGKK"), QStringLiteral("EGLL")}));
}

// An airport list that cannot be read as the editor shows is reported; the editor shows all the
// same with its tables in use, and fills the list when it next shows.
TEST_F(FlightEditorTest, ALookupListThatCannotBeReadAsTheEditorShowsIsReported)
{
    auto& db = FormDM->nxDatabase1;
    // Adds 900 airports named FIELD 1 to FIELD 900, with ICAO codes K001 to K900 (printf pads to
    // three digits) and empty IATA codes.
    db.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                       "INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) SELECT 'FIELD ' || i, printf('K%03d', i), "
                       "'' FROM n"));
    // Setting 2 lists the airports by ICAO code from LOGBOOK8.
    FRLookup = 2;
    openEditor();
    // Detached after the editor is built, so its tables are open but the list read as the editor
    // shows fails.
    db.detach(QStringLiteral("LOGBOOK8"));
    {
        nalvor::test::ReportedErrors reported;
        editor->show();
        EXPECT_EQ(reported.count(), 1);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->tablesInUse());
    }
    // With the table back, hiding and showing again reads the list: all 900 airports.
    db.attach(QStringLiteral("LOGBOOK8"));
    editor->hide();
    editor->show();
    EXPECT_EQ(editor->wwDBLookupCombo2->count(), 900);
    // FRLookup is a global, so it is put back for the tests that follow.
    FRLookup = 0;
}

// A failure while the editor first opens its tables (here the warning that one cannot be opened
// cannot itself be shown) is reported; the tables are left closed and out of use, and the next show
// opens them.
TEST_F(FlightEditorTest, AFailedFirstOpeningOfTheTablesIsTriedAgainAtTheNextShow)
{
    // Here the tables are opened on first use rather than by the constructor, so the failure
    // happens inside show().
    editor = std::make_unique<TFormFlRec>(nullptr, TFormFlRec::TableOpening::OnFirstUse);
    const auto tables = {editor->nxTable1, editor->nxTable2, editor->nxTable4, editor->nxTable5};
    auto& db = FormDM->nxDatabase1;
    db.detach(QStringLiteral("Logbook2"));
    {
        nalvor::test::ReportedErrors reported;
        QStringList unshown;
        // The handler receives each dialog that could not be shown; the previous handler is
        // restored right after show(), before any assertion could leave the block.
        const auto previous =
            ScriptedDialogs::setFailureHandler([&unshown](const QString& dialog) { unshown << dialog; });
        editor->show();
        ScriptedDialogs::setFailureHandler(previous);
        // The one dialog not shown is the warning that Logbook2 cannot be opened.
        ASSERT_EQ(unshown.size(), 1);
        EXPECT_TRUE(unshown[0].contains(QStringLiteral("Unable to open File: Logbook2")))
            << unshown[0].toStdString();
        EXPECT_EQ(reported.count(), 1);
    }
    EXPECT_FALSE(editor->tablesInUse());
    for (auto* table : tables)
        EXPECT_FALSE(table->isOpen()) << table->objectName().toStdString();

    // With the table back, the next show opens every table and the record count label gives the
    // four seeded flights.
    db.attach(QStringLiteral("Logbook2"));
    editor->hide();
    editor->show();
    EXPECT_TRUE(editor->tablesInUse());
    for (auto* table : tables)
        EXPECT_TRUE(table->isOpen()) << table->objectName().toStdString();
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("4 Records"));
}

TEST_F(FlightEditorTest, AFullRemarkIsNeverCutToMarkAnAmendment)
{
    auto& flights = openEditor();
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    // Fifty characters fill the remark here; it is written through SQL and the table refreshed so
    // the editor sees it.
    const QString full(50, u'R');
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK1 SET REMARKS = :r WHERE CAPT = 'JONES'"),
                                {{QStringLiteral("r"), full}});
    flights.refresh();
    flights.edit();
    // A changed duration makes the save an amendment, whose '*' mark would not fit before the full
    // remark.
    flights.setValue(QStringLiteral("DP1"), 50);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes);
    // After the confirmation, post() throws EMessage: the record stays in edit, no register row is
    // added and the stored remark keeps all 50 characters.
    EXPECT_THROW(flights.post(), EMessage);
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 0);
    EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT REMARKS FROM LOGBOOK1 WHERE CAPT = 'JONES'"))
                  .toString(),
              full);
}

TEST_F(FlightEditorTest, CopyTakesTheReturnLegOrTheSameLocalFlight)
{
    auto& flights = openEditor();
    struct Case
    {
        const char* shown; // captain of the flight shown when the new record begins
        const char* from;
        const char* to;
    };
    // JONES flew EGLL to LCL (local: same again), SELF of May flew EGKK to EGLL (return leg).
    for (const Case& c : {Case{"JONES", "EGLL", "LCL"}, Case{"SELF", "EGLL", "EGKK"}}) {
        SCOPED_TRACE(c.shown);
        ASSERT_TRUE(flights.locate(
            {QStringLiteral("CAPT"), QStringLiteral("DATE")},
            {QString::fromLatin1(c.shown),
             QString::fromLatin1(c.shown) == QLatin1String("SELF") ? QDate(2024, 5, 1) : QDate(2024, 4, 1)}));
        flights.insert();
        // JONES's flight to LCL is copied with the same places, while SELF's EGKK to EGLL is
        // copied reversed, EGLL to EGKK; the captain is copied in both.
        editor->CopyPreviousRecord();
        EXPECT_EQ(flights.fieldByName(QStringLiteral("FROM")).asString(), QString::fromLatin1(c.from));
        EXPECT_EQ(flights.fieldByName(QStringLiteral("TO")).asString(), QString::fromLatin1(c.to));
        EXPECT_EQ(flights.fieldByName(QStringLiteral("CAPT")).asString(), QString::fromLatin1(c.shown));
        dropNewRecord();
    }
}

TEST_F(FlightEditorTest, DeletingAsksFirst)
{
    auto& flights = openEditor();
    const int before = flights.recordCount();
    {
        ScriptedDialogs dialogs;
        // No reports the cancellation and aborts silently, leaving the record count as it was.
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::No)
            .expectMessage(QStringLiteral("Delete Cancelled."));
        EXPECT_THROW(flights.deleteRecord(), nalvor::ui::SilentAbort);
    }
    EXPECT_EQ(flights.recordCount(), before);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Record deleted."));
    flights.deleteRecord();
    EXPECT_EQ(flights.recordCount(), before - 1);
    EXPECT_FALSE(DataChanged); // a deletion alone does not call for a backup
}

// On a wide window each hours label stays beside its boxes.
TEST_F(FlightEditorTest, TheCumulativeHoursLabelsStayBesideTheirBoxes)
{
    openEditor();
    // Page 2 holds the cumulative boxes; the window is made wide so any stretching of the gap
    // between label and box would show.
    editor->SetActivePage(2);
    editor->resize(1300, 650);
    editor->show();
    for (const char* field : {"DP1Cum", "DP2Cum", "DP3Cum", "DP4Cum", "INSTCum", "DDURCum"}) {
        SCOPED_TRACE(field);
        const QLineEdit* box = editor->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(box, nullptr);
        const QWidget* group = box->parentWidget();
        const int boxLeft = box->mapTo(group, QPoint(0, 0)).x();
        const int boxMiddle = box->mapTo(group, box->rect().center()).y();
        // The label of the box's row.
        const QLabel* label = nullptr;
        // The label is the one in the same parent whose height spans the box's middle and which
        // starts left of the box; when several match, the last found is used.
        for (const QLabel* candidate : group->findChildren<QLabel*>()) {
            const QRect area(candidate->mapTo(group, QPoint(0, 0)), candidate->size());
            if (area.top() <= boxMiddle && area.bottom() >= boxMiddle && area.left() < boxLeft)
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        // The text's right end is measured rather than the label's edge, as a label can be wider
        // than its text.
        const int textRight = label->mapTo(group, QPoint(label->contentsRect().left(), 0)).x() +
                              label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(boxLeft - textRight, 40) << label->text().toStdString();
    }
}

TEST_F(FlightEditorTest, CumulativeRecordsLiveOnTheirOwnPage)
{
    auto& flights = openEditor();
    // Not editable from the flight page.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, CAT, DP1, DDUR) VALUES "
                                               "('1999-12-31', '', 'FSP', 6000, 6000)"));
    flights.refresh();
    flights.first();
    ASSERT_TRUE(flights.fieldByName(QStringLiteral("REGIST")).asString().isEmpty());
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            QStringLiteral("This record may only be edited in the Cumulative Hours Records page."));
        // On the flight page an edit of it is refused with a message and a silent abort.
        EXPECT_THROW(flights.edit(), nalvor::ui::SilentAbort);
    }

    editor->SetActivePage(1);
    EXPECT_THROW(flights.insert(), nalvor::ui::SilentAbort); // the table page only shows records
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);

    editor->SetActivePage(2);
    // Page 2 lists only the cumulative records, so only the one just added.
    EXPECT_EQ(flights.recordCount(), 1);
    flights.insert();
    // A new cumulative record defaults to 31 December 1980 with its own remark.
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(1980, 12, 31));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(),
              QStringLiteral("Cumulative Hours Record"));
    EXPECT_THROW(flights.post(), EMessage); // no category
    flights.setValue(QStringLiteral("CAT"), QStringLiteral("FMP"));
    EXPECT_THROW(flights.post(), EMessage); // no hours
    // 12000 minutes, 200 hours.
    flights.setValue(QStringLiteral("DP1"), 12000);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Cumulative Hours record added to Logbook."));
    flights.post();
    EXPECT_EQ(flights.recordCount(), 2);
    EXPECT_EQ(FirstDate, QDate(1980, 12, 31)); // an earlier record moves the first date back at once
}

TEST_F(FlightEditorTest, TheRecordCountFollowsASavedAndADeletedFlight)
{
    auto& flights = openEditor();
    const int before = flights.recordCount();
    // Label30 gives the number of records as "N Records".
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(before));

    flights.insert();
    flights.setValue(QStringLiteral("DATE"), QDate(2024, 7, 1));
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-AAAA"));
    flights.setValue(QStringLiteral("CAPT"), QStringLiteral("SELF"));
    flights.setValue(QStringLiteral("DEP"), QStringLiteral("09:30"));
    flights.setValue(QStringLiteral("ARR"), QStringLiteral("11:15"));
    // 70 minutes of DP1 and the 35 left, copied into NP1, fill the 105-minute flight.
    flights.setValue(QStringLiteral("DP1"), 70);
    editor->CopyHours(QStringLiteral("NP1"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Flight added to Logbook."));
        flights.post();
    }
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(before + 1));

    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Record deleted."));
    flights.deleteRecord();
    // The label follows both the save and the deletion without a refresh.
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(before));
}

// On a long logbook the editor opens on its last flight reading only the flights it shows; every
// flight is then there in date order as the pilot goes through them, and an amendment of one in the
// middle is saved to that flight.
TEST_F(FlightEditorTest, OnALongLogbookTheEditorReadsOnlyTheFlightsItShows)
{
    // The added flights are dated 2010-01-01 plus i × 7 mod 3000 days. As 7 and 3000 share no
    // factor, i from 1 to 3000 gives 3000 different dates and each i above 3000 repeats the date
    // of i − 3000, so 2000 dates hold two flights, all departing 09:00.
    constexpr int kAdded = 5000;
    auto& db = FormDM->nxDatabase1;
    // Many flights share a date (and a departure time): the record id orders them.
    db.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, \"FROM\", \"TO\", CAPT, DEP, DP1, DDUR) "
                       "SELECT date('2010-01-01', '+' || (i * 7 % 3000) || ' days'), 'G-AAAA', 'PA28', "
                       "'EGKA', 'EGKB', 'SELF', '09:00', 60, 60 FROM n")
            .arg(kAdded));
    // 5000 added plus the four seeded flights, 5004.
    const int flightsHeld = kAdded + 4;
    std::vector<qint64> dateOrder;
    {
        // The editor's order: date, then departure time under the NALCI collation, then rowid; it
        // is read before any trace is set.
        nalvor::db::Statement st =
            db.prepare(QStringLiteral("SELECT rowid FROM LOGBOOK1 ORDER BY DATE, DEP COLLATE NALCI, rowid"));
        while (st.step())
            dateOrder.push_back(st.integer(0));
    }

    int rowsRead = 0;
    // SQLITE_TRACE_ROW calls the callback once for each result row the connection produces; the
    // lambda captures nothing, so it converts to the C function pointer the API takes, and reaches
    // the counter through its context pointer.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_ROW,
        [](unsigned, void* rows, void*, void*) {
            ++*static_cast<int*>(rows);
            return 0;
        },
        &rowsRead);
    auto& flights = openEditor();
    flights.last();
    editor->show();
    // Tracing stops before the walk below, which reads every flight.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    // Opening on the last flight and showing must read fewer than half the 5004 flights, while the
    // count label still gives them all.
    EXPECT_LT(rowsRead, flightsHeld / 2);
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(flightsHeld));
    EXPECT_EQ(flights.recordId(), dateOrder.back());

    std::vector<qint64> walked;
    // Walking from first to last visits every flight in the order of the query above.
    for (flights.first(); !flights.eof(); flights.next())
        walked.push_back(flights.recordId());
    EXPECT_EQ(walked, dateOrder);

    // Row 5004 / 2 = 2502, in the middle.
    const int middle = flightsHeld / 2;
    flights.setCurrentRow(middle);
    flights.edit();
    // Only the remarks change, but the save still asks.
    flights.setValue(QStringLiteral("REMARKS"), QStringLiteral("NAV EX"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        flights.post();
    }
    // After the save the editor stays on the same row and record, and the stored change went to
    // that rowid.
    EXPECT_EQ(flights.currentRow(), middle);
    EXPECT_EQ(flights.recordId(), dateOrder[size_t(middle)]);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE REMARKS = 'NAV EX' AND rowid = %1")
                        .arg(dateOrder[size_t(middle)])),
              1);
    EXPECT_EQ(flights.recordCount(), flightsHeld);
}

TEST_F(FlightEditorTest, APilotEntersAFlightWithTheKeyboard)
{
    openEditor();
    editor->show();
    editor->activateWindow();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    const int before = flights.recordCount();

    // The navigator's insert button starts a new record.
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("NavInsert")), Qt::LeftButton);
    ASSERT_EQ(flights.state(), nalvor::db::Dataset::State::Insert);
    flights.setValue(QStringLiteral("DATE"), QDate(2024, 9, 14));

    // Types into a line edit, or a combo's line edit, over its selected text and commits with
    // Return; ASSERT_NE only leaves the lambda.
    auto type = [](QWidget* w, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            edit = combo->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // The registration is typed in small letters and still fills the type PA28.
    type(editor->wwDBLookupCombo1, QStringLiteral("g-aaaa")); // registration: fills type and places
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TYPE")).asString(), QStringLiteral("PA28"));
    type(editor->wwDBLookupCombo2, QStringLiteral("EGKK"));
    type(editor->wwDBLookupCombo3, QStringLiteral("EGLL"));
    type(editor->wwDBLookupCombo4, QStringLiteral("SELF"));
    type(editor->DBEdit5, QStringLiteral("0930")); // the colon is the mask's
    type(editor->DBEdit6, QStringLiteral("11:15"));
    EXPECT_EQ(editor->DurationLabel->text(), QStringLiteral("Duration: 1:45"));
    // A DP1 of 1:45 gives DDUR 1:45 on the same page.
    type(editor->durationEdit(QStringLiteral("DP1"), 0), QStringLiteral("1:45"));
    EXPECT_EQ(editor->durationEdit(QStringLiteral("DDUR"), 0)->text(), QStringLiteral("1:45"));

    // The save is a queued click run by processEvents, so it reaches the button through the event
    // loop as a pilot's click would, with the bad time still in the edit. The message must show,
    // ARR keep 11:15 and the record stay inserted; the edit is reset before the next case.
    for (const char* badTime : {"25:00", "11:3"}) {
        // A time that is no time, or is left half typed, is refused with its message and changes
        // nothing.
        SCOPED_TRACE(badTime);
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("Please enter a valid time in format 'HH:MM'."));
        editor->DBEdit6->setFocus();
        editor->DBEdit6->selectAll();
        QTest::keyClicks(editor->DBEdit6, QString::fromLatin1(badTime));
        QMetaObject::invokeMethod(editor->findChild<QPushButton*>(QStringLiteral("NavPost")),
                                  &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_EQ(flights.fieldByName(QStringLiteral("ARR")).asString(), QStringLiteral("11:15"));
        EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Insert);
        editor->DBEdit6->setText(QStringLiteral("11:15"));
    }

    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Flight added to Logbook."));
    QTest::keyClick(editor->DBEdit6, Qt::Key_S, Qt::ControlModifier); // Save, with the caret in an edit
    // After the save the duration label is emptied, and Copy is off once no record is being
    // inserted.
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
    EXPECT_TRUE(editor->DurationLabel->text().isEmpty());
    EXPECT_FALSE(editor->ActionCopy->isEnabled()); // Copy fills new flights only
    EXPECT_EQ(flights.recordCount(), before + 1);
    // The stored row has DEP 09:30 from the typed 0930, and 105 minutes in DP1 and DDUR.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE DATE = '2024-09-14' AND REGIST = 'G-AAAA' "
                             "AND \"FROM\" = 'EGKK' AND \"TO\" = 'EGLL' AND DEP = '09:30' AND ARR = '11:15' "
                             "AND DP1 = 105 AND DDUR = 105 AND NDUR = 0 AND CAPT = 'SELF'")),
        1);
}

TEST_F(FlightEditorTest, TheApproachGroupWritesItsCountsIntoTheRemarks)
{
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    // JONES's flight is amended, with remarks of its own set first.
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    flights.edit();
    flights.setValue(QStringLiteral("REMARKS"), QStringLiteral("Night check"));

    auto typeCount = [&](const char* edit, const char* count) {
        auto* box = editor->findChild<QLineEdit*>(QString::fromLatin1(edit));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(count));
    };
    editor->DBEdit9->setFocus();
    // Typing y into DBEdit9 opens the approach group and moves the focus to its first count.
    QTest::keyClicks(editor->DBEdit9, QStringLiteral("y"));
    ASSERT_TRUE(editor->AppBox->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor->findChild<QLineEdit*>(QStringLiteral("DBEdit21")));
    // Counts of 2 and 1 are written into the remarks as ".2ILS 1NDB" after the pilot's words once
    // the focus leaves the group, which also closes it and sets I_A.
    typeCount("DBEdit21", "2");
    typeCount("DBEdit23", "1");
    editor->findChild<QLineEdit*>(QStringLiteral("DBEdit8"))->setFocus(); // leaving the group
    EXPECT_FALSE(editor->AppBox->isVisible());
    EXPECT_TRUE(flights.fieldByName(QStringLiteral("I_A")).asBoolean());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(),
              QStringLiteral("Night check.2ILS 1NDB"));

    // Back to no approaches: the flag and the entry go, the pilot's words stay.
    editor->ShowApproaches(false);
    // With both counts 0, leaving the group clears I_A and takes the entry out, leaving "Night
    // check".
    typeCount("DBEdit21", "0");
    typeCount("DBEdit23", "0");
    editor->findChild<QLineEdit*>(QStringLiteral("DBEdit8"))->setFocus();
    EXPECT_FALSE(flights.fieldByName(QStringLiteral("I_A")).asBoolean());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(), QStringLiteral("Night check"));

    // An entry that would not fit is not written at all.
    flights.setValue(QStringLiteral("REMARKS"), QString(45, u'R'));
    // Forty-five characters leave no room for the entry of counts 2 and 3; leaving the group warns
    // and keeps the remark as it was.
    editor->ShowApproaches(false);
    typeCount("DBEdit21", "2");
    typeCount("DBEdit22", "3");
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("not enough space in the Remarks field"));
        editor->findChild<QLineEdit*>(QStringLiteral("DBEdit8"))->setFocus();
    }
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REMARKS")).asString(), QString(45, u'R'));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    // The values the binder still holds are discarded so the cancel below writes nothing back
    // before the amendment is dropped.
    editor->Binder->discardPending();
    flights.cancel();
}

TEST_F(FlightEditorTest, AnUnknownRegistrationIsOfferedToTheAircraftEditorOrRefused)
{
    auto& flights = openEditor();
    flights.insert();
    // A known registration first, so the refusal can be seen to keep it.
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-AAAA"));
    // Both answers are tried: either way the registration is refused, stays G-AAAA and leaves
    // PendingRegistration empty.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MsgKind::Confirmation,
            QStringLiteral("A/C G-ZZZZ is not in your Aircraft Records Table. Would you like to enter "
                           "it now?"),
            answer);
        // No aircraft editor added it here, so the registration is refused either way.
        EXPECT_THROW(flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-ZZZZ")),
                     nalvor::ui::SilentAbort);
        EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-AAAA"));
        EXPECT_TRUE(editor->PendingRegistration.isEmpty());
    }
    dropNewRecord();
}

TEST_F(FlightEditorTest, TheTablePageOnlyShowsRecords)
{
    auto& flights = openEditor();
    // Switching to page 1 through the page control marks the grid page and disables inserting,
    // from the action and the navigator alike.
    editor->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(editor->ActivePage(), 1);
    EXPECT_TRUE(editor->FlRecGridPage);
    EXPECT_FALSE(editor->ActionInsert->isEnabled());
    EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("NavInsert"))->isEnabled());
    // Column 15 holds night landings, zero in the seeded flights; column 11 holds TOTAL.
    const QModelIndex nightLandings = editor->wwDBGrid1->model()->index(0, 15);
    EXPECT_EQ(editor->wwDBGrid1->model()->data(nightLandings).toString(), QString()); // zero shows blank
    EXPECT_EQ(editor->wwDBGrid1->model()->data(editor->wwDBGrid1->model()->index(0, 11)).toString(),
              QStringLiteral("1:00")); // TOTAL of 60 minutes in hours and minutes

    // Back on page 0 inserting is allowed again and the table is still browsing.
    editor->PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(editor->ActionInsert->isEnabled());
    EXPECT_FALSE(editor->FlRecGridPage);
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
}

// The grid takes the focus on the flight shown, whichever way the flight was reached, never on the
// first flight.
TEST_F(FlightEditorTest, TheTableGridTakesTheFocusOnTheFlightShown)
{
    struct Case
    {
        const char* name;
        std::function<void(TFormFlRec&)> reach; // leaves the table page shown
        const char* captain;                    // of the flight shown afterwards
    };
    // The first case locates JONES, row 1; the second moves from row 0 to row 1 with NavNext on
    // the table page; the third reads the table again while on the last flight, SELF's of June.
    const Case cases[] = {
        {"picked on the record page",
         [](TFormFlRec& e) {
             e.nxTable1->locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")});
             e.PageControl1->setCurrentIndex(1);
         },
         "JONES"},
        {"moved by the navigator on the table page",
         [](TFormFlRec& e) {
             e.PageControl1->setCurrentIndex(1);
             QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("NavNext")), Qt::LeftButton);
         },
         "JONES"},
        {"read again on the table page",
         [](TFormFlRec& e) {
             e.nxTable1->last();
             e.PageControl1->setCurrentIndex(1);
             e.nxTable1->refresh();
         },
         "SELF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& flights = openEditor();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        c.reach(*editor);
        const int shown = flights.currentRow();
        // Row 0 is excluded so the check can tell the flight shown from the first flight.
        ASSERT_GT(shown, 0);
        // The focus is moved off the grid first so that the tab below gives it a real focus-in,
        // which must not move the table to another row.
        editor->findChild<QPushButton*>(QStringLiteral("cl"))->setFocus();
        ASSERT_FALSE(editor->wwDBGrid1->hasFocus());
        editor->wwDBGrid1->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(editor->wwDBGrid1->hasFocus());
        EXPECT_EQ(flights.currentRow(), shown);
        EXPECT_EQ(flights.value(QStringLiteral("CAPT")).toString(), QString::fromLatin1(c.captain));
        EXPECT_EQ(editor->wwDBGrid1->currentIndex().row(), shown);
    }
}

// An amendment that takes the flight shown out of the flights found leaves the grid's current row on
// the flight the record page shows next.
TEST_F(FlightEditorTest, AnAmendmentOutOfTheFlightsFoundKeepsTheGridOnTheFlightShown)
{
    struct Case
    {
        const char* name;
        int amended;         // row among the flights found
        const char* captain; // of the flight amended
        const char* next;    // the date of the flight shown afterwards
    };
    // With OLDCAPT's flight filtered out three remain: JONES on 1 April, SELF on 1 May and on 1
    // June. Giving the amended one OLDCAPT as captain takes it out, and the record page goes to
    // the next: 1 May after the first, 1 June after the middle one.
    const Case cases[] = {{"the first found", 0, "JONES", "2024-05-01"},
                          {"one between others", 1, "SELF", "2024-06-01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& flights = openEditor();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        flights.setFilter(QStringLiteral("CAPT <> :capt"),
                          {{QStringLiteral("capt"), QStringLiteral("OLDCAPT")}});
        flights.setFiltered(true);
        ASSERT_EQ(flights.recordCount(), 3);
        flights.setCurrentRow(c.amended);
        flights.edit();
        flights.setValue(QStringLiteral("CAPT"), QStringLiteral("OLDCAPT"));
        saveAmendment();
        ASSERT_EQ(flights.recordCount(), 2);
        EXPECT_EQ(flights.value(QStringLiteral("DATE")).toDate().toString(Qt::ISODate),
                  QString::fromLatin1(c.next));
        EXPECT_EQ(editor->wwDBGrid1->currentIndex().row(), flights.currentRow());
        // The grid's current row is the record's, and that row is selected.
        EXPECT_TRUE(editor->wwDBGrid1->selectionModel()->isRowSelected(flights.currentRow(), {}));
        // The editor is destroyed before SQL gives the flight back its captain; the '*' the
        // amendment put in its remarks finds it.
        editor.reset();
        FormDM->nxDatabase1.execute(
            QStringLiteral("UPDATE LOGBOOK1 SET CAPT = :capt, REMARKS = '' WHERE REMARKS = '*'"),
            {{QStringLiteral("capt"), QString::fromLatin1(c.captain)}});
    }
}

// The pilot opens the editor from the main window, finds flights with Find Records and amends the
// flight shown so that it is no longer one of them. The grid's current row, and the one row it
// selects, is the flight the record page shows next: after the first or the last found leaves, and
// when it is saved as the pilot turns to the table page.
TEST_F(FlightEditorTest, AnAmendmentOutOfAFindKeepsTheGridsSelectedRowOnTheFlightShown)
{
    auto& db = FormDM->nxDatabase1;
    // Two more G-BBBB flights, July and August 2024, so a find of G-BBBB over 2024 gives four:
    // JONES's of April and SELF's of June, July and August.
    db.execute(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, \"FROM\", \"TO\", CAPT, DP1, DDUR) VALUES "
                       "('2024-07-01', 'G-BBBB', 'C152', 'EGKK', 'EGLL', 'SELF', 60, 60), "
                       "('2024-08-01', 'G-BBBB', 'C152', 'EGLL', 'EGKK', 'SELF', 60, 60)"));
    // Types G-AAAA into the registration and tabs away, taking the flight off the aircraft found.
    const auto typeRegistration = [](TFormFlRec& e) {
        QLineEdit* edit = e.wwDBLookupCombo1->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("G-AAAA"));
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    // Selects the whole date and types one in 2023, before the find's range.
    const auto typeDateBeforeTheFind = [](TFormFlRec& e) {
        auto* picker = e.findChild<nalvor::ui::DateEdit*>(QStringLiteral("wwDBDateTimePicker1"));
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker, QStringLiteral("01/08/2023"));
        QTest::keyClick(picker, Qt::Key_Tab);
    };
    struct Case
    {
        const char* name;
        bool lastFound;                         // else the first found is amended
        std::function<void(TFormFlRec&)> amend; // out of the find
        bool savedTurningToTheTable;            // else with Save on the record page
        const char* next;                       // the date of the flight shown afterwards
        const char* undo;                       // the amendment, taken back for the next case
    };
    // The first found is April's, after which June's is shown; the last found is August's, after
    // which July's is shown.
    const Case cases[] = {
        {"the first found, to another aircraft", false, typeRegistration, false, "2024-06-01",
         "UPDATE LOGBOOK1 SET REGIST = 'G-BBBB', TYPE = 'C152' WHERE CAPT = 'JONES'"},
        {"the last found, to a date before the find's", true, typeDateBeforeTheFind, false, "2024-07-01",
         "UPDATE LOGBOOK1 SET DATE = '2024-08-01' WHERE DATE = '2023-08-01'"},
        {"the first found, saved as the table page shows", false, typeRegistration, true, "2024-06-01",
         "UPDATE LOGBOOK1 SET REGIST = 'G-BBBB', TYPE = 'C152' WHERE CAPT = 'JONES'"},
    };
    UserSettings().setNalClose(true); // the last run closed down cleanly
    UserSettings().setCheckUpdate(nalvor::today().addDays(30));
    auto& flights = openEditor();
    TFormMain window;
    FormMain = &window;
    TFormSel selection;
    FormSel = &selection;
    // The guard is declared after the window and dialog, so it clears these globals before either
    // is destroyed.
    const auto forget = qScopeGuard([] {
        FormSel = nullptr;
        FormMain = nullptr;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        // Runs when the main window opens the editor: the find, the amendment, the save and the
        // checks on the table page; every flight is brought back and the editor closed before the
        // next case.
        dialogs.expectForm(QStringLiteral("FormFlRec"), [&](QDialog&) {
            editor->show();
            QApplication::setActiveWindow(editor.get());
            editor->lc->click();
            ASSERT_EQ(flights.recordCount(), 4);
            const char* end = c.lastFound ? "NavLast" : "NavFirst";
            QTest::mouseClick(editor->findChild<QPushButton*>(QString::fromLatin1(end)), Qt::LeftButton);
            c.amend(*editor);
            ASSERT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
            // Turning to the table page with the amendment pending asks whether to save, in place
            // of the question NavPost raises; the expectations below follow this choice.
            if (c.savedTurningToTheTable)
                editor->PageControl1->setCurrentIndex(1);
            else
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("NavPost")), Qt::LeftButton);
            editor->PageControl1->setCurrentIndex(1);
            // Three flights remain found.
            ASSERT_EQ(flights.recordCount(), 3);
            EXPECT_EQ(flights.value(QStringLiteral("DATE")).toDate().toString(Qt::ISODate),
                      QString::fromLatin1(c.next));
            QTableView* grid = editor->wwDBGrid1;
            EXPECT_EQ(grid->currentIndex().row(), flights.currentRow());
            EXPECT_TRUE(grid->selectionModel()->isRowSelected(flights.currentRow(), {}));
            // Exactly one row is selected.
            EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
            editor->lc->click(); // every flight again
            editor->PageControl1->setCurrentIndex(0);
            editor->close();
        });
        // Played when FormSel shows: cleared, then limited to 2024 and to G-BBBB.
        dialogs.expectForm(QStringLiteral("FormSel"), [&](QDialog&) {
            selection.ClearBtnClick();
            selection.FDate->setDate(QDate(2024, 1, 1));
            selection.TDate->setDate(QDate(2024, 12, 31));
            selection.wwDBLookupCombo3->setCurrentText(QStringLiteral("G-BBBB"));
            selection.OKBtn->click();
        });
        if (c.savedTurningToTheTable)
            dialogs.expectMessage(QStringLiteral("Do you want to save the changes?"), MsgResult::Yes);
        else
            dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes);
        dialogs.expectMessage(QStringLiteral("Flight details amended."));
        // ButtonFR opens the editor, and every expected dialog must have shown.
        window.ButtonFR->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // The amendment is taken back through SQL for the next case.
        db.execute(QString::fromLatin1(c.undo));
    }
}

// A time typed and saved with the caret still in its edit leaves no duration label behind when the
// caret then leaves for Find (cancelled with Esc): the label and the computed duration belong to a
// record being entered or amended.
TEST_F(FlightEditorTest, NoDurationLabelStaysAfterASaveOnceTheCaretLeavesTheTime)
{
    auto& flights = openEditor();
    // In decimal hours.
    TimeInHHMM = false;
    editor->show();
    editor->activateWindow();
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    TFormSel selection;
    FormSel = &selection;
    // Typing the times starts an amendment of JONES's flight; 0800 and 1206 are read as 08:00 and
    // 12:06.
    for (const auto& [edit, time] :
         {std::pair{editor->DBEdit5, "0800"}, std::pair{editor->DBEdit6, "1206"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(time));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        // Ctrl+S saves with the caret still in the arrival edit; the ARR check shows its text was
        // taken.
        QTest::keyClick(editor->DBEdit6, Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(flights.fieldByName(QStringLiteral("ARR")).asString(), QStringLiteral("12:06"));
    {
        ScriptedDialogs dialogs;
        // FormSel is expected and rejected, as with Esc.
        dialogs.expectForm(QStringLiteral("FormSel"), {}, QDialog::Rejected); // Esc
        editor->lc->setFocus(Qt::TabFocusReason); // the caret leaves the arrival time for Find
        QTest::keyClick(editor->lc, Qt::Key_Space);
    }
    FormSel = nullptr;
    // The label is empty and the computed duration zero.
    EXPECT_EQ(editor->DurationLabel->text(), QString());
    EXPECT_EQ(FlRecCalcDuration, 0);
}

// Every title of the flight table shows whole ("Pilot in Command" is wider than a default column).
TEST_F(FlightEditorTest, TheTableGridsColumnsAreAsWideAsTheirTitles)
{
    openEditor();
    editor->show();
    editor->PageControl1->setCurrentIndex(1);
    const QHeaderView* titles = editor->wwDBGrid1->horizontalHeader();
    const QFontMetrics metrics(titles->font());
    // For each column, the widest line of its title must fit within the section.
    for (int c = 0; c < titles->count(); ++c) {
        const QString title = editor->wwDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        int widest = 0;
        for (const QString& line : title.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        EXPECT_GT(titles->sectionSize(c), widest);
    }
}

TEST_F(FlightEditorTest, BadDurationsAreRefusedWithTheirMessages)
{
    // A cumulative record takes four hour digits, so only there can a single entry pass the limit.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, CAT, DP1, DDUR) VALUES "
                                               "('1990-12-31', 'FSP', 60, 60)"));
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    // Five rows hold 60 in both DP1 and DDUR: the four seeded flights and the cumulative record.
    const int stored = count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE DP1 = 60 AND DDUR = 60"));

    struct Case
    {
        int page;
        const char* field;
        const char* typed;
        QString message;
    };
    // On page 0, minutes left half typed and a negative time fail the format. On page 2, 1600:01
    // passes the limit for one entry, and 1599:30 passes the total limit once added to DP1's 1:00,
    // making 1600:30.
    const Case cases[] = {
        {0, "DP1", "1:3", QStringLiteral("Please enter hours in HH:MM format.")}, // minutes half typed
        {0, "NP1", "-1:00", QStringLiteral("Please enter hours in HH:MM format.")},
        {2, "DP1", "1600:01", nalvor::kEntryLimitMessage},
        {2, "DP2", "1599:30", nalvor::kTotalLimitMessage}, // with the 1:00 already in DP1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->SetActivePage(c.page);
        // On page 2 the one cumulative record is shown, so no locate is needed.
        if (c.page == 0) {
            ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
        }
        QLineEdit* edit = editor->durationEdit(QString::fromLatin1(c.field), c.page);
        const QString shown = edit->text();
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, c.message);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // Leaving the edit is a focus event, as when the pilot clicks elsewhere.
        QMetaObject::invokeMethod(
            editor.get(), [&] { editor->wwDBCombobox1->setFocus(); }, Qt::QueuedConnection);
        // processEvents runs the queued focus change; leaving the edit raises the error.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // A refused value restores the edit's text and leaves DP1 and DDUR at 60.
        EXPECT_EQ(edit->text(), shown);
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DP1")).asFloat(), 60.0);
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DDUR")).asFloat(), 60.0);
        flights.cancel();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE DP1 = 60 AND DDUR = 60")), stored);
}

TEST_F(FlightEditorTest, DurationEditsTakeTheDigitsOfTheirPage)
{
    // A cumulative record with 15000 minutes, 250 hours.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, CAT, DP1, DDUR) VALUES "
                                               "('1990-12-31', 'FSP', 15000, 15000)"));
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    QLineEdit* dp1 = editor->durationEdit(QStringLiteral("DP1"), 0);

    // Letters never reach a duration, and a flight has two hour digits.
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    // A flight shows two hour digits, so 1:00 has a leading space.
    EXPECT_EQ(dp1->displayText(), QStringLiteral(" 1:00"));
    // Browsing, a click leaves the text alone and puts the caret before the hours.
    QTest::mouseClick(dp1, Qt::LeftButton, {}, QPoint(2, dp1->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(dp1->cursorPosition(), 1);
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
    dp1->setFocus();
    dp1->selectAll();
    // Letters are dropped and only two hour digits fit: of 1, 2, 3, 4, 5 the edit takes 12:34, the
    // typed colon and the 5 finding no place.
    QTest::keyClicks(dp1, QStringLiteral("ab123:45"));
    EXPECT_EQ(dp1->text(), QStringLiteral("12:34"));
    flights.cancel();

    // Cumulative hours met on the record page show whole, not cut to two digits.
    ASSERT_TRUE(flights.locate({QStringLiteral("DATE")}, {QDate(1990, 12, 31)}));
    // 15000 minutes shown as 250:00 on the record page.
    EXPECT_EQ(dp1->text(), QStringLiteral("250:00"));

    // A new flight: the zero shows its digits with the caret after the first, so "130" is 1:30.
    flights.insert();
    QLineEdit* np1 = editor->durationEdit(QStringLiteral("NP1"), 0);
    // Entered with a click, as a pilot would: the caret goes to its place all the same.
    QTest::mouseClick(np1, Qt::LeftButton, {}, QPoint(2, np1->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(np1->displayText(), QStringLiteral("00:00"));
    EXPECT_EQ(np1->cursorPosition(), 1);
    // From "00:00" with the caret at 1, the 1 goes into the second hour digit and 3 and 0 into the
    // minutes past the colon: 01:30, stored as 90 minutes.
    QTest::keyClicks(np1, QStringLiteral("130"));
    QTest::keyClick(np1, Qt::Key_Return);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NP1")).asFloat(), 90.0);
    // The caret waits before the first hour digit of a value.
    dp1->setFocus();
    // The focus goes away and back.
    np1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(np1->cursorPosition(), 1);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("New record deleted."));
        flights.cancel();
    }

    // Decimal hours: one hour digit more on the cumulative page than the minutes allow.
    TimeInHHMM = false;
    editor->SetActivePage(2);
    QLineEdit* cumulative = editor->durationEdit(QStringLiteral("DP1"), 2);
    // 250 hours with one decimal, " 250.0"; TimeInHHMM is restored after.
    EXPECT_EQ(cumulative->displayText(), QStringLiteral(" 250.0"));
    TimeInHHMM = true;
}

TEST_F(FlightEditorTest, APilotAmendsAFlightAndEntersCumulativeHoursWithTheControls)
{
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    auto click = [&](const char* button) {
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    };
    auto type = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };

    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    // Typing 1:05 into DP1 puts the record in edit.
    type(editor->durationEdit(QStringLiteral("DP1"), 0), QStringLiteral("1:05"));
    ASSERT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure you want to save these changes?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        click("NavPost");
    }
    // Stored as 65 in DP1 and DDUR, the remarks marked '*', and two register rows.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE CAPT = 'JONES' AND DP1 = 65 AND DDUR = 65 "
                             "AND REMARKS = '*'")),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 2);

    editor->PageControl1->setCurrentIndex(2);
    click("NavInsert");
    ASSERT_EQ(flights.state(), nalvor::db::Dataset::State::Insert);
    const int rotary = editor->wwDBCombobox1->findData(QStringLiteral("RSP"));
    // setCurrentIndex alone does not emit activated, Qt's signal for a pick by the user, so it is
    // emitted by hand.
    editor->wwDBCombobox1->setCurrentIndex(rotary);
    Q_EMIT editor->wwDBCombobox1->activated(rotary); // the pilot picks "RSP - RW S/E PISTON"
    // 250:00 and 12:30 are stored as 15000 and 750 minutes, copied to DDUR and NDUR; the record
    // keeps the default date and no registration.
    type(editor->durationEdit(QStringLiteral("DP1"), 2), QStringLiteral("250:00"));
    type(editor->durationEdit(QStringLiteral("NP1"), 2), QStringLiteral("12:30"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Cumulative Hours record added to Logbook."));
        click("NavPost");
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE REGIST IS NULL AND CAT = 'RSP' AND "
                                   "DP1 = 15000 AND NP1 = 750 AND DDUR = 15000 AND NDUR = 750 AND "
                                   "DATE = '1980-12-31'")),
              1);
}

TEST_F(FlightEditorTest, TheApproachFlagTurnsOverOnADoubleClickAndTheCalendarOpensAtThePreviousFlight)
{
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
    // A double click on DBEdit9 starts an edit and sets I_A; a second one clears it.
    QTest::mouseDClick(editor->DBEdit9, Qt::LeftButton);
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
    EXPECT_TRUE(flights.fieldByName(QStringLiteral("I_A")).asBoolean());
    QTest::mouseDClick(editor->DBEdit9, Qt::LeftButton);
    EXPECT_FALSE(flights.fieldByName(QStringLiteral("I_A")).asBoolean());
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
        flights.cancel();
    }

    flights.insert(); // the previous flight is JONES's of April 2024
    auto* picker = editor->findChild<nalvor::ui::DateEdit*>(QStringLiteral("wwDBDateTimePicker1"));
    // A new record's picker starts empty.
    EXPECT_EQ(picker->text(), QString());
    picker->actions().constFirst()->trigger(); // the drop-down button
    EXPECT_TRUE(picker->calendarWidget()->isVisible());
    // The calendar opens at April 2024.
    EXPECT_EQ(picker->calendarWidget()->yearShown(), 2024);
    EXPECT_EQ(picker->calendarWidget()->monthShown(), 4);
    // Clicking a day closes the calendar, gives the focus back and writes the date, shown as
    // dd/MM/yyyy.
    Q_EMIT picker->calendarWidget()->clicked(QDate(2024, 4, 12));
    EXPECT_FALSE(picker->calendarWidget()->isVisible());
    EXPECT_TRUE(picker->hasFocus());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2024, 4, 12));
    EXPECT_EQ(picker->text(), QStringLiteral("12/04/2024"));
    dropNewRecord();
}

TEST_F(FlightEditorTest, TypedDatesAreReadLenientlyOrRefusedWithTheOldDateKept)
{
    auto* picker = amendJonesFlightDate();
    auto& flights = *editor->nxTable1;
    struct Case
    {
        const char* typed;
        bool overSelection; // typed over the selected text, else into the emptied picker
        Qt::Key finish;
        const char* message; // null: the date is taken
        QDate date;          // the record's date afterwards
    };
    // 31 February and 29 February 2023 are no dates, 2023 being no leap year. Two-digit years 80
    // and 05 read as 1980 and 2005, and dashes and dots separate like slashes. A refusal keeps the
    // previous case's date, so the cases depend on their order.
    const Case cases[] = {
        {"31/02/2024", false, Qt::Key_Tab, "31/02/2024 is an invalid date.", QDate(2024, 4, 1)},
        {"29/02/2023", false, Qt::Key_Tab, "29/02/2023 is an invalid date.", QDate(2024, 4, 1)},
        {"abc", false, Qt::Key_Return, "abc is an invalid date.", QDate(2024, 4, 1)},
        {"31/02/2024", true, Qt::Key_Tab, "31/02/2024 is an invalid date.", QDate(2024, 4, 1)},
        {"1/1/80", false, Qt::Key_Tab, nullptr, QDate(1980, 1, 1)},
        {"1/1/05", true, Qt::Key_Return, nullptr, QDate(2005, 1, 1)},
        {"5-3-2009", true, Qt::Key_Tab, nullptr, QDate(2009, 3, 5)},
        {"5.3.2009", false, Qt::Key_Return, nullptr, QDate(2009, 3, 5)},
        {"31.02.2024", true, Qt::Key_Return, "31/02/2024 is an invalid date.", QDate(2009, 3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picker->setFocus();
        // Ctrl+A selects the date text; Delete then empties it when the case types into an empty
        // picker.
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        if (!c.overSelection)
            QTest::keyClick(picker, Qt::Key_Delete);
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        {
            nalvor::ui::ScriptedDialogs dialogs;
            if (c.message)
                dialogs.expectMessage(nalvor::ui::MsgKind::Error, QString::fromLatin1(c.message));
            // Tab or Return ends the entry and must raise exactly the expected message, if any.
            QTest::keyClick(picker, c.finish);
        }
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), c.date);
        EXPECT_EQ(picker->text(), c.date.toString(QStringLiteral("dd/MM/yyyy")));
        if (c.message) {
            // After a refusal the focus stays on the picker.
            EXPECT_TRUE(picker->hasFocus());
        }
    }
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    flights.cancel();
}

TEST_F(FlightEditorTest, KeystrokesIntoADateAreReadAsTheWholeTextShown)
{
    auto* picker = amendJonesFlightDate();
    auto& flights = *editor->nxTable1;
    const QDate old(2026, 12, 13);
    const QString oldText = QStringLiteral("13/12/2026");
    // End, then Backspace the given number of times.
    const auto rubOut = [](int characters) {
        // The End key followed by the given number of Backspaces.
        return QList<QKeyCombination>{Qt::Key_End} + QList<QKeyCombination>(characters, Qt::Key_Backspace);
    };
    struct Case
    {
        const char* name;
        bool clickIntoTheMonth;      // the caret placed by a click, else by the keys
        QList<QKeyCombination> keys; // before the typing
        const char* typed;
        QDate date; // invalid: refused, the old date kept
    };
    // Typed after the old date the text reads "13/12/20265/2/23"; with the year rubbed out,
    // "13/12/5/2/23"; both are refused. Rubbing out all ten characters, or selecting them all,
    // leaves only the typed text, read as 5 February 2023.
    const Case cases[] = {
        {"typed into the month after a click", true, {}, "05/02/2023", {}},
        {"typed after the old date", false, {Qt::Key_End}, "5/2/23", {}},
        {"the year rubbed out", false, rubOut(4), "5/2/23", {}},
        {"all rubbed out", false, rubOut(10), "5/2/23", QDate(2023, 2, 5)},
        {"all selected from the start",
         false,
         {Qt::Key_Home, QKeyCombination(Qt::ShiftModifier, Qt::Key_End)},
         "05/02/2023",
         QDate(2023, 2, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores the old date on the record.
        flights.fieldByName(QStringLiteral("DATE")).setValue(old);
        picker->setFocus();
        ASSERT_EQ(picker->text(), oldText);
        if (c.clickIntoTheMonth) {
            // Clicks four pixels past the text "13/1", inside the month.
            const int x = picker->fontMetrics().horizontalAdvance(QStringLiteral("13/1"));
            QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(x + 4, picker->height() / 2));
            EXPECT_GT(picker->cursorPosition(), 0);
            EXPECT_LT(picker->cursorPosition(), 10);
        }
        for (const QKeyCombination key : c.keys)
            QTest::keyClick(picker, key.key(), key.keyboardModifiers());
        // What the edit shows once the keys are typed over the selection or at the caret.
        const QString typed = QString::fromLatin1(c.typed);
        // The expected text replaces the selection, or inserts at the caret when nothing is
        // selected.
        const int from = picker->hasSelectedText() ? picker->selectionStart() : picker->cursorPosition();
        const int to = picker->hasSelectedText() ? picker->selectionEnd() : from;
        const QString read = picker->text().left(from) + typed + picker->text().mid(to);
        QTest::keyClicks(picker, typed);
        EXPECT_EQ(picker->text(), read);
        {
            nalvor::ui::ScriptedDialogs dialogs;
            if (!c.date.isValid())
                dialogs.expectMessage(nalvor::ui::MsgKind::Error,
                                      read + QStringLiteral(" is an invalid date."));
            QTest::keyClick(picker, Qt::Key_Tab);
        }
        const QDate kept = c.date.isValid() ? c.date : old;
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), kept);
        EXPECT_EQ(picker->text(), kept.toString(QStringLiteral("dd/MM/yyyy")));
    }
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    flights.cancel();
}

TEST_F(FlightEditorTest, ARestoredPositionNearTheRightEdgeKeepsTheEditorOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    openEditor();
    editor->show();
    // The size laid out on screen, measured before the editor is rebuilt.
    const QSize shown = editor->frameGeometry().size(); // laid out, as the pilot sees it
    editor.reset();

    // Saved with half the editor past the right edge: it comes back 10 pixels inside that edge, or at
    // the left edge of a screen narrower than the editor; its foot comes back onto the screen too.
    const int savedTop = 45;
    // The saved position is written as "0 top left", here with the left at the screen's right edge
    // less half the editor's width.
    IniFile->writeString(QStringLiteral("Positions"), QStringLiteral("FormFlRec"),
                         QStringLiteral("0 %1 %2").arg(savedTop).arg(area.right() - shown.width() / 2));
    openEditor();
    editor->show();
    // x is 10 pixels inside the right edge, or the screen's left edge if narrower; y is 45, or
    // higher so the foot stays on the screen.
    const QPoint expected(
        std::max(area.left(), area.left() + area.width() - (shown.width() + 10)),
        std::max(area.top(), std::min(savedTop, area.top() + area.height() - shown.height())));
    EXPECT_EQ(editor->frameGeometry(), QRect(expected, shown));
}

TEST_F(FlightEditorTest, TheFindToggleDropsAFindInForce)
{
    openEditor();
    auto& flights = *editor->nxTable1;
    const int all = flights.recordCount();
    TFormSel selection;
    FormSel = &selection;
    {
        // A find the pilot cancels in the selection dialog changes nothing.
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), {}, QDialog::Rejected);
        // A rejected selection dialog changes nothing.
        editor->lc->click();
    }
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_TRUE(editor->MFind->isEnabled());

    // A find the selection dialog set: the toggle brings every record back.
    FlRecFindActive = true;
    editor->MFind->setEnabled(false);
    editor->MAllRecords->setEnabled(true);
    flights.setFilter(QStringLiteral("CAPT = :capt"), {{QStringLiteral("capt"), QStringLiteral("SELF")}});
    flights.setFiltered(true);
    editor->setWindowTitle(QStringLiteral("Selected Flight Records"));
    ASSERT_EQ(flights.recordCount(), 2);
    // The second click brings every record back and restores the label, title and menu items.
    editor->lc->click();
    FormSel = nullptr;
    EXPECT_FALSE(FlRecFindActive);
    EXPECT_EQ(flights.recordCount(), all);
    EXPECT_EQ(editor->Label30->text(), QStringLiteral("%1 Records").arg(all));
    EXPECT_EQ(editor->windowTitle(), FlRecCaption);
    EXPECT_TRUE(editor->MFind->isEnabled());
    EXPECT_FALSE(editor->MAllRecords->isEnabled());
}

TEST_F(FlightEditorTest, ChangingASavedCumulativeRecordsCategoryIsConfirmed)
{
    const QString question =
        QStringLiteral("This record's A/C Category has been changed.Are you sure you want to change it?");
    struct Case
    {
        MsgResult answer;
        QString stored; // the category saved once the pilot is done
    };
    const Case cases[] = {{MsgResult::No, QStringLiteral("FSP")}, {MsgResult::Yes, QStringLiteral("FMP")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Each case starts from a single FSP cumulative record.
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK1 WHERE REGIST IS NULL"));
        FormDM->nxDatabase1.execute(
            QStringLiteral("INSERT INTO LOGBOOK1 (DATE, CAT, DP1, DDUR, REMARKS) VALUES "
                           "('1990-12-31', 'FSP', 600, 600, 'Cumulative Hours Record')"));
        openEditor();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        editor->SetActivePage(2);
        auto& flights = *editor->nxTable1;
        auto* remarks = editor->findChild<QLineEdit*>(QStringLiteral("RemarksCum"));
        // Typing into the remarks then leaving them starts the amendment; Down in the category
        // list moves to FMP, the next item, which asks.
        remarks->setFocus();
        remarks->selectAll();
        QTest::keyClicks(remarks, QStringLiteral("Club hours"));
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(MsgKind::Confirmation, question, c.answer);
            if (c.answer == MsgResult::No)
                dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
            editor->wwDBCombobox1->setFocus();                    // leaving the remarks starts the amendment
            QTest::keyClick(editor->wwDBCombobox1, Qt::Key_Down); // the next item: FMP
            EXPECT_EQ(dialogs.pendingCount(), 0);
        }
        // No drops the whole amendment, the remark with it; Yes leaves it to be saved.
        if (c.answer == MsgResult::No) {
            // The whole amendment is dropped, and the list shows the category kept.
            EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
            EXPECT_EQ(editor->wwDBCombobox1->currentData().toString(), QStringLiteral("FSP"));
            EXPECT_EQ(remarks->text(), QStringLiteral("Cumulative Hours Record"));
        } else {
            ScriptedDialogs dialogs;
            dialogs
                .expectMessage(QStringLiteral("Are you sure you want to save these changes?"), MsgResult::Yes)
                .expectMessage(QStringLiteral("Cumulative Hours record details amended."));
            flights.post();
        }
        EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT CAT FROM LOGBOOK1 WHERE REGIST IS NULL"))
                      .toString(),
                  c.stored);
    }
}

TEST_F(FlightEditorTest, AZeroDurationShowsItsDigitsInEitherDurationForm)
{
    // Durations that were never written read as zero, as those the editor stored.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, CAT, DP1, DDUR) VALUES "
                                               "('1990-12-31', 'FSP', 600, 600)"));
    // NP1 becomes zero in every row, while DP2 is left empty.
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK1 SET NP1 = 0"));
    openEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto& flights = *editor->nxTable1;
    struct Case
    {
        bool hhmm;
        int page;
        const char* field; // NP1 holds 0, DP2 nothing
        bool editing;
        const char* shown;
    };
    // Empty and zero both show "0.0" in decimal hours or "0:00" in minutes, on either page,
    // browsing or editing.
    const Case cases[] = {
        {false, 0, "NP1", false, "0.0"}, {false, 0, "DP2", false, "0.0"}, {false, 0, "DP2", true, "0.0"},
        {false, 2, "DP2", false, "0.0"}, {false, 2, "DP2", true, "0.0"},  {true, 0, "DP2", false, "0:00"},
        {true, 2, "DP2", false, "0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hhmm << " " << c.page << " " << c.field << " " << c.editing);
        TimeInHHMM = c.hhmm;
        editor->SetActivePage(c.page);
        if (c.page == 0) {
            ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));
        }
        if (c.editing) {
            // The remarks amended: the record is in edit, the zero not entered.
            auto* other = editor->findChild<QLineEdit*>(c.page == 2 ? QStringLiteral("RemarksCum")
                                                                    : QStringLiteral("DBEdit8"));
            other->setFocus();
            QTest::keyClicks(other, QStringLiteral("x"));
            QTest::keyClick(other, Qt::Key_Return);
            ASSERT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
        }
        // trimmed drops the padding the edits add.
        EXPECT_EQ(editor->durationEdit(QString::fromLatin1(c.field), c.page)->displayText().trimmed(),
                  QString::fromLatin1(c.shown));
        if (c.editing) {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
            flights.cancel();
        }
    }
    TimeInHHMM = true;
}

TEST_F(FlightEditorTest, PassingThroughUntouchedDurationsAmendsNothing)
{
    // One flight holds zeros and one holds no value at all in the capacity fields.
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK1 SET DP2 = 0, DP3 = 0 WHERE CAPT = 'JONES'"));
    for (const bool hoursMinutes : {true, false}) {
        SCOPED_TRACE(hoursMinutes ? "hours and minutes" : "decimal hours");
        openEditor();
        TimeInHHMM = hoursMinutes;
        // SetTimeFormat(0) is called after the global is set, so the edits take the format.
        editor->SetTimeFormat(0);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        auto& flights = *editor->nxTable1;
        ASSERT_TRUE(flights.locate({QStringLiteral("CAPT")}, {QStringLiteral("JONES")}));

        auto* remarks = editor->findChild<QLineEdit*>(QStringLiteral("DBEdit8"));
        ASSERT_NE(remarks, nullptr);
        remarks->setFocus();
        // Typing into the remarks starts an edit.
        QTest::keyClicks(remarks, QStringLiteral("X"));
        // The focus goes to the first capacity field and tabs thirty times on, passing through the
        // duration edits without typing.
        editor->durationEdit(nalvor::CapacityFields.first(), 0)->setFocus();
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes)
                .expectMessage(QStringLiteral("Flight details amended."));
            flights.post();
        }
        // No register row and no '*' in any remark.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK7")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE REMARKS LIKE '%*%'")), 0);
        editor.reset();
    }
}
