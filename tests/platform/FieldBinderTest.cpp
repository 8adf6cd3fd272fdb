// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FieldBinder.h"
#include "support/DbFixture.h"
#include "support/QtPrinters.h"
#include "support/ReportedErrors.h"
#include "ui/DateEdit.h"

#include "db/DbError.h"
#include "db/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << (value.isNull() ? std::string("(null)")
                            : value.typeName() + std::string(" ") + value.toString().toStdString());
}

using nalvor::db::Dataset;
using nalvor::db::DbError;
using nalvor::db::Table;
using nalvor::test::DbFixture;
using nalvor::ui::DateEdit;
using nalvor::ui::FieldBinder;

namespace {

// Minutes shown as hours and minutes ("1:05"); a typed time with 60 minutes or more is refused.
FieldBinder::Format hoursAndMinutes()
{
    return {.display =
                [](const QVariant& v) {
                    if (v.isNull())
                        return QString();
                    const int minutes = v.toInt();
                    return u"%1:%2"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
                },
            .parse = [](const QString& text) -> QVariant {
                if (text.trimmed().isEmpty())
                    return {};
                const QStringList parts = text.trimmed().split(u':');
                bool hoursOk = false;
                bool minutesOk = false;
                const int hours = parts.value(0).toInt(&hoursOk);
                const int minutes = parts.value(1).toInt(&minutesOk);
                if (parts.size() != 2 || !hoursOk || !minutesOk || minutes < 0 || minutes > 59)
                    throw std::invalid_argument("not a time");
                return hours * 60 + minutes;
            }};
}

// Stands in for the program's reader of typed dates: day/month/year, or a refusal.
void readDayMonthYear(DateEdit& edit, const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), u"d/M/yyyy"_s);
    if (!date.isValid())
        throw std::invalid_argument("not a date");
    edit.setDate(date);
}

// Replaces what the control holds by `text` as the pilot does: select all, type; Return finishes.
void typeInto(QWidget* control, const QString& text, bool finish = true)
{
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    QTest::keyClicks(control, text);
    if (finish)
        QTest::keyClick(control, Qt::Key_Return);
}

// Two flights in date order; the second has nothing but a date and a registration.
class FieldBinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.addFlight(QDate(2024, 1, 1), u"G-AAAA"_s, u"SMITH"_s, 65, 1);
        fx.addFlight(QDate(2024, 2, 1), u"G-BBBB"_s);
        flights.setTableName(u"FLIGHTS"_s);
        flights.setIndexName(u"Date"_s);
        form.setLayout(new QVBoxLayout);
        m_savedReader = DateEdit::setTypedTextReader(readDayMonthYear);
    }

    void TearDown() override { DateEdit::setTypedTextReader(m_savedReader); }

    template <class W> W* control()
    {
        auto* w = new W;
        form.layout()->addWidget(w);
        return w;
    }

    QVariant value(const char* field) const { return flights.value(QString::fromLatin1(field)); }
    QVariant stored(const char* field, const QString& regist)
    {
        return fx.database.scalar(
            u"SELECT %1 FROM FLIGHTS WHERE REGIST = :r"_s.arg(QString::fromLatin1(field)),
            {{u"r"_s, regist}});
    }

    DbFixture fx;
    Table flights{&fx.database};
    QWidget form;
    FieldBinder binder{&flights};

private:
    DateEdit::TypedTextReader m_savedReader;
};

} // namespace

TEST_F(FieldBinderTest, ControlsFollowTheRecordWithoutWritingBack)
{
    auto* regist = control<QLineEdit>();
    auto* mins = control<QLineEdit>();
    auto* nto = control<QLineEdit>();
    auto* flag = control<QLineEdit>();
    auto* dateText = control<QLineEdit>();
    auto* date = control<DateEdit>();
    binder.setDateFormat(u"dd/MM/yyyy"_s);
    binder.bind(regist, u"REGIST"_s);
    binder.bind(mins, u"MINS"_s);
    binder.bind(nto, u"NTO"_s);
    binder.bind(flag, u"FLAG"_s);
    binder.bind(dateText, u"DATE"_s);
    binder.bind(date, u"DATE"_s);
    const auto shown = [&] {
        return QStringList{regist->text(), mins->text(),     nto->text(),
                           flag->text(),   dateText->text(), date->text()};
    };
    EXPECT_EQ(shown(), QStringList(6)); // bound before the table opened

    flights.open();
    EXPECT_EQ(shown(),
              (QStringList{u"G-AAAA"_s, u"65"_s, u"1"_s, QString(), u"01/01/2024"_s, u"01/01/2024"_s}));
    flights.next();
    EXPECT_EQ(shown(),
              (QStringList{u"G-BBBB"_s, QString(), QString(), QString(), u"01/02/2024"_s, u"01/02/2024"_s}));

    fx.database.execute(u"UPDATE FLIGHTS SET FLAG = 1, MINS = 90.5 WHERE REGIST = 'G-BBBB'"_s);
    flights.refresh();
    EXPECT_EQ(flag->text(), u"Y"_s);
    EXPECT_EQ(mins->text(), u"90.5"_s);

    binder.setDateFormat(u"yyyy-MM-dd"_s);
    EXPECT_EQ(dateText->text(), u"2024-02-01"_s);
    EXPECT_EQ(date->text(), u"2024-02-01"_s);

    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    flights.close();
    EXPECT_EQ(shown(), QStringList(6));
}

TEST_F(FieldBinderTest, TypingPutsTheDatasetIntoEditAndSetsTheField)
{
    struct Case
    {
        const char* field;
        QString typed;
        QVariant value;    // the field's value afterwards
        QString shownThen; // what the edit shows afterwards
        Dataset::State state;
    };
    const Case cases[] = {
        {"NAME", u"JONES"_s, u"JONES"_s, u"JONES"_s, Dataset::State::Edit},
        {"NAME", u"SMITH"_s, u"SMITH"_s, u"SMITH"_s, Dataset::State::Browse}, // as shown: not written
        {"NAME", QString(), QString(), QString(), Dataset::State::Edit},
        {"MINS", u"90.5"_s, 90.5, u"90.5"_s, Dataset::State::Edit},
        {"MINS", u"65.0"_s, 65.0, u"65"_s, Dataset::State::Edit}, // a different text of the same value
        {"NTO", u"3"_s, 3, u"3"_s, Dataset::State::Edit},
        {"NTO", QString(), QVariant(), QString(), Dataset::State::Edit},
        {"FLAG", u"y"_s, true, u"Y"_s, Dataset::State::Edit},
        {"DATE", u"05/03/2024"_s, QDate(2024, 3, 5), u"05/03/2024"_s, Dataset::State::Edit},
        {"DATE", u"2024-03-05"_s, QDate(2024, 3, 5), u"05/03/2024"_s, Dataset::State::Edit},
    };
    binder.setDateFormat(u"dd/MM/yyyy"_s);
    flights.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (u" "_s + c.typed).toStdString());
        auto* edit = control<QLineEdit>();
        binder.bind(edit, QString::fromLatin1(c.field));
        typeInto(edit, c.typed);
        EXPECT_EQ(flights.state(), c.state);
        EXPECT_EQ(value(c.field), c.value);
        flights.post(); // reads the record back from the file
        EXPECT_EQ(value(c.field), c.value);
        EXPECT_EQ(edit->text(), c.shownThen);
        fx.database.execute(u"UPDATE FLIGHTS SET NAME = 'SMITH', MINS = 65, NTO = 1, FLAG = NULL, "
                            "DATE = '2024-01-01' WHERE REGIST = 'G-AAAA'"_s);
        flights.refresh();
        delete edit;
    }
}

TEST_F(FieldBinderTest, LeavingTheEditWritesWhatWasTyped)
{
    auto* name = control<QLineEdit>();
    auto* other = control<QLineEdit>();
    binder.bind(name, u"NAME"_s);
    flights.open();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    name->setFocus();
    typeInto(name, u"JONES"_s, false);
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    other->setFocus();
    EXPECT_EQ(flights.state(), Dataset::State::Edit);
    EXPECT_EQ(value("NAME"), u"JONES"_s);
}

TEST_F(FieldBinderTest, TypingIntoAnEmptyTableInsertsARecord)
{
    Table planes(&fx.database);
    planes.setTableName(u"PLANES"_s);
    planes.open();
    FieldBinder planeBinder(&planes);
    auto* regist = control<QLineEdit>();
    auto* type = control<QLineEdit>();
    planeBinder.bind(regist, u"REGIST"_s);
    planeBinder.bind(type, u"TYPE"_s);

    typeInto(regist, u"G-CCCC"_s, false);
    typeInto(type, u"PA28"_s, false);
    planeBinder.commitPending(); // both were pending when the first one started the insert
    EXPECT_EQ(planes.state(), Dataset::State::Insert);
    planes.post();
    EXPECT_EQ(fx.database.scalar(u"SELECT TYPE FROM PLANES WHERE REGIST = 'G-CCCC'"_s), u"PA28"_s);
    EXPECT_EQ(regist->text(), u"G-CCCC"_s);
}

TEST_F(FieldBinderTest, UpperCaseEntryAndTheFieldWidthAsMaximumLength)
{
    fx.addFlight(QDate(2024, 3, 1), u"g-low"_s);
    auto* regist = control<QLineEdit>();
    auto* name = control<QLineEdit>();
    auto* mins = control<QLineEdit>();
    binder.bind(regist, u"REGIST"_s, {.upperCase = true});
    binder.bind(name, u"NAME"_s);
    binder.bind(mins, u"MINS"_s);
    flights.open();
    EXPECT_EQ(regist->maxLength(), 7);
    EXPECT_EQ(name->maxLength(), 15);
    EXPECT_EQ(mins->maxLength(), QLineEdit().maxLength());

    typeInto(regist, u"g-abcdefgh"_s);
    typeInto(name, u"Smith-Jones"_s);
    EXPECT_EQ(regist->text(), u"G-ABCDE"_s);
    EXPECT_EQ(value("REGIST"), u"G-ABCDE"_s);
    EXPECT_EQ(value("NAME"), u"Smith-Jones"_s);
    flights.cancel();

    // Old records may hold small letters: the edit shows capitals, and only looking changes nothing.
    flights.last();
    EXPECT_EQ(regist->text(), u"G-LOW"_s);
    binder.commitPending();
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
}

TEST_F(FieldBinderTest, OwnDisplayAndParseOfAField)
{
    auto* mins = control<QLineEdit>();
    binder.bind(mins, u"MINS"_s, hoursAndMinutes());
    flights.open();
    EXPECT_EQ(mins->text(), u"1:05"_s);
    typeInto(mins, u"2:30"_s);
    EXPECT_EQ(value("MINS"), 150.0);
    flights.post();
    EXPECT_EQ(mins->text(), u"2:30"_s);
    flights.next();
    EXPECT_EQ(mins->text(), QString());
}

TEST_F(FieldBinderTest, RefusedValueRevertsTheControlAndReachesTheCaller)
{
    struct Case
    {
        const char* field;
        QString typed;
        std::optional<DbError::Kind> kind; // none: the format's parse refuses it
        bool combo = false;
        bool ownFormat = false;
    };
    const Case cases[] = {
        {"NTO", u"40000"_s, DbError::Kind::FieldOutOfRange},
        {"NTO", u"2.5"_s, DbError::Kind::FieldOutOfRange},
        {"MINS", u"ten"_s, DbError::Kind::Constraint},
        {"DATE", u"31/02/2024"_s, DbError::Kind::Constraint},
        {"FLAG", u"maybe"_s, DbError::Kind::NotBoolean},
        // Typed text is held to the width, so the too-long value is a list item the pilot picks.
        {"REGIST", u"G-TOOLONG"_s, DbError::Kind::FieldTooLong, true},
        {"MINS", u"1:75"_s, std::nullopt, false, true},
    };
    binder.setDateFormat(u"dd/MM/yyyy"_s);
    flights.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (u" "_s + c.typed).toStdString());
        const QString field = QString::fromLatin1(c.field);
        QWidget* created = nullptr;
        QWidget* typedInto = nullptr;
        std::function<QString()> shown;
        if (c.combo) {
            auto* combo = control<QComboBox>();
            combo->setEditable(true);
            combo->addItems({u"G-AAAA"_s, u"G-BBBB"_s, c.typed});
            binder.bind(combo, field);
            created = combo;
            typedInto = combo;
            shown = [combo] { return combo->currentText(); };
        } else {
            auto* edit = control<QLineEdit>();
            binder.bind(edit, field, c.ownFormat ? hoursAndMinutes() : FieldBinder::Format{});
            created = edit;
            typedInto = edit;
            shown = [edit] { return edit->text(); };
        }
        const QString before = shown();
        const QVariant valueBefore = value(c.field);
        // The pilot's key or pick ends in Qt's code: the error goes to the program's reporter, with
        // the control, and nothing is thrown through Qt.
        nalvor::test::ReportedErrors reported;
        if (auto* combo = qobject_cast<QComboBox*>(typedInto)) {
            const int item = combo->findText(c.typed);
            combo->setCurrentIndex(item);
            Q_EMIT combo->activated(item); // as a pick from the list does
        } else {
            typeInto(typedInto, c.typed);
        }
        ASSERT_EQ(reported.count(), 1);
        EXPECT_EQ(reported.context(0), typedInto);
        try {
            reported.rethrowFirst();
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(std::optional(e.kind()), c.kind);
        } catch (const std::invalid_argument&) {
            EXPECT_FALSE(c.kind.has_value());
            EXPECT_EQ(flights.state(), Dataset::State::Browse); // nothing began
        }
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(value(c.field), valueBefore);
        flights.cancel();
        delete created;
    }
}

TEST_F(FieldBinderTest, CheckBoxStoresTheValuesItStandsFor)
{
    fx.addFlight(QDate(2024, 3, 1), u"G-CCCC"_s, u"Y"_s);
    fx.addFlight(QDate(2024, 4, 1), u"G-DDDD"_s, u"N"_s);
    fx.addFlight(QDate(2024, 5, 1), u"G-EEEE"_s, u"X"_s);
    auto* yes = control<QCheckBox>();
    auto* flag = control<QCheckBox>();
    binder.bind(yes, u"NAME"_s, u"Y"_s, u"N"_s);
    binder.bind(flag, u"FLAG"_s);
    flights.open();

    QList<bool> checked;
    for (flights.first(); !flights.eof(); flights.next())
        checked << yes->isChecked();
    EXPECT_EQ(checked, (QList<bool>{false, false, true, false, false})); // SMITH, null, Y, N, X
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.first();
    flights.next(); // NAME and FLAG null
    QTest::keyClick(yes, Qt::Key_Space);
    EXPECT_EQ(value("NAME"), u"Y"_s);
    QTest::keyClick(yes, Qt::Key_Space);
    EXPECT_EQ(value("NAME"), u"N"_s);
    QTest::keyClick(flag, Qt::Key_Space);
    flights.post();
    EXPECT_EQ(stored("NAME", u"G-BBBB"_s), u"N"_s);
    EXPECT_EQ(stored("FLAG", u"G-BBBB"_s), 1);
    EXPECT_TRUE(flag->isChecked());
}

TEST_F(FieldBinderTest, ComboBoxStoresItemDataOrText)
{
    fx.addFlight(QDate(2024, 3, 1), u"G-CCCC"_s, {}, {}, 4);
    fx.addFlight(QDate(2024, 4, 1), u"G-DDDD"_s, {}, {}, 3);
    auto* takeoffs = control<QComboBox>();
    takeoffs->addItem(u"One"_s, 1);
    takeoffs->addItem(u"Two"_s, 2);
    takeoffs->addItem(u"Four"_s, 4);
    auto* regist = control<QComboBox>();
    regist->addItems({u"G-AAAA"_s, u"G-BBBB"_s, u"G-CCCC"_s});
    binder.bind(takeoffs, u"NTO"_s);
    binder.bind(regist, u"REGIST"_s);
    flights.open();

    QStringList shown;
    for (flights.first(); !flights.eof(); flights.next())
        shown << takeoffs->currentText() + u'|' + regist->currentText();
    EXPECT_EQ(shown, (QStringList{u"One|G-AAAA"_s, u"|G-BBBB"_s, u"Four|G-CCCC"_s, u"|"_s}));
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.first();
    Q_EMIT takeoffs->activated(takeoffs->currentIndex()); // the pilot picks the item already chosen
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.next();
    QTest::keyClick(takeoffs, Qt::Key_Down); // from no choice to the first item
    QTest::keyClick(takeoffs, Qt::Key_Down);
    QTest::keyClick(regist, Qt::Key_Down);
    EXPECT_EQ(value("NTO"), 2);
    EXPECT_EQ(value("REGIST"), u"G-CCCC"_s);
}

TEST_F(FieldBinderTest, EditableComboBoxTakesTypedText)
{
    auto* name = control<QComboBox>();
    name->setEditable(true);
    name->addItem(u"Self"_s, u"SELF"_s);
    name->addItem(u"Jones"_s);
    binder.bind(name, u"NAME"_s);
    flights.open();
    EXPECT_EQ(name->currentText(), u"SMITH"_s);

    struct Case
    {
        QString typed;
        QString value;
    };
    for (const Case& c :
         {Case{u"Brown"_s, u"Brown"_s}, Case{u"Self"_s, u"SELF"_s}, Case{u"Jones"_s, u"Jones"_s}}) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(name->lineEdit(), c.typed);
        EXPECT_EQ(value("NAME"), c.value);
    }
    EXPECT_EQ(name->count(), 2);
}

TEST_F(FieldBinderTest, DateEditShowsAndStoresNoDate)
{
    fx.database.execute(u"UPDATE FLIGHTS SET DATE = NULL WHERE REGIST = 'G-BBBB'"_s);
    auto* date = control<DateEdit>();
    binder.setDateFormat(u"dd/MM/yyyy"_s);
    binder.bind(date, u"DATE"_s);
    flights.setIndexName(QString());
    flights.open();
    EXPECT_EQ(date->text(), u"01/01/2024"_s);
    flights.next();
    EXPECT_EQ(date->text(), QString());
    EXPECT_FALSE(date->date().isValid());
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    date->setDate(QDate(2024, 6, 30)); // picked from the calendar
    EXPECT_EQ(value("DATE"), QDate(2024, 6, 30));
    flights.post();

    typeInto(date, QString()); // emptied
    EXPECT_EQ(date->text(), QString());
    flights.post();
    EXPECT_TRUE(value("DATE").isNull());

    // Typed text waits for the end of the editing, then is shown as the format writes the date.
    for (const auto& [typed, expected] :
         {std::pair{u"05/03/2024"_s, QDate(2024, 3, 5)}, std::pair{u"14/09/2024"_s, QDate(2024, 9, 14)},
          std::pair{u"5/3/2023"_s, QDate(2023, 3, 5)}, std::pair{u" 1/12/2022"_s, QDate(2022, 12, 1)}}) {
        SCOPED_TRACE(typed.toStdString());
        const QVariant before = value("DATE");
        typeInto(date, typed, false);
        EXPECT_EQ(value("DATE"), before);
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(value("DATE"), expected);
        EXPECT_EQ(date->text(), expected.toString(u"dd/MM/yyyy"_s));
    }
}

TEST_F(FieldBinderTest, ARefusedDateLeavesTheFieldAndTheEditAsTheyWere)
{
    auto* date = control<DateEdit>();
    binder.setDateFormat(u"dd/MM/yyyy"_s);
    binder.bind(date, u"DATE"_s);
    flights.open();
    const std::function<void()> finishings[] = {
        [date] {
            nalvor::test::ReportedErrors reported;
            QTest::keyClick(date, Qt::Key_Return);
            EXPECT_EQ(reported.count(), 1);
            reported.rethrowFirst();
        },
        [this] { binder.commitPending(); },
    };
    for (const auto& finish : finishings) {
        typeInto(date, u"31/02/2024"_s, false);
        EXPECT_THROW(finish(), std::invalid_argument);
        EXPECT_EQ(value("DATE"), QDate(2024, 1, 1));
        EXPECT_EQ(date->text(), u"01/01/2024"_s);
        EXPECT_EQ(flights.state(), Dataset::State::Browse);
    }
}

TEST_F(FieldBinderTest, ADateTheDatasetRefusesStopsWhoeverFinishedTheEditing)
{
    auto* date = control<DateEdit>();
    binder.bind(date, u"NTO"_s); // a number: the dataset refuses any date
    flights.open();
    const QVariant before = value("NTO");

    // A command that commits first stops there.
    typeInto(date, u"5/3/2024"_s, false);
    EXPECT_THROW(binder.commitPending(), DbError);
    EXPECT_EQ(value("NTO"), before);
    flights.cancel();

    // The pilot's Return: the program's reporter shows it.
    typeInto(date, u"5/3/2024"_s, false);
    nalvor::test::ReportedErrors reported;
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.context(0), date);
    EXPECT_THROW(reported.rethrowFirst(), DbError);
    EXPECT_EQ(value("NTO"), before);
}

TEST_F(FieldBinderTest, PendingTextWaitsForCommitAndGoesWithTheRecord)
{
    auto* name = control<QLineEdit>();
    auto* nto = control<QLineEdit>();
    binder.bind(name, u"NAME"_s);
    binder.bind(nto, u"NTO"_s);
    flights.open();

    typeInto(name, u"JONES"_s, false);
    typeInto(nto, u"2"_s); // another field's write leaves the typed name alone
    EXPECT_EQ(name->text(), u"JONES"_s);
    EXPECT_EQ(value("NAME"), u"SMITH"_s);
    binder.commitPending(); // as a form does before it posts from a shortcut
    flights.post();
    EXPECT_EQ(stored("NAME", u"G-AAAA"_s), u"JONES"_s);
    EXPECT_EQ(stored("NTO", u"G-AAAA"_s), 2);

    // Typed text belongs to the record it was typed into.
    struct Case
    {
        const char* what;
        bool editing; // another field was written first
        std::function<void()> act;
        bool kept;
    };
    const Case cases[] = {
        {"edit", false, [this] { flights.edit(); }, true},
        {"move", false, [this] { flights.next(); }, false},
        {"insert", false, [this] { flights.insert(); }, false},
        {"cancel", true, [this] { flights.cancel(); }, false},
        {"cancel before any write", false,
         [this] {
             flights.cancel();
             binder.discardPending();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flights.cancel();
        flights.first();
        if (c.editing)
            typeInto(nto, u"5"_s);
        typeInto(name, u"BROWN"_s, false);
        c.act();
        EXPECT_EQ(name->text(), c.kept ? u"BROWN"_s : value("NAME").toString());
        EXPECT_EQ(nto->text(), value("NTO").toString());
        binder.commitPending();
        EXPECT_EQ(value("NAME") == u"BROWN"_s, c.kept);
    }
}

TEST_F(FieldBinderTest, ReadOnlyFieldsAndControlsAreShownButNeverWritten)
{
    auto* name = control<QLineEdit>();
    auto* flag = control<QCheckBox>();
    auto* regist = control<QLineEdit>();
    binder.setReadOnly(u"name"_s);
    binder.bind(name, u"NAME"_s);
    binder.bind(flag, u"FLAG"_s);
    binder.bind(regist, u"REGIST"_s);
    binder.setReadOnly(flag);
    flights.open();
    EXPECT_EQ(name->text(), u"SMITH"_s);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(regist->isReadOnly());

    typeInto(name, u"JONES"_s);
    QTest::keyClick(flag, Qt::Key_Space);
    EXPECT_FALSE(flag->isChecked());
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    binder.setReadOnly(u"NAME"_s, false);
    EXPECT_FALSE(name->isReadOnly());
    typeInto(name, u"JONES"_s);
    EXPECT_EQ(value("NAME"), u"JONES"_s);
}

TEST_F(FieldBinderTest, DatasetOrControlMayGoFirst)
{
    auto table = std::make_unique<Table>(&fx.database);
    table->setTableName(u"FLIGHTS"_s);
    table->open();
    FieldBinder own(table.get());
    auto* name = control<QLineEdit>();
    auto* gone = control<QLineEdit>();
    own.bind(name, u"NAME"_s);
    own.bind(gone, u"REGIST"_s);
    delete gone;
    table->next();
    EXPECT_EQ(name->text(), QString());

    table.reset();
    typeInto(name, u"JONES"_s);
    EXPECT_EQ(name->text(), u"JONES"_s);
    own.commitPending();
}

TEST_F(FieldBinderTest, TypedComboTextKeepsToTheFieldWidthAndCase)
{
    auto* combo = control<QComboBox>();
    combo->setEditable(true);
    binder.bind(combo, u"REGIST"_s, true);
    flights.open();
    EXPECT_EQ(combo->lineEdit()->maxLength(), 7);
    typeInto(combo->lineEdit(), u"g-abcdefgh"_s);
    EXPECT_EQ(value("REGIST"), QVariant(u"G-ABCDE"_s));
    flights.cancel();
}
