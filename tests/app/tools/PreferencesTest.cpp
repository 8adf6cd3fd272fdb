// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "tools/PreferencesDialog.h"

#include "Formats.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

using nalvor::Formats;

namespace {

// Every setting the dialog shows, as the program's readers read it, and the globals it sets.
struct Effective
{
    // The first twelve fields come from one Settings read. The rest are the program-wide globals
    // and the currency symbol, so a comparison catches a change in either the stored values or the
    // values in memory.
    bool exp;
    int days;
    QString regn;
    QString dateFormat; // of the "Country" code: 44 and 61 both give dd/mm/yyyy
    int costs;
    bool mins;
    bool confirmSaved;
    bool colorBanding;
    qint32 editColor;
    qint32 noEditColor;
    int frLookup;
    QDate lookupDate;
    bool timeInHHMM;
    bool confirmSavedGlobal;
    bool colorBandingGlobal;
    qint32 editColorGlobal;
    qint32 noEditColorGlobal;
    int frLookupGlobal;
    QString currency;

    // Reads the settings once into s. The date format is derived from the country code, with
    // "yyyy-MM-dd" and '-' given as the fallback, and only the format part of the result is kept.
    // The braced list must follow the field order; several fields share a type, so a swap would
    // still compile.
    static Effective now()
    {
        const nalvor::Settings s = UserSettings();
        const QString dateFormat =
            nalvor::shortDateFormatForCountry(s.country(), QStringLiteral("yyyy-MM-dd"), u'-').first;
        return {s.expiryWarnings(),
                s.days(),
                s.regn(),
                dateFormat,
                s.costs(),
                s.mins(),
                s.confirmSaved(),
                s.colorBanding(),
                s.editColor(),
                s.noEditColor(),
                s.frLookup(),
                s.lookupDate(),
                TimeInHHMM,
                ConfirmSaved,
                ColorBanding,
                EditColor,
                NoEditColor,
                FRLookup,
                Formats().currency.symbol};
    }
    // The defaulted comparison checks every field in declaration order; tests add single-field
    // EXPECTs to get readable failure output.
    bool operator==(const Effective&) const = default;
};

QString rawSetting(const QString& key)
{
    return UserSettings().readText(key, QStringLiteral("<none>"));
}

// The main window of a run with the flight editor open beside it.
class PreferencesTest : public nalvor::test::MainWindowFixture
{
protected:
    // Two flights from different departures, in 2020 and 2024, plus one airport named for EGKK.
    // The lookup cases rely on these to show which departures a list offers.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, \"FROM\", \"TO\", CAPT, DP1, DDUR) VALUES "
            "('2020-01-01', 'G-AAAA', 'PA28', 'EGOLD', 'EGOLD', 'SELF', 60, 60), "
            "('2024-05-01', 'G-AAAA', 'PA28', 'EGKK', 'EGLL', 'SELF', 60, 60)"));
        FormDM->nxDatabase1.execute(
            QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('GATWICK', 'EGKK', 'LGW')"));
        // The editor has no parent and is published through the global FormFlRec, so the
        // preferences dialog applies its changes to this editor.
        editor = std::make_unique<TFormFlRec>();
        FormFlRec = editor.get();
    }

    void TearDown() override
    {
        // The global is cleared before the editor is deleted, so it never points at a freed
        // editor. FRLookup is reset because some cases change it.
        FormFlRec = nullptr;
        editor.reset();
        FRLookup = 0;
        MainWindowFixture::TearDown();
    }

    // Opens the dialog from the File menu; the pilot acts on it and presses OK. A loading message,
    // when given, is the error expected before the dialog shows.
    void runPreferences(const std::function<void(TFormPrefs&)>& act, const QString& loadingMessage = {})
    {
        // Scripts the dialogs in the order they are expected: the loading error, if one is given,
        // and then the preferences form. A pending count of zero afterwards shows that every
        // scripted dialog appeared.
        nalvor::ui::ScriptedDialogs dialogs;
        if (!loadingMessage.isEmpty())
            dialogs.expectMessage(nalvor::ui::MsgKind::Error, loadingMessage);
        dialogs.expectForm(QStringLiteral("FormPrefs"), [&](QDialog& dialog) {
            auto& prefs = static_cast<TFormPrefs&>(dialog);
            act(prefs);
            prefs.OKBtn->click();
        });
        window->FileMenuClick(nalvor::FileCommand::Preferences);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    // The dialog shown as the active window, so that focus moves between its controls.
    static TFormPrefs& shownActive(QDialog& dialog)
    {
        // Showing and activating the dialog lets Tab and focus changes between its controls take
        // effect, which a dialog that is merely constructed would not get.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        return static_cast<TFormPrefs&>(dialog);
    }

    std::unique_ptr<TFormFlRec> editor;
};

} // namespace

TEST_F(PreferencesTest, OkWithoutChangesLeavesEverySettingAsItWas)
{
    // Each case's lines are added to a settings file that always starts with the same section and
    // base keys, including a fixed lookupdate.
    struct Case
    {
        const char* what;
        const char* fileLines; // added to the settings file before the run reads it
        const char* loadingMessage = "";
    };
    // The last case uses codes that no dialog control writes: Country 61 (which shares 44's date
    // format), Costs 7 and FRLookup 2. OK must keep those codes as they were.
    const Case cases[] = {
        {"a fresh settings file", ""},
        {"chosen values", "exp=off\ndays=30\nregn=N\nCountry=1\nCosts=3\nmins=1\nEditColor=255\n"},
        {"an unreadable value among them", "days=thirty\nCountry=49\nCosts=1\nregn=D-\n",
         "'thirty' is not a valid integer value for the setting \"days\""},
        {"codes the dialog does not write", "Country=61\nCosts=7\nFRLookup=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tears down the editor, main window and settings object, rewrites the file and builds
        // everything again, so each case starts as a run that reads only that file.
        editor.reset();
        FormFlRec = nullptr;
        window.reset();
        delete IniFile;
        IniFile = nullptr;
        QFile::remove(folder.file(QStringLiteral("Nalvor.Ini")));
        QFile file(folder.file(QStringLiteral("Nalvor.Ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[settings]\nNalClose=1\nCheckUpdate=2999-01-01\nlookupdate=2000-01-01\n") +
                   c.fileLines);
        file.close();
        PilotName.clear();
        InitUserSettings();
        // The window and editor are rebuilt after InitUserSettings, so they are built from the new
        // file.
        window = std::make_unique<TFormMain>();
        editor = std::make_unique<TFormFlRec>();
        FormFlRec = editor.get();

        const Effective before = Effective::now();
        runPreferences([](TFormPrefs&) {}, QString::fromLatin1(c.loadingMessage));
        const Effective after = Effective::now();
        // The whole-state comparison comes first; the field checks that follow only add detail to
        // a failure.
        EXPECT_TRUE(after == before);
        EXPECT_EQ(after.exp, before.exp);
        EXPECT_EQ(after.dateFormat, before.dateFormat);
        EXPECT_EQ(after.editColor, before.editColor);
        EXPECT_EQ(after.noEditColor, before.noEditColor);
        EXPECT_EQ(after.regn, before.regn);
    }
}

// The program's start leaves the flight editor's controls for their first use; a read-only colour
// chosen before the editor is first shown still reaches its grid.
TEST_F(PreferencesTest, AColourChosenBeforeTheFlightEditorIsFirstShownReachesItsGrid)
{
    // Built with tables opened on first use. The colour chosen while the editor has never been
    // shown must still be applied when it is first shown.
    editor = std::make_unique<TFormFlRec>(nullptr, TFormFlRec::TableOpening::OnFirstUse);
    FormFlRec = editor.get();
    runPreferences([](TFormPrefs& p) { p.fcColorCombo2->setCurrentText(QStringLiteral("NalvorBlue")); });
    editor->show();
    // The stored value 0x9D5600 holds the same colour with its bytes in blue-green-red order: red
    // 0x00, green 0x56, blue 0x9D.
    EXPECT_EQ(editor->wwDBGrid1->palette().color(QPalette::Base), QColor(0x00, 0x56, 0x9D));
    editor->hide();
}

TEST_F(PreferencesTest, EachControlChangedIsStoredAndAppliedToTheFlightEditor)
{
    using Check = std::function<void(TFormFlRec&)>;
    struct Case
    {
        const char* what;
        std::function<void(TFormPrefs&)> change;
        Check check;
    };
    // Each case changes one control and presses OK, then checks the stored text or value, the
    // matching global and, where one exists, the effect on the flight editor.
    const Case cases[] = {
        {"warnings off", [](TFormPrefs& p) { p.CheckBox1->setChecked(false); },
         [](TFormFlRec&) { EXPECT_EQ(rawSetting(QStringLiteral("exp")), QStringLiteral("off")); }},
        {"days typed, a letter refused",
         [](TFormPrefs& p) {
             p.Edit1->clear();
             // The edit accepts only digits, so typing "4x5" leaves 45.
             QTest::keyClicks(p.Edit1, QStringLiteral("4x5"));
         },
         [](TFormFlRec&) { EXPECT_EQ(UserSettings().days(), 45); }},
        {"registration prefix in capitals",
         [](TFormPrefs& p) {
             p.Edit2->selectAll();
             // Lowercase input is stored in capitals: "vh-" becomes "VH-".
             QTest::keyClicks(p.Edit2, QStringLiteral("vh-"));
         },
         [](TFormFlRec&) { EXPECT_EQ(UserSettings().regn(), QStringLiteral("VH-")); }},
        {"registration prefix emptied",
         [](TFormPrefs& p) {
             p.Edit2->selectAll();
             QTest::keyClick(p.Edit2, Qt::Key_Delete);
         },
         [](TFormFlRec&) { EXPECT_EQ(rawSetting(QStringLiteral("regn")), QString()); }},
        {"no notices", [](TFormPrefs& p) { p.CheckBox2->setChecked(false); },
         [](TFormFlRec&) {
             EXPECT_FALSE(UserSettings().confirmSaved());
             EXPECT_FALSE(ConfirmSaved);
         }},
        {"no banding", [](TFormPrefs& p) { p.CheckBox3->setChecked(false); },
         [](TFormFlRec& flights) {
             EXPECT_FALSE(UserSettings().colorBanding());
             EXPECT_FALSE(ColorBanding);
             EXPECT_FALSE(flights.wwDBGrid1->alternatingRowColors());
         }},
        {"editable colour", [](TFormPrefs& p) { p.fcColorCombo1->setCurrentText(QStringLiteral("Quartz")); },
         [](TFormFlRec&) {
             EXPECT_EQ(UserSettings().editColor(), 0xF3D9D9);
             EXPECT_EQ(EditColor, 0xF3D9D9);
         }},
        {"read-only colour",
         [](TFormPrefs& p) { p.fcColorCombo2->setCurrentText(QStringLiteral("NalvorBlue")); },
         [](TFormFlRec& flights) {
             EXPECT_EQ(UserSettings().noEditColor(), 0x9D5600);
             EXPECT_EQ(NoEditColor, 0x9D5600);
             EXPECT_EQ(flights.wwDBGrid1->palette().color(QPalette::Base), QColor(0x00, 0x56, 0x9D));
         }},
        {"lookup start date", [](TFormPrefs& p) { p.FDate->setDate(QDate(2024, 1, 1)); },
         [](TFormFlRec& flights) {
             // Of the two departures in SetUp, only the 2024 flight's EGKK must be offered once
             // the start date is 2024-01-01. F4 drops the list down so it is filled, and hidePopup
             // closes it before the items are read.
             EXPECT_EQ(rawSetting(QStringLiteral("lookupdate")), QStringLiteral("2024-01-01"));
             EXPECT_EQ(LookupDate, QDate(2024, 1, 1));
             // The departure list as the pilot next drops it down.
             QComboBox* places = flights.wwDBLookupCombo2;
             QTest::keyClick(places, Qt::Key_F4);
             places->hidePopup();
             QStringList from;
             for (int i = 0; i < places->count(); ++i)
                 from << places->itemText(i);
             EXPECT_EQ(from, QStringList{QStringLiteral("EGKK")});
         }},
        {"airport ICAO lookups", [](TFormPrefs& p) { p.RadioGroup4->item(2)->setChecked(true); },
         [](TFormFlRec& flights) {
             EXPECT_EQ(UserSettings().frLookup(), 2);
             EXPECT_EQ(FRLookup, 2);
             EXPECT_EQ(AirportLookupFields.value(0), QStringLiteral("ICAO"));
             EXPECT_EQ(flights.nxTable4->indexName(), QStringLiteral("ICAO"));
             // With ICAO lookups, the airport table is indexed on ICAO and the departure list
             // shows the ICAO code.
             EXPECT_EQ(flights.wwDBLookupCombo2->itemText(0), QStringLiteral("EGKK"));
         }},
        {"date format", [](TFormPrefs& p) { p.RadioGroup2->item(2)->setChecked(true); },
         [](TFormFlRec&) { EXPECT_EQ(rawSetting(QStringLiteral("Country")), QStringLiteral("49")); }},
        {"currency", [](TFormPrefs& p) { p.RadioGroup3->item(2)->setChecked(true); },
         [](TFormFlRec&) {
             EXPECT_EQ(rawSetting(QStringLiteral("Costs")), QStringLiteral("2"));
             EXPECT_EQ(Formats().currency.symbol, QStringLiteral("$"));
         }},
        {"the system's currency, from the next start",
         [](TFormPrefs& p) { p.RadioGroup3->item(0)->setChecked(true); },
         [](TFormFlRec&) {
             EXPECT_EQ(rawSetting(QStringLiteral("Costs")), QStringLiteral("0"));
             // Choosing the system's currency stores Costs 0, but the symbol stays at the pound
             // sign set up for the case; it changes only from the next start.
             EXPECT_EQ(Formats().currency.symbol, QStringLiteral("\u00A3"));
         }},
        {"decimal hours", [](TFormPrefs& p) { p.RadioGroup1->item(1)->setChecked(true); },
         [](TFormFlRec& flights) {
             EXPECT_FALSE(UserSettings().mins());
             EXPECT_FALSE(TimeInHHMM);
             const auto* dp1 = flights.findChild<QLineEdit*>(QStringLiteral("DP1"));
             ASSERT_NE(dp1, nullptr);
             // In decimal hours the duration field's input mask uses the program's decimal
             // separator, here built as "!#9", the separator, then "0;1; ".
             EXPECT_EQ(dp1->property("durationMask").toString(),
                       QStringLiteral("!#9") + Formats().decimalSeparator + QStringLiteral("0;1; "));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from hours and minutes, pounds and the warnings on.
        UserSettings().setExpiryWarnings(true);
        UserSettings().setMins(true);
        TimeInHHMM = true;
        UserSettings().setCosts(1);
        TFormMain::setCurrency(0);
        editor->SetTimeFormat(0);
        // The editor is shown so that applied changes reach an editor on screen.
        editor->show();
        runPreferences(c.change);
        c.check(*editor);
    }
}

TEST_F(PreferencesTest, LoadingShowsTheWindowsChoicesAndCancelStoresNothing)
{
    // Written before the dialog is built, because the dialog reads the stored values as it loads.
    UserSettings().writeText(QStringLiteral("Country"), QStringLiteral("61"));
    UserSettings().writeText(QStringLiteral("exp"), QStringLiteral("off"));
    TFormPrefs prefs(window.get());
    EXPECT_EQ(prefs.windowTitle(), QStringLiteral("Nalvor Preferences"));
    // Country 61 selects the second date-format choice. Country 7, further down, selects the
    // first, " Windows ".
    EXPECT_EQ(prefs.RadioGroup2->ItemIndex(), 1);
    EXPECT_EQ(prefs.RadioGroup2->item(0)->text(), QStringLiteral(" Windows "));
    // The currency caption is compared exactly, odd closing brace included.
    EXPECT_EQ(prefs.RadioGroup3->item(4)->text(), QStringLiteral("Euros (France}"));
    EXPECT_FALSE(prefs.CheckBox1->isChecked());
    // With warnings off the days field is disabled, and ticking the box enables it straight away.
    EXPECT_FALSE(prefs.Edit1->isEnabled());
    prefs.CheckBox1->setChecked(true);
    EXPECT_TRUE(prefs.Edit1->isEnabled());
    prefs.RadioGroup2->item(3)->setChecked(true);
    // Rejecting after changing two controls must leave both stored texts untouched.
    prefs.reject();
    EXPECT_EQ(UserSettings().readText(QStringLiteral("Country"), QString()), QStringLiteral("61"));
    EXPECT_EQ(UserSettings().readText(QStringLiteral("exp"), QString()), QStringLiteral("off"));

    UserSettings().writeText(QStringLiteral("Country"), QStringLiteral("7"));
    TFormPrefs other(window.get());
    EXPECT_EQ(other.RadioGroup2->ItemIndex(), 0);
}

TEST_F(PreferencesTest, LineBreaksNeverReachTheSettingsFile)
{
    // The CR LF pair is removed from the prefix, and a later write of another setting still reads
    // back correctly.
    UserSettings().setRegn(QStringLiteral("G-\r\nX"));
    UserSettings().setDays(12);
    EXPECT_EQ(UserSettings().regn(), QStringLiteral("G-X"));
    EXPECT_EQ(UserSettings().days(), 12);
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A marker for an unreadable file, so the comparisons then see that marker instead of the
    // file's bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// How often a file was written or had another file renamed over it, from the events of the
// kernel's file notification on its folder; each one a moment at which a kill leaves the file as
// that write left it.
class FileWrites
{
public:
    // Watches the folder rather than the file, so a new file renamed onto the name is seen too.
    // take ignores events for other names in the folder.
    explicit FileWrites(const QString& path) : m_name(QFile::encodeName(QFileInfo(path).fileName()))
    {
        // Non-blocking, so take's read returns at once when no events are queued.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.constData(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            ADD_FAILURE() << "cannot watch " << folder.constData();
    }
    // If initialisation failed, m_fd is -1 and close only returns an error.
    ~FileWrites() { ::close(m_fd); }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // The writes since the last call.
    int take()
    {
        int writes = 0;
        // The buffer is aligned for inotify_event, so the cast below reads each event header from
        // an aligned address.
        alignas(inotify_event) char buffer[4096];
        // Reads until the queue is empty; with a non-blocking descriptor, read then returns -1 and
        // the loop stops.
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Only events carrying a name are about entries in the folder; that name is
                // null-terminated and compared with the file's name.
                if (event->len > 0 && m_name == event->name)
                    ++writes;
                // Each record is a header followed by len bytes of padded name, so this steps to
                // the next record.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
};

} // namespace

// The pilot changes several preferences and presses OK: the settings file is replaced once, so a
// kill leaves either every preference old or every one new.
TEST_F(PreferencesTest, OkStoresEveryChoiceInOneReplacementOfTheSettingsFile)
{
    // The watcher starts before the dialog, so it counts only the writes caused by OK.
    FileWrites writes(folder.file(QStringLiteral("Nalvor.Ini")));
    runPreferences([](TFormPrefs& p) {
        p.CheckBox1->setChecked(false);
        p.CheckBox2->setChecked(false);
        p.RadioGroup1->item(1)->setChecked(true);
        p.RadioGroup2->item(2)->setChecked(true);
        p.fcColorCombo1->setCurrentText(QStringLiteral("Quartz"));
        p.FDate->setDate(QDate(2024, 1, 1));
    });
    // Six changes in one OK give exactly one completed write or rename of the settings file.
    EXPECT_EQ(writes.take(), 1);
    EXPECT_EQ(rawSetting(QStringLiteral("exp")), QStringLiteral("off"));
    EXPECT_FALSE(UserSettings().confirmSaved());
    EXPECT_FALSE(UserSettings().mins());
    EXPECT_EQ(rawSetting(QStringLiteral("Country")), QStringLiteral("49"));
    EXPECT_EQ(UserSettings().editColor(), 0xF3D9D9);
    EXPECT_EQ(UserSettings().lookupDate(), QDate(2024, 1, 1));
}

// The pilot types a start date that is no date and clicks OK: the dialog says so and stays open,
// nothing stored; OK with a date then stores it with the other changes.
TEST_F(PreferencesTest, AStartDateThatIsNoDateKeepsTheDialogOpenWithNothingStored)
{
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    // The file's bytes and the effective settings before the dialog, compared with their values
    // after the refused OK.
    const QByteArray stored = fileBytes(path);
    const Effective before = Effective::now();
    bool openAfterRefusal = false;
    std::optional<Effective> afterRefusal;
    QByteArray storedAfterRefusal;
    const auto typeDate = [](TFormPrefs& p, const QString& text) {
        p.FDate->setFocus();
        p.FDate->selectAll();
        QTest::keyClicks(p.FDate, text);
    };
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormPrefs"), [&](QDialog& dialog) {
        auto& p = shownActive(dialog);
        p.CheckBox2->setChecked(false);
        p.RadioGroup1->item(1)->setChecked(true);
        p.fcColorCombo2->setCurrentText(QStringLiteral("NalvorBlue"));
        p.PageControl1->setCurrentIndex(1);
        // 31/02/2024 is not a real date, so OK must show the error and leave the dialog open.
        typeDate(p, QStringLiteral("31/02/2024"));
        QTest::mouseClick(p.OKBtn, Qt::LeftButton);
        openAfterRefusal = p.isVisible();
        afterRefusal = Effective::now();
        storedAfterRefusal = fileBytes(path);

        // Read as day/month/year, 1/3/2024 is stored as 2024-03-01, together with the changes made
        // before the refusal.
        typeDate(p, QStringLiteral("1/3/2024"));
        QTest::mouseClick(p.OKBtn, Qt::LeftButton);
        EXPECT_FALSE(p.isVisible());
    });
    dialogs.expectMessage(nalvor::ui::MsgKind::Error, QStringLiteral("31/02/2024 is an invalid date."));
    window->FileMenuClick(nalvor::FileCommand::Preferences);
    EXPECT_EQ(dialogs.pendingCount(), 0);

    EXPECT_TRUE(openAfterRefusal);
    // The optional compares equal only if it was filled inside the dialog and matches the state
    // before it opened.
    EXPECT_TRUE(afterRefusal == before);
    EXPECT_EQ(storedAfterRefusal, stored);
    EXPECT_EQ(UserSettings().lookupDate(), QDate(2024, 3, 1));
    EXPECT_EQ(LookupDate, QDate(2024, 3, 1));
    EXPECT_FALSE(UserSettings().confirmSaved());
    EXPECT_FALSE(TimeInHHMM);
    EXPECT_EQ(NoEditColor, 0x9D5600);
}

// The pilot leaves a start date that is no date with Tab: the dialog says so, and the typed text
// stays in the field, with the focus, to be corrected. OK pressed while the message is open (a
// screen reader can press it) stores nothing, nor does OK pressed before the date is mended.
TEST_F(PreferencesTest, AStartDateLeftWithTabKeepsItsTextAndFocusAndOkStoresNothingUntilMended)
{
    using nalvor::ui::DateEdit;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    const QByteArray stored = fileBytes(path);
    const Effective before = Effective::now();
    QString textAfterTab;
    bool focusAfterTab = false;
    bool openAfterOkDuringMessage = false;
    bool openAfterOkBeforeMending = false;
    std::optional<Effective> afterRefusals;
    QByteArray storedAfterRefusals;
    nalvor::ui::ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormPrefs"), [&](QDialog& dialog) {
        auto& p = shownActive(dialog);
        p.CheckBox2->setChecked(false);
        p.PageControl1->setCurrentIndex(1);
        p.FDate->setFocus();
        p.FDate->selectAll();
        QTest::keyClicks(p.FDate, QStringLiteral("31/02/2024"));
        {
            // OK is pressed while the message about the date is open.
            const DateEdit::TypedTextReader reader = DateEdit::setTypedTextReader({});
            auto restore = qScopeGuard([&reader] { DateEdit::setTypedTextReader(reader); });
            // When the original reader throws over the bad date, OK is clicked while that failure
            // is still in flight, and then the exception is rethrown unchanged.
            DateEdit::setTypedTextReader([&](DateEdit& edit, const QString& text) {
                try {
                    reader(edit, text);
                } catch (...) {
                    p.OKBtn->click();
                    throw;
                }
            });
            QTest::keyClick(p.FDate, Qt::Key_Tab);
        }
        // Captured after the Tab that showed the message: the bad text must stay in the field and
        // keep the focus.
        textAfterTab = p.FDate->text();
        focusAfterTab = p.FDate->hasFocus();
        openAfterOkDuringMessage = p.isVisible();
        QTest::mouseClick(p.OKBtn, Qt::LeftButton);
        openAfterOkBeforeMending = p.isVisible();
        afterRefusals = Effective::now();
        storedAfterRefusals = fileBytes(path);

        p.FDate->selectAll();
        QTest::keyClicks(p.FDate, QStringLiteral("1/3/2024"));
        QTest::mouseClick(p.OKBtn, Qt::LeftButton);
        EXPECT_FALSE(p.isVisible());
    });
    // The two refusals each raise the same error message, scripted here in the order they are
    // expected.
    dialogs.expectMessage(nalvor::ui::MsgKind::Error, QStringLiteral("31/02/2024 is an invalid date."))
        .expectMessage(nalvor::ui::MsgKind::Error, QStringLiteral("31/02/2024 is an invalid date."));
    window->FileMenuClick(nalvor::FileCommand::Preferences);
    EXPECT_EQ(dialogs.pendingCount(), 0);

    EXPECT_EQ(textAfterTab, QStringLiteral("31/02/2024"));
    EXPECT_TRUE(focusAfterTab);
    EXPECT_TRUE(openAfterOkDuringMessage);
    EXPECT_TRUE(openAfterOkBeforeMending);
    EXPECT_TRUE(afterRefusals == before);
    EXPECT_EQ(storedAfterRefusals, stored);
    EXPECT_EQ(UserSettings().lookupDate(), QDate(2024, 3, 1));
    EXPECT_FALSE(UserSettings().confirmSaved());
}

// A stored number the dialog cannot read is reported as the dialog opens; its control shows no
// value and OK keeps the stored text until the pilot makes a choice there.
TEST_F(PreferencesTest, AnUnreadableStoredNumberIsReportedAndKeptUntilThePilotChooses)
{
    // Each case stores unreadable text for one key. It names how to tell that the control shows no
    // value, a choice to make there, and the stored text that choice gives.
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<bool(TFormPrefs&)> blank; // the control shows no value
        std::function<void(TFormPrefs&)> choose;
        const char* chosen;
    };
    const Case cases[] = {
        {"Country", "abc", [](TFormPrefs& p) { return p.RadioGroup2->ItemIndex() == -1; },
         [](TFormPrefs& p) { p.RadioGroup2->item(2)->setChecked(true); }, "49"},
        {"Costs", "1x", [](TFormPrefs& p) { return p.RadioGroup3->ItemIndex() == -1; },
         [](TFormPrefs& p) { p.RadioGroup3->item(2)->setChecked(true); }, "2"},
        {"days", "ten", [](TFormPrefs& p) { return p.Edit1->text().isEmpty(); },
         [](TFormPrefs& p) { QTest::keyClicks(p.Edit1, QStringLiteral("12")); }, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        // Stored directly, so the dialog meets the raw text when it loads.
        UserSettings().writeText(key, QString::fromLatin1(c.stored));
        const QString message = QStringLiteral("'%1' is not a valid integer value for the setting \"%2\"")
                                    .arg(QString::fromLatin1(c.stored), key);
        bool blank = false;
        // The first OK, with no choice made, must keep the unreadable text stored.
        runPreferences([&](TFormPrefs& p) { blank = c.blank(p); }, message);
        EXPECT_TRUE(blank);
        EXPECT_EQ(rawSetting(key), QString::fromLatin1(c.stored));
        // The loading error is expected again because the first OK kept the bad text. Making a
        // choice then replaces it with the chosen value.
        runPreferences(c.choose, message);
        EXPECT_EQ(rawSetting(key), QString::fromLatin1(c.chosen));
    }
}
