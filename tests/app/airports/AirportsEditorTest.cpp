// SPDX-License-Identifier: GPL-3.0-or-later
#include "airports/AirportsEditor.h"
#include "RunFixture.h"
#include "core/Clock.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/ReportStart.h"
#include "support/QtPrinters.h"

#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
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

// Each test starts from five airports in LOGBOOK8 and a main window whose print command records
// lines in printed instead of printing. Tests open the airports form themselves through openForm.
class AirportsEditorTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the user settings. The rows inserted next go into
        // the database the form reads when it opens.
        RunFixture::SetUp();
        InitUserSettings();
        // Two rows lack an IATA code: BIGGIN HILL has an empty one and E PERCENT has NULL, and
        // both drop out of the IATA order. E%GG puts a percent sign into a code for the print
        // range cases.
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK8 (NAME, ICAO, IATA, LAT, LONG) VALUES "
            "('HEATHROW', 'EGLL', 'LHR', 'N512814', 'W0002743'), ('BIGGIN HILL', 'EGKB', '', '', ''), "
            "('ATHENS', 'LGAV', 'ATH', '', ''), ('ZURICH', 'LSZH', 'ZRH', '', ''), "
            "('E PERCENT', 'E%GG', NULL, '', '')"));
        // The main window of a run that follows an orderly one, its print command recorded.
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(nalvor::today().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        nalvor::MainCommands commands = nalvor::MainCommands::standard();
        // Each print adds one line such as "riAirportCodes: EGKB EGLL": the report's constant
        // name, then the ICAO codes of the airports table at the moment of printing. The codes are
        // sorted, so the line does not depend on the table's order.
        commands.print = [this](TReportId reportId) {
            const QString id = QString::fromUtf16(nalvor::reports::reportIdInfo(reportId)->constant);
            QStringList codes = column(QStringLiteral("ICAO"));
            codes.sort();
            printed << id + QStringLiteral(": ") + codes.join(u' ');
        };
        // The window gets the commands above, so any print started from the airports form lands in
        // printed.
        window = std::make_unique<TFormMain>(commands);
        ConfirmSaved = true;
    }

    void TearDown() override
    {
        // The form goes first, while the window it was built with still exists.
        form.reset();
        window.reset();
        RunFixture::TearDown();
    }

    TFormAirports& openForm()
    {
        // Any earlier form is destroyed when the new one takes its place. Building the form is
        // what sets the global FormAirports, as the first test checks.
        form = std::make_unique<TFormAirports>(window.get());
        return *form;
    }

    // The form in front, as the pilot has it while working in it.
    void bringToFront()
    {
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
    }

    QStringList column(const QString& field)
    {
        QStringList values;
        // Reads through the global FormAirports, so it needs an open form. It gives one value per
        // record in the table's current order and filter, and an empty list when no record is
        // shown.
        Dataset& ds = *FormAirports->nxTable1;
        for (int r = 0; r < ds.recordCount(); ++r)
            values << ds.valueAt(r, ds.fieldIndex(field)).toString();
        return values;
    }

    void clickTitle(int column)
    {
        // Clicks 5 pixels inside the left edge of the column's title, halfway down, so the
        // header's own click handling decides the sort.
        QHeaderView* titles = form->wwDBGrid1->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
    }

    void click(const char* button)
    {
        // Finds the button by its object name; a name that no button has gives a null widget.
        QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Types text into a cell of the grid as the pilot does: the cell's editor opens, takes the keys,
    // and Return puts the text into the record.
    void typeInCell(int column, const QString& text)
    {
        QTableView* grid = form->wwDBGrid1;
        // The cell is on the grid's current row, so after an insert the text goes into the new
        // record.
        const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // The editor the grid opens takes the focus, which is how it is found here.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // An ASSERT inside this helper ends only the helper; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        // Selecting first makes the typed text replace whatever the cell held.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the grid takes the text from its editor once the key is handled
    }

    int stored(const QString& where = QStringLiteral("1"))
    {
        // Counts the stored rows, not the table's, so only what has been posted counts. The where
        // text is pasted into the SQL, and the default "1" counts every row.
        return FormDM->nxDatabase1.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK8 WHERE ") + where)
            .toInt();
    }

    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormAirports> form;
    QStringList printed;
};

TEST_F(AirportsEditorTest, OpensOnTheNameOrderWithItsCountAndCaption)
{
    openForm();
    EXPECT_EQ(FormAirports, form.get());
    EXPECT_EQ(form->windowTitle(), DataTitle + QStringLiteral(" Airport Records"));
    EXPECT_EQ(form->Label30->text(), QStringLiteral("5 Records"));
    QAbstractItemModel* grid = form->wwDBGrid1->model();
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Airport Name"), QStringLiteral("ICAO Code"),
                                   QStringLiteral("IATA Code"), QStringLiteral("Latitude"),
                                   QStringLiteral("Longitude")}));
    // The table opens in name order, so ATHENS comes first.
    EXPECT_EQ(column(QStringLiteral("NAME")).first(), QStringLiteral("ATHENS"));
    EXPECT_FALSE(form->MSave->isEnabled());
    // Destroying the form clears the global that pointed at it.
    form.reset();
    EXPECT_EQ(FormAirports, nullptr);
}

TEST_F(AirportsEditorTest, TitleClicksSortAndTheIataOrderListsOnlyAirportsWithACode)
{
    openForm();
    bringToFront();
    struct Case
    {
        int column;
        const char* field;
        const char* order;
    };
    // The clicks follow one another on the same form, so each case starts from the order the case
    // before it left.
    const Case cases[] = {
        {1, "ICAO", "E%GG EGKB EGLL LGAV LSZH"},
        {2, "IATA", "ATH LHR ZRH"},
        {3, "IATA", "ATH LHR ZRH"}, // the latitude has no order of its own
        {0, "NAME", "ATHENS BIGGIN HILL E PERCENT HEATHROW ZURICH"},
        {2, "IATA", "ATH LHR ZRH"},
        {0, "NAME", "ATHENS BIGGIN HILL E PERCENT HEATHROW ZURICH"}, // the airport without code is back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        clickTitle(c.column);
        EXPECT_EQ(column(QString::fromLatin1(c.field)).join(u' '), QString::fromLatin1(c.order));
        // The count label follows the records shown: 3 while the IATA order leaves out the two
        // airports without a code, and 5 otherwise.
        EXPECT_EQ(form->Label30->text(),
                  QStringLiteral("%1 Records").arg(column(QStringLiteral("ICAO")).size()));
    }
}

TEST_F(AirportsEditorTest, IncrementalSearchesFindAsThePilotTypes)
{
    openForm();
    bringToFront();
    // Lower-case keys appear in capitals. Each search field moves the table's current record to
    // the first airport its text matches.
    QTest::keyClicks(form->wwIncrementalSearch2, QStringLiteral("he"));
    EXPECT_EQ(form->wwIncrementalSearch2->text(), QStringLiteral("HE"));
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("ICAO")).toString(), QStringLiteral("EGLL"));
    QTest::keyClicks(form->wwIncrementalSearch3, QStringLiteral("ls"));
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("ZURICH"));
    QTest::keyClicks(form->wwIncrementalSearch1, QStringLiteral("at"));
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("ATHENS"));
    // The grid's highlighted row goes with the table's current record.
    EXPECT_EQ(form->wwDBGrid1->currentIndex().row(), form->nxTable1->currentRow());
}

TEST_F(AirportsEditorTest, PrintingSelectsTheAirportsWhoseIcaoCodeBeginsWithTheRange)
{
    openForm();
    struct Case
    {
        std::optional<QString> typed; // nothing: the pilot cancels the box
        const char* range;
        const char* airports;
    };
    const Case cases[] = {
        {QStringLiteral("eg"), "EG", "EGKB EGLL"},
        {std::nullopt, "EG", "EGKB EGLL"}, // a cancelled box prints the last range again
        {QString(), "", "E%GG EGKB EGLL LGAV LSZH"},
        {QStringLiteral("E%"), "E%", "E%GG"}, // typed characters match only themselves
        {QStringLiteral("E_"), "E_", ""},
        {QStringLiteral("'"), "'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        printed.clear();
        // Cleared before each print, so the check below shows that this print set it again.
        PrintDatePage = false;
        {
            // The scripted answers last only for the click, so each case answers its own box.
            ScriptedDialogs dialogs;
            // A nullopt answers the box by cancelling it. An empty string is a range with no
            // characters, which takes every airport.
            dialogs.expectInput(QStringLiteral("Please enter the 1st ICAO Code range characters:"), c.typed);
            click("pr");
        }
        EXPECT_EQ(form->IcaoRange, QString::fromLatin1(c.range));
        // With E_ and a lone quote nothing matches, and the print still runs with an empty list.
        EXPECT_EQ(printed, QStringList{QStringLiteral("riAirportCodes: ") + QString::fromLatin1(c.airports)});
        EXPECT_TRUE(PrintDatePage);
        EXPECT_FALSE(form->nxTable1->filtered()); // every airport shows again
        EXPECT_EQ(form->nxTable1->recordCount(), 5);
    }
}

TEST_F(AirportsEditorTest, ANewAirportTypedInLowerCaseIsStoredInUpperCase)
{
    openForm();
    bringToFront();
    click("NavInsert");
    // The insert button opens a new record in the table, and the form's mode, title, Save and
    // Cancel follow it.
    ASSERT_EQ(form->nxTable1->state(), Dataset::State::Insert);
    EXPECT_EQ(AirportRecordMode, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Airport Record"));
    EXPECT_TRUE(form->MSave->isEnabled());
    EXPECT_TRUE(form->MCancel->isEnabled());
    // Each cell is typed in lower case; the checks below find the record stored in capitals.
    typeInCell(0, QStringLiteral("gatwick"));
    typeInCell(1, QStringLiteral("egk1k")); // the digit does not fit the mask and is not taken
    typeInCell(3, QStringLiteral("n510853"));
    typeInCell(4, QStringLiteral("w0000650"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Airport added to database."));
        click("NavPost");
    }
    // "egk1k" ends as EGKK: e, g and k are taken in capitals, the 1 is refused, and the last k
    // completes the code. The name and coordinates are stored in capitals too.
    EXPECT_EQ(stored(QStringLiteral("NAME = 'GATWICK' AND ICAO = 'EGKK' AND LAT = 'N510853' AND LONG = "
                                    "'W0000650'")),
              1);
    // The mode returns to 0 once the record is posted, and DataChanged is left set.
    EXPECT_EQ(AirportRecordMode, 0);
    EXPECT_TRUE(DataChanged);
    EXPECT_EQ(form->Label30->text(), QStringLiteral("6 Records"));
    EXPECT_EQ(form->windowTitle(), AirportsCaption);
    // The grid stays on the new airport when it has the focus again (after the notice, say).
    form->wwDBGrid1->clearFocus();
    form->wwDBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("GATWICK"));
    EXPECT_EQ(form->wwDBGrid1->currentIndex().row(), form->nxTable1->currentRow());

    // An amendment through the grid: the record is posted when the pilot moves to another one.
    typeInCell(2, QStringLiteral("lgw"));
    // Typing into a stored record puts the form in mode 2, the amending mode.
    EXPECT_EQ(AirportRecordMode, 2);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Airport details amended."));
        // Moving up a row leaves the amended record, which posts it and shows the notice.
        QTest::keyClick(form->wwDBGrid1, Qt::Key_Up);
    }
    EXPECT_EQ(stored(QStringLiteral("ICAO = 'EGKK' AND IATA = 'LGW'")), 1);
}

TEST_F(AirportsEditorTest, ValidationRefusesTheRecordAndStoresNothing)
{
    openForm();
    bringToFront();
    click("NavInsert");
    {
        ScriptedDialogs dialogs;
        // Posting with nothing typed stops at the name, the first field checked.
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("Please enter the airport name."));
        click("NavPost");
    }
    typeInCell(0, QStringLiteral("gatwick"));
    {
        ScriptedDialogs dialogs;
        // The three errors come in this order: the ICAO code missing at the post, then "EGK"
        // refused in its cell as too short, then "N5108" refused for too few digits.
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("Please enter the airport's ICAO code."))
            .expectMessage(MsgKind::Error, QStringLiteral("Please enter the ICAO code as four letters."))
            .expectMessage(MsgKind::Error,
                           QStringLiteral("Please enter the latitude as N or S and six digits"));
        click("NavPost");
        typeInCell(1, QStringLiteral("EGK"));
        typeInCell(3, QStringLiteral("N5108"));
    }
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Insert); // the row stays to be put right
    // The refused code never reaches the record, so its ICAO field is still empty.
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("ICAO")).toString(), QString());
    EXPECT_EQ(stored(), 5);
    // Without a latitude a new airport posts: the latitude is asked for only in the PRO edition.
    typeInCell(1, QStringLiteral("EGKK"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Airport added to database."));
        click("NavPost");
    }
    EXPECT_EQ(stored(), 6);
}

TEST_F(AirportsEditorTest, ANewRowKeptWhenThePilotDeclinesToDeleteIt)
{
    openForm();
    bringToFront();
    click("NavInsert");
    typeInCell(0, QStringLiteral("gatwick"));
    {
        ScriptedDialogs dialogs;
        // Declining the delete keeps the new row in insert mode, with what was typed still in it.
        dialogs
            .expectMessage(MsgKind::Confirmation, QStringLiteral("Delete the current record?"), MsgResult::No)
            .expectMessage(MsgKind::Information, QStringLiteral("Delete Cancelled."));
        click("NavCancel");
    }
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Insert);
    EXPECT_EQ(AirportRecordMode, 1);
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("GATWICK"));
    typeInCell(1, QStringLiteral("egkk")); // still open for editing
    {
        ScriptedDialogs dialogs;
        // The second time the deletion is accepted and the row is dropped unsaved.
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("New record deleted."));
        click("NavCancel");
    }
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Browse);
    EXPECT_EQ(AirportRecordMode, 0);
    EXPECT_EQ(stored(), 5);
}

TEST_F(AirportsEditorTest, TheMainWindowsSharedActionsWorkOnTheAirports)
{
    openForm();
    bringToFront();
    // The main window's actions act on the airports form because it is the active window.
    window->DataSetLast1->trigger();
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("ZURICH"));
    form->findChild<QAction*>(QStringLiteral("MFirst"))->trigger();
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("ATHENS"));
    form->findChild<QAction*>(QStringLiteral("MAdd"))->trigger();
    ASSERT_EQ(form->nxTable1->state(), Dataset::State::Insert);
    typeInCell(0, QStringLiteral("gatwick"));
    typeInCell(1, QStringLiteral("egkk"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Airport added to database."));
        form->MSave->trigger();
    }
    EXPECT_EQ(stored(QStringLiteral("ICAO = 'EGKK'")), 1);

    // Editing the stored record and then cancelling through the main window puts the stored name
    // back.
    typeInCell(0, QStringLiteral("london gatwick"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
        window->DataSetCancel1->trigger();
    }
    EXPECT_EQ(stored(QStringLiteral("NAME = 'GATWICK'")), 1);
    {
        ScriptedDialogs dialogs;
        // The first delete, from the form's own menu, is declined; the second, from the main
        // window, is accepted.
        dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::No)
            .expectMessage(QStringLiteral("Delete Cancelled."))
            .expectMessage(QStringLiteral("Delete the current record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Record deleted."));
        form->findChild<QAction*>(QStringLiteral("MDelete"))->trigger();
        // Between the two deletes, the declined one has removed nothing.
        EXPECT_EQ(stored(), 6);
        window->DataSetDelete1->trigger();
    }
    EXPECT_EQ(stored(), 5);
    EXPECT_EQ(form->Label30->text(), QStringLiteral("5 Records"));
}

TEST_F(AirportsEditorTest, TheMainWindowOpensTheEditorModally)
{
    ScriptedDialogs dialogs;
    // The scripted callback runs while the form is shown modally, with its table already open on
    // the five airports.
    dialogs.expectForm(QStringLiteral("FormAirports"), [](QDialog& shown) {
        auto& airports = static_cast<TFormAirports&>(shown);
        EXPECT_EQ(FormAirports, &airports);
        EXPECT_EQ(airports.nxTable1->recordCount(), 5);
    });
    QTest::mouseClick(window->ButtonAP, Qt::LeftButton);
    EXPECT_EQ(FormAirports, nullptr); // freed when it closes
}

} // namespace
