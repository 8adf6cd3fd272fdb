// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "Formats.h"
#include "TableFiles.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "db/Table.h"
#include "forms/DatePickers.h"
#include "forms/EditControls.h"
#include "forms/SaveQuestions.h"
#include "forms/WindowPlacement.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;
using nalvor::ui::SilentAbort;

namespace {

// A data folder as installed, opened by the data module of a run.
class SharedRoutinesTest : public nalvor::test::RunFixture
{
protected:
    // The date is bound as a parameter, so a null QVariant or an empty QString can be stored to
    // make an undated flight.
    void addFlight(const QVariant& date)
    {
        FormDM->nxDatabase1.execute(
            QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST) VALUES (:d, 'G-ABCD')"),
            {{QStringLiteral("d"), date}});
    }
    void addSession(const QVariant& date)
    {
        // Same as addFlight, but for a simulator session in LOGBOOK4, which the first-date test
        // mixes with flights.
        FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK4 (DATE, TYPE) VALUES (:d, 'FNPT')"),
                                    {{QStringLiteral("d"), date}});
    }
};

} // namespace

TEST_F(SharedRoutinesTest, InitUserSettingsLoadsThePilotAndTheDurationFormOnce)
{
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK SET PNAME = 'J. BLOGGS'"));
    // IniFile->fileName is later expected to be exactly this upper-case path, so the settings file
    // is found whatever the case of its name.
    QFile ini(
        folder.file(QStringLiteral("NALVOR.INI"))); // written on another system: the name's case differs
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A capitalised section name and CRLF line ends still give MINS=1, which turns on
    // hours-and-minutes display.
    ini.write("[Settings]\r\nMINS=1\r\n");
    ini.close();

    // The returned name comes from PNAME in LOGBOOK and is also built into both titles.
    EXPECT_EQ(InitUserSettings(), QStringLiteral("J. BLOGGS"));
    EXPECT_TRUE(TimeInHHMM);
    EXPECT_EQ(IniFile->fileName(), folder.file(QStringLiteral("NALVOR.INI")));
    EXPECT_EQ(DataTitle, QStringLiteral("Nalvor Data for J. BLOGGS:"));
    EXPECT_EQ(ReportTitle, QStringLiteral("Nalvor Report for J. BLOGGS:"));

    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK SET PNAME = 'SOMEONE ELSE'"));
    EXPECT_EQ(InitUserSettings(), QStringLiteral("J. BLOGGS")); // read once per run
}

TEST_F(SharedRoutinesTest, AnEmptyPilotNameGivesBareTitles)
{
    // With no stored name, the titles keep their "for :" ending with nothing in between, and
    // TimeInHHMM stays off because no MINS entry is present.
    EXPECT_EQ(InitUserSettings(), QString());
    EXPECT_EQ(DataTitle, QStringLiteral("Nalvor Data for :"));
    EXPECT_EQ(ReportTitle, QStringLiteral("Nalvor Report for :"));
    EXPECT_FALSE(TimeInHHMM);
}

TEST_F(SharedRoutinesTest, HandEditedSettingsReadBackWithDefaultsForWhatIsUnreadable)
{
    InitUserSettings();
    nalvor::Settings settings = UserSettings();
    // Written through the Settings setters, so the file holds the program's own format, which the
    // asserts below rely on before the text is altered.
    settings.setMins(true);
    settings.setDays(30);
    settings.setFirstDate(QDate(1995, 4, 1));
    settings.setFrLeftMarginCm(1.5);
    settings.setExpiryWarnings(false);
    // The settings object is deleted and nulled so that the later InitUserSettings opens the file
    // again and reads the hand-edited text.
    delete IniFile;
    IniFile = nullptr;

    // The pilot edits the file by hand: other case, blanks, a bad number, an old-style date.
    QFile file(folder.file(QStringLiteral("Nalvor.Ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Keys are written in lower case and dates in ISO form; the replacements below only work if
    // these exact texts exist.
    ASSERT_TRUE(text.contains("days=30"));
    ASSERT_TRUE(text.contains("firstdate=1995-04-01")); // dates are written ISO
    // Upper-case key, blanks around the equals sign and a value that is not a number: the case
    // table expects days to come back as 0.
    text.replace("days=30", "DAYS = thirty");
    // A day/month/year date: 01/04/1995 must read back as 1 April 1995, not 4 January.
    text.replace("firstdate=1995-04-01", "FirstDate=01/04/1995");
    // An empty PrintRecsNo counts as unreadable and falls back to 20; ColorBanding=0 reads as
    // false.
    text.append("Country=49\nPrintRecsNo=\nColorBanding=0\nEditColor=12345\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    // Clearing the name together with the deleted IniFile lets InitUserSettings run its one-time
    // load again.
    PilotName.clear();
    InitUserSettings();
    const nalvor::Settings reread = UserSettings();
    struct Case
    {
        const char* what;
        QVariant actual;
        QVariant expected;
    };
    // Keys never written here (confirmsaved, NoEditColor, regn, caps, lookupdate) come back as the
    // defaults listed, and lookupdate comes back as a null date.
    const Case cases[] = {
        {"mins", reread.mins(), true},
        {"days unreadable", reread.days(), 0},
        {"firstdate in the short date format", reread.firstDate(), QDate(1995, 4, 1)},
        {"margin", reread.frLeftMarginCm(), 1.5},
        {"exp", reread.expiryWarnings(), false},
        {"Country", reread.country(), 49},
        {"PrintRecsNo empty", reread.printRecsNo(), 20},
        {"colorbanding", reread.colorBanding(), false},
        {"confirmsaved missing", reread.confirmSaved(), true},
        {"EditColor", reread.editColor(), 12345},
        {"NoEditColor missing", reread.noEditColor(), 0xF3D9D9},
        {"regn missing", reread.regn(), QStringLiteral("G-")},
        {"caps missing", reread.caps(), QStringLiteral("?")},
        {"lookupdate missing", reread.lookupDate(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST_F(SharedRoutinesTest, ReadFloatSettingTakesEitherSeparator)
{
    InitUserSettings();
    struct Case
    {
        const char* stored;
        double expected;
    };
    // A comma or a point both serve as the decimal separator. An empty value, two separators or
    // plain text all give 0.0.
    const Case cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"2", 2.0}, {"", 0.0}, {"1.2.3", 0.0}, {"margin", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written under a lower-case section with a mixed-case key and read with an all-lower key,
        // so case matters in neither.
        IniFile->writeString(QStringLiteral("settings"), QStringLiteral("FRLeftMarginCm"),
                             QString::fromLatin1(c.stored));
        EXPECT_EQ(ReadFloatSetting(QStringLiteral("frleftmargincm")), c.expected);
    }
    // A key that was never written also reads as 0.0.
    EXPECT_EQ(ReadFloatSetting(QStringLiteral("SimLeftMarginCm")), 0.0);
}

TEST(WindowPosition, TextFormsReadAndWrite)
{
    struct Case
    {
        const char* text;
        bool readable;
        int state, top, left;
    };
    // The text is "state top left", with single spaces. "2" alone is maximized and carries no
    // coordinates. A saved state 1 (minimized) reads as 0, negative coordinates are accepted, and
    // a double space or a missing number makes the text unreadable.
    const Case cases[] = {
        {"0 120 45", true, 0, 120, 45}, {"2", true, 2, 0, 0},
        {"1 10 20", true, 0, 10, 20}, // minimized: normal
        {"0 -5 7", true, 0, -5, 7},     {"Default", false, 0, 0, 0},
        {"0 120", false, 0, 0, 0},      {"0  120 45", false, 0, 0, 0},
        {"x y z", false, 0, 0, 0},      {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TWindowPos pos;
        ASSERT_EQ(ParsePosition(QString::fromLatin1(c.text), pos), c.readable);
        if (!c.readable)
            continue;
        EXPECT_EQ(pos.State, c.state);
        // A maximized position carries no coordinates, so Top and Left are not checked for it.
        if (c.state != 2) {
            EXPECT_EQ(pos.Top, c.top);
            EXPECT_EQ(pos.Left, c.left);
        }
    }
    // The braces give Top, Left, State in that order, while the text puts the state first; a state
    // of 2 drops the coordinates.
    EXPECT_EQ(FormatPosition({120, 45, 0}), QStringLiteral("0 120 45"));
    EXPECT_EQ(FormatPosition({120, 45, 2}), QStringLiteral("2"));
}

TEST_F(SharedRoutinesTest, PositionsAreSavedAndRestoredOnTheScreen)
{
    InitUserSettings();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget form;
    form.resize(300, 200);
    form.move(120, 45);
    // The form at x 120, y 45 is written top first, so the text is "0 45 120"; it is read back
    // with a lower-case key.
    SaveFormPosition(&form, QStringLiteral("FormTot"));
    EXPECT_EQ(IniFile->readString(QStringLiteral("Positions"), QStringLiteral("formtot")),
              QStringLiteral("0 45 120"));

    QWidget restored;
    restored.resize(300, 200);
    RestoreFormPosition(&restored, QStringLiteral("FormTot"));
    EXPECT_EQ(restored.pos(), QPoint(120, 45));

    // Saved on a wider screen: the right edge comes back 10 pixels inside this one.
    IniFile->writeString(QStringLiteral("Positions"), QStringLiteral("FormTot"),
                         QStringLiteral("0 45 %1").arg(screen.right() + 500));
    RestoreFormPosition(&restored, QStringLiteral("FormTot"));
    // Example: if the available area's right() is 1919, the form of width 300 lands at x
    // 1919+1-310 = 1610, so its right edge is at 1910, ten pixels in.
    EXPECT_EQ(restored.x(), screen.right() + 1 - (300 + 10));
    EXPECT_EQ(restored.y(), 45);

    // Unreadable or default positions leave the form where it is.
    for (const char* text : {"Default", "0 45", "bad"}) {
        SCOPED_TRACE(text);
        IniFile->writeString(QStringLiteral("Positions"), QStringLiteral("FormTot"),
                             QString::fromLatin1(text));
        // Moving the form first makes an unchanged position proof that nothing was restored.
        restored.move(10, 20);
        RestoreFormPosition(&restored, QStringLiteral("FormTot"));
        EXPECT_EQ(restored.pos(), QPoint(10, 20));
    }

    QWidget maximized;
    // A maximized form is saved as just "2" and restores maximized, with no coordinates needed.
    maximized.setWindowState(Qt::WindowMaximized);
    SaveFormPosition(&maximized, QStringLiteral("FormMain"));
    EXPECT_EQ(IniFile->readString(QStringLiteral("Positions"), QStringLiteral("FormMain")),
              QStringLiteral("2"));
    QWidget again;
    RestoreFormPosition(&again, QStringLiteral("FormMain"));
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);

    QWidget minimized;
    minimized.move(30, 40);
    // A minimized form is saved with state 0, so the window will not come back minimized.
    minimized.setWindowState(Qt::WindowMinimized);
    SaveFormPosition(&minimized, QStringLiteral("FormSim"));
    TWindowPos saved;
    ASSERT_TRUE(
        ParsePosition(IniFile->readString(QStringLiteral("Positions"), QStringLiteral("FormSim")), saved));
    EXPECT_EQ(saved.State, 0); // comes back as a normal window, at its last place
}

TEST_F(SharedRoutinesTest, APositionOffTheScreenBringsTheWholeFormBack)
{
    InitUserSettings();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize small(300, 200);
    const QSize large = area.size() + QSize(200, 100);
    struct Case
    {
        const char* name;
        QSize size;
        int savedTop, savedLeft;
        QRect expected;
    };
    // Left and top are clamped to the area's edges. The right side keeps a 10-pixel margin (310 =
    // width 300 + 10), while the bottom is clamped flush: with bottom() 1079 and height 200, top
    // becomes 880. A form larger than the area is fitted to the whole area.
    const Case cases[] = {
        {"off left", small, 45, area.left() - 1000, QRect(QPoint(area.left(), 45), small)},
        {"off right", small, 45, area.right() + 500, QRect(QPoint(area.right() + 1 - 310, 45), small)},
        {"off top", small, area.top() - 1000, 120, QRect(QPoint(120, area.top()), small)},
        {"off bottom", small, area.bottom() + 500, 120, QRect(QPoint(120, area.bottom() + 1 - 200), small)},
        {"half below", small, area.bottom() - 50, 120, QRect(QPoint(120, area.bottom() + 1 - 200), small)},
        {"larger than the screen", large, 50, 60, area},
        {"on the screen", small, 45, 120, QRect(QPoint(120, 45), small)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile->writeString(QStringLiteral("Positions"), QStringLiteral("FormTot"),
                             QStringLiteral("0 %1 %2").arg(c.savedTop).arg(c.savedLeft));
        QWidget form;
        form.resize(c.size);
        RestoreFormPosition(&form, QStringLiteral("FormTot"));
        EXPECT_EQ(form.frameGeometry(), c.expected);
    }
}

TEST_F(SharedRoutinesTest, SaveQuestionPostsOrCancelsAndAlwaysClearsInConfirm)
{
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.open();
    struct Case
    {
        quint8 mode;
        MsgResult answer;
        const char* question;
        int flightsAfter;
    };
    // The cases run in order on one table: the declined insert leaves 0 rows, the accepted one
    // makes 1, and the third case edits that same row, so the count stays 1.
    const Case cases[] = {
        {1, MsgResult::No, "Save this new Record?", 0},
        {1, MsgResult::Yes, "Save this new Record?", 1},
        {2, MsgResult::Yes, "Record amended. Do you want to save the changes?", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        if (c.mode == 1)
            flights.insert();
        else
            flights.edit();
        flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-ABCD"));
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation, QString::fromLatin1(c.question), c.answer);
        // Mode 1 asks the new-record question and mode 2 asks the amendment question. No cancels,
        // Yes posts, and either way the table ends in Browse with InConfirm cleared.
        ConfirmSaveRecord(c.mode, flights);
        EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
        EXPECT_EQ(flights.recordCount(), c.flightsAfter);
        EXPECT_FALSE(InConfirm);
    }

    // A post that the editor's validation refuses passes its error on, with InConfirm cleared, and
    // the amendment question is not asked a second time while the save question is open.
    int amendmentQuestions = 0;
    // This stands in for the editor's validation: it asks the amendment question, then refuses the
    // post.
    flights.events.beforePost = [&](nalvor::db::Dataset& ds) {
        ConfirmAmendment(ds);
        ++amendmentQuestions;
        throw std::runtime_error("refused");
    };
    flights.edit();
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-WXYZ"));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Record amended. Do you want to save the changes?"), MsgResult::Yes);
    // Only one dialog is scripted, and amendmentQuestions reaching 1 shows the hook ran while
    // ConfirmAmendment asked nothing, because InConfirm was set by the open save question. The
    // refusal's exception comes out of ConfirmSaveRecord with the table still in Edit; the cancel
    // below ends the edit.
    EXPECT_THROW(ConfirmSaveRecord(2, flights), std::runtime_error);
    EXPECT_FALSE(InConfirm);
    EXPECT_EQ(amendmentQuestions, 1);
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Edit);
    flights.cancel();
}

TEST_F(SharedRoutinesTest, DeclinedAmendmentCancelsTheEditSilently)
{
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (REGIST) VALUES ('G-ABCD')"));
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.events.beforePost = [](nalvor::db::Dataset& ds) { ConfirmAmendment(ds); };
    flights.open();

    flights.edit();
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-WXYZ"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation,
                              QStringLiteral("Record amended. Are you sure you want to save these changes?"),
                              MsgResult::No);
        // Answering No cancels the edit, restoring G-ABCD, and throws SilentAbort instead of
        // posting, so the caller shows no error.
        EXPECT_THROW(flights.post(), SilentAbort);
    }
    EXPECT_EQ(flights.state(), nalvor::db::Dataset::State::Browse);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-ABCD"));

    flights.edit();
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-WXYZ"));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Are you sure"), MsgResult::Yes);
    // With Yes the same hook lets the post through, and the database holds the new registration.
    flights.post();
    EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT REGIST FROM LOGBOOK1")).toString(),
              QStringLiteral("G-WXYZ"));
}

TEST(EditColors, WindowsColourNumbersBecomeColours)
{
    // The number's lowest byte gives red, the next gives green and the third gives blue: 0xAEEAEA
    // becomes red EA, green EA, blue AE.
    EXPECT_EQ(windowsColor(0xAEEAEA), QColor(0xEA, 0xEA, 0xAE));
    EXPECT_EQ(windowsColor(0xF3D9D9), QColor(0xD9, 0xD9, 0xF3));
    EXPECT_EQ(windowsColor(0xFFFF00), QColor(0x00, 0xFF, 0xFF)); // aqua
    // A value with the top bit set gives a colour from the application palette rather than from
    // its bytes; this one gives ToolTipBase.
    EXPECT_EQ(windowsColor(qint32(0x80000018)), QApplication::palette().color(QPalette::ToolTipBase));

    QWidget form;
    auto* editable = new QLineEdit(&form);
    auto* readOnly = new QLineEdit(&form);
    // Controls with a "tag" property of 1 get NoEditColor. Others, date pickers included, get
    // EditColor.
    readOnly->setProperty("tag", 1);
    auto* picker = new nalvor::ui::DateEdit(&form);
    EditColor = 0xAEEAEA;
    NoEditColor = 0xFFFF00;
    SetEditColors(&form);
    EXPECT_EQ(editable->palette().color(QPalette::Base), QColor(0xEA, 0xEA, 0xAE));
    EXPECT_EQ(readOnly->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(picker->palette().color(QPalette::Base), QColor(0xEA, 0xEA, 0xAE));
}

TEST(DatePickers, YearListStartsAtTheFirstRecord)
{
    struct Case
    {
        QDate first;
        QDate today;
        bool pilotForm;
        int firstYear, columns;
    };
    // The first year is the first record's year. The columns are the span in decades, rounded with
    // halves going to the even number, plus one. Example: 1995 to 2012 is 17 years, or 1.7
    // decades; that rounds to 2, plus 1 gives 3 columns. For the pilot form, or when there is no
    // first date, the list starts at today's year with one column.
    const Case cases[] = {
        {QDate(1995, 6, 1), QDate(2012, 1, 1), false, 1995, 3}, // 1.7 decades: 2, plus 1
        {QDate(1987, 6, 1), QDate(2012, 1, 1), false, 1987, 3}, // 2.5: a half to the even 2
        {QDate(1977, 6, 1), QDate(2012, 1, 1), false, 1977, 5}, // 3.5: to the even 4
        {QDate(2012, 1, 1), QDate(2012, 5, 1), false, 2012, 1},
        {QDate(1995, 6, 1), QDate(2012, 1, 1), true, 2012, 1}, // expiry dates lie ahead
        {QDate(), QDate(2012, 1, 1), false, 2012, 1},          // no records yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        const YearPopup popup = yearPopupFor(c.first, c.today, c.pilotForm);
        EXPECT_EQ(popup.firstYear, c.firstYear);
        EXPECT_EQ(popup.columns, c.columns);
    }
}

TEST_F(SharedRoutinesTest, DatePickersOfferTheYearsFromTheFirstRecordOrAheadOnThePilotForm)
{
    InitUserSettings();
    // FromFirstDate pickers take their first year from this global; PilotExpiries pickers take
    // today's year, since expiry dates lie ahead.
    FirstDate = QDate(1995, 6, 1);
    struct Case
    {
        const char* what;
        DatePickerYears years;
        int firstYear;
    };
    const Case cases[] = {
        {"any form", DatePickerYears::FromFirstDate, 1995},
        {"the pilot form", DatePickerYears::PilotExpiries, nalvor::today().year()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget form;
        auto* picker = new nalvor::ui::DateEdit(&form);
        SetupDatePickers(&form, c.years);
        // SetupDatePickers writes the first year into the picker's yearPopupFirstYear property.
        EXPECT_EQ(picker->property("yearPopupFirstYear").toInt(), c.firstYear);
    }
}

// Left for its first use (as the program's start creates it), the flight editor reads no flight
// until something needs its table: the close and reopen around a backup leaves it unread, a report
// printed from it or the editor's first show reads it.
TEST_F(SharedRoutinesTest, AFlightEditorLeftForItsFirstUseReadsItsTableWhenNeeded)
{
    InitUserSettings();
    addFlight(QDate(2001, 5, 1));
    addFlight(QDate(2002, 5, 1));
    struct Case
    {
        const char* use;
        std::function<void(TFormFlRec&)> run;
    };
    const Case cases[] = {
        {"report",
         [](TFormFlRec&) {
             EXPECT_EQ(nalvor::reports::requestFromSelection(riFlightRecordsIntl).records->recordCount(), 2);
         }},
        {"show", [](TFormFlRec& editor) { editor.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        TFormFlRec editor(nullptr, TFormFlRec::TableOpening::OnFirstUse);
        // The global must point at this editor so that OpenFlightTables and the report find it. It
        // is set back to nullptr at the end, because the editor is destroyed at the end of each
        // pass.
        FormFlRec = &editor;
        EXPECT_FALSE(editor.nxTable1->isOpen());
        // A close followed by a reopen, as around a backup; both calls are expected to succeed and
        // still leave the unused table unread.
        EXPECT_TRUE(OpenFlightTables(false));
        EXPECT_TRUE(OpenFlightTables(true));
        EXPECT_FALSE(editor.nxTable1->isOpen()) << "a backup does not read it";
        c.run(editor);
        EXPECT_TRUE(editor.nxTable1->isOpen());
        EXPECT_EQ(editor.nxTable1->recordCount(), 2);
        // Once the table has been read, the same close and reopen brings it back open.
        EXPECT_TRUE(OpenFlightTables(false));
        EXPECT_TRUE(OpenFlightTables(true));
        EXPECT_TRUE(editor.nxTable1->isOpen()) << "once in use, it reopens after a backup";
        editor.hide();
        FormFlRec = nullptr;
    }
}

// Left for their first use (as the program's start creates them), the flight editor and the selection
// build their controls only when something needs them: the editor when it shows or its tables are
// read (its handlers and lookup lists work on its controls), the selection when it shows or an
// opener sets it up. A backup or a new first date builds neither; the date reaches the pickers
// when they are built.
TEST_F(SharedRoutinesTest, FormsLeftForTheirFirstUseBuildTheirControlsWhenNeeded)
{
    InitUserSettings();
    addFlight(QDate(2001, 5, 1));
    struct Case
    {
        const char* use;
        std::function<void(TFormFlRec&, TFormSel&)> run;
        bool editorBuilt, selectionBuilt;
    };
    const Case cases[] = {
        {"backup and new first date",
         [](TFormFlRec&, TFormSel&) {
             EXPECT_TRUE(OpenFlightTables(false));
             EXPECT_TRUE(OpenFlightTables(true));
             UpdateFirstDate();
         },
         false, false},
        {"report from the editor's table",
         [](TFormFlRec&, TFormSel&) { nalvor::reports::requestFromSelection(riFlightRecordsIntl); }, true,
         false},
        {"editor shown", [](TFormFlRec& editor, TFormSel&) { editor.show(); }, true, false},
        {"selection shown", [](TFormFlRec&, TFormSel& selection) { selection.show(); }, false, true},
        {"selection opened",
         [](TFormFlRec&, TFormSel& selection) {
             ScriptedDialogs dialogs;
             dialogs.expectForm(QStringLiteral("FormSel"), [&selection](QDialog&) {
                 // Runs while the selection is shown modally: the OK button must exist and the
                 // title must already be the one Caller set for scTotalHours.
                 ASSERT_NE(selection.OKBtn, nullptr);
                 EXPECT_EQ(selection.windowTitle(), QStringLiteral("Total Hours Selection"));
             });
             TFormSel::Caller(scTotalHours);
             selection.ShowModal();
         },
         false, true},
    };
    // Sets FirstDate from the single flight before the forms exist, so the selection's pickers
    // must pick it up when they are built later.
    UpdateFirstDate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        TFormFlRec editor(nullptr, TFormFlRec::TableOpening::OnFirstUse);
        FormFlRec = &editor;
        TFormSel selection(nullptr, TFormSel::Building::OnFirstUse);
        FormSel = &selection;
        c.run(editor, selection);
        // A form counts as built once it has any child widget.
        EXPECT_EQ(editor.findChild<QWidget*>() != nullptr, c.editorBuilt);
        EXPECT_EQ(selection.findChild<QWidget*>() != nullptr, c.selectionBuilt);
        if (c.editorBuilt) {
            // The editor's count label shows the one flight, with no singular form.
            EXPECT_EQ(editor.Label30->text(), QStringLiteral("1 Records"));
        }
        // Building the selection after the date was set still gives its From picker the first
        // flight's date.
        selection.ensureBuilt();
        EXPECT_EQ(selection.FDate->date(), QDate(2001, 5, 1));
        editor.hide();
        selection.hide();
        FormSel = nullptr;
        FormFlRec = nullptr;
    }
}

// The flight editor's and the selection's tables close for a backup or a rebuild and open again
// after it; the first date reaches the selection's From pickers.
TEST_F(SharedRoutinesTest, FlightTablesOpenAndCloseOnTheEditorAndTheSelection)
{
    InitUserSettings();
    addFlight(QDate(2001, 5, 1));
    // Built normally rather than left for first use, so all five tables follow every
    // OpenFlightTables call. The sequence ends with them closed.
    TFormFlRec editor;
    FormFlRec = &editor;
    TFormSel selection;
    FormSel = &selection;
    const nalvor::db::Table* tables[] = {editor.nxTable1, editor.nxTable2, editor.nxTable4, editor.nxTable5,
                                         selection.nxTable1};
    for (const bool open : {false, true, false}) {
        SCOPED_TRACE(open);
        EXPECT_TRUE(OpenFlightTables(open));
        for (const nalvor::db::Table* table : tables)
            EXPECT_EQ(table->isOpen(), open) << table->objectName().toStdString();
    }
    UpdateFirstDate();
    // UpdateFirstDate reaches both From pickers on the selection.
    EXPECT_EQ(selection.FDate->date(), QDate(2001, 5, 1));
    EXPECT_EQ(selection.FPDate->date(), QDate(2001, 5, 1));
    FormSel = nullptr;
    FormFlRec = nullptr;
}

TEST_F(SharedRoutinesTest, TypedDatesAreReadLenientlyOrRefusedWithAMessage)
{
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.open();
    flights.insert();
    // Slash, dash and point separators are all read as day/month/year, so each text gives 5 March
    // 2009.
    for (const char* text : {"5/3/2009", "5-3-2009", "5.3.2009"}) {
        SCOPED_TRACE(text);
        SetDateText(flights.fieldByName(QStringLiteral("DATE")), QString::fromLatin1(text));
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2009, 3, 5));
    }
    ScriptedDialogs dialogs;
    // The message shows the typed text with its separators turned into slashes: "31-02-2009" is
    // reported as "31/02/2009".
    dialogs.expectMessage(MsgKind::Error, QStringLiteral("31/02/2009 is an invalid date."));
    dialogs.expectMessage(MsgKind::Error, QStringLiteral("1/1/x is an invalid date."));
    // An impossible date raises SilentAbort after its message, and the field keeps the previous
    // date.
    EXPECT_THROW(SetDateText(flights.fieldByName(QStringLiteral("DATE")), QStringLiteral("31-02-2009")),
                 SilentAbort);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2009, 3, 5));

    nalvor::ui::DateEdit picker;
    picker.setDate(QDate(2020, 1, 1));
    // A picker handles bad text the same way, keeping its date. The second scripted message is the
    // one shown here.
    EXPECT_THROW(SetDateText(&picker, QStringLiteral("1.1.x")), SilentAbort);
    EXPECT_EQ(picker.date(), QDate(2020, 1, 1));
    SetDateText(&picker, QStringLiteral("7/8/2021"));
    EXPECT_EQ(picker.date(), QDate(2021, 8, 7));
    flights.cancel();
}

TEST_F(SharedRoutinesTest, TwoDigitYearsFollowTheClock)
{
    // Two digits name the year from 50 years before today's year to 49 after it.
    struct Case
    {
        QDate today;
        const char* text;
        QDate expected;
    };
    // Today's year sets the window. Example: in 2026, "76" is 1976 (2026−50) and "75" is 2075
    // (2026+49); in 2040, "90" is 1990 and "89" is 2089.
    const Case cases[] = {
        {QDate(2026, 3, 1), "1/1/76", QDate(1976, 1, 1)}, {QDate(2026, 3, 1), "1/1/75", QDate(2075, 1, 1)},
        {QDate(2040, 1, 1), "1/1/76", QDate(2076, 1, 1)}, {QDate(2040, 1, 1), "1/1/89", QDate(2089, 1, 1)},
        {QDate(2040, 1, 1), "1/1/90", QDate(1990, 1, 1)},
    };
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.open();
    flights.insert();
    nalvor::ui::DateEdit picker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " <- " + c.text);
        // Fixes the clock's today for this pass only, so the window follows the case's date.
        const nalvor::ScopedClock fixed(c.today);
        SetDateText(flights.fieldByName(QStringLiteral("DATE")), QString::fromLatin1(c.text));
        EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), c.expected);
        SetDateText(&picker, QString::fromLatin1(c.text));
        EXPECT_EQ(picker.date(), c.expected);
    }
    flights.cancel();
}

TEST_F(SharedRoutinesTest, FirstDateComesFromTheEarliestDatedRecord)
{
    InitUserSettings();
    struct Case
    {
        const char* what;
        QVariantList flights;
        QVariantList sessions;
        QDate before;
        QDate expected;
    };
    // Only LOGBOOK1 flights set the first date, and null or empty dates are skipped. A session
    // moves it earlier only when there are flights; with no flights it stays whatever it was
    // before, null or 1990.
    const Case cases[] = {
        {"undated flights are passed over",
         {QVariant(), QString(), QDate(2001, 5, 1), QDate(2003, 1, 1)},
         {},
         QDate(),
         QDate(2001, 5, 1)},
        {"an earlier session moves it back",
         {QDate(2001, 5, 1)},
         {QVariant(), QDate(1999, 2, 3)},
         QDate(),
         QDate(1999, 2, 3)},
        {"a later session does not", {QDate(2001, 5, 1)}, {QDate(2002, 2, 3)}, QDate(), QDate(2001, 5, 1)},
        {"no flights: a session sets nothing", {}, {QDate(1999, 2, 3)}, QDate(), QDate()},
        {"no flights: an earlier first date stays", {}, {}, QDate(1990, 1, 1), QDate(1990, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK1"));
        FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK4"));
        for (const QVariant& d : c.flights)
            addFlight(d);
        for (const QVariant& d : c.sessions)
            addSession(d);
        // Set before each case so that the last case can show an existing first date surviving
        // when no flight is found.
        FirstDate = c.before;
        UpdateFirstDate();
        EXPECT_EQ(FirstDate, c.expected);
        // The result is also stored in the settings.
        EXPECT_EQ(UserSettings().firstDate(), c.expected);
    }
}

TEST_F(SharedRoutinesTest, FormatMinutesFollowsTheChosenForm)
{
    TimeInHHMM = true;
    // In hours-and-minutes form, 65 minutes is 1:05. In decimal form it is 65/60 ≈ 1.08, shown to
    // one place as 1.1.
    EXPECT_EQ(FormatMinutes(65), QStringLiteral("1:05"));
    TimeInHHMM = false;
    EXPECT_EQ(FormatMinutes(65), QStringLiteral("1.1"));
    // The decimal separator comes from Formats, so 90 minutes reads 1,5.
    nalvor::Formats().decimalSeparator = u',';
    EXPECT_EQ(FormatMinutes(90), QStringLiteral("1,5"));
}

TEST_F(SharedRoutinesTest, ApproachEntryInTheRemarksField)
{
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.open();
    flights.insert();
    const nalvor::db::Field remarks = flights.fieldByName(QStringLiteral("REMARKS"));
    remarks.setValue(QStringLiteral("TRIP TO PARIS"));
    // The counts give "2ILS 1NDB", with zero counts left out. It is joined to the existing text
    // with a point.
    AddApproachRemarks(remarks, {2, 0, 1, 0, 0, 0});
    EXPECT_EQ(remarks.asString(), QStringLiteral("TRIP TO PARIS.2ILS 1NDB"));
    // Removing the same counts strips exactly what was added, leaving the original remarks.
    RemoveApproachRemarks(remarks, {2, 0, 1, 0, 0, 0});
    EXPECT_EQ(remarks.asString(), QStringLiteral("TRIP TO PARIS"));
    flights.cancel();
}
