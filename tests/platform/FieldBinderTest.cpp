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
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// gtest finds this through argument lookup on QVariant and uses it to print values in failure
// messages: "(null)" for a null value, otherwise the type name and the text.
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
    // Display example: 65 minutes gives 65/60 = 1 and 65%60 = 5, padded to two digits, so "1:05".
    return {
        .display =
            [](const QVariant& v) {
                // A null field shows as empty text rather than "0:00".
                if (v.isNull())
                    return QString();
                const int minutes = v.toInt();
                return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
            },
        .parse = [](const QString& text) -> QVariant {
            // Blank text parses to a null QVariant, so emptying the edit clears the field.
            if (text.trimmed().isEmpty())
                return {};
            const QStringList parts = text.trimmed().split(u':');
            bool hoursOk = false;
            bool minutesOk = false;
            const int hours = parts.value(0).toInt(&hoursOk);
            const int minutes = parts.value(1).toInt(&minutesOk);
            // parts.value(1) is an empty string when there is no ':', so its toInt fails. "1:75"
            // is refused because 75 > 59, and "1:2:3" because it splits into three parts. The
            // throw happens before any value reaches the dataset.
            if (parts.size() != 2 || !hoursOk || !minutesOk || minutes < 0 || minutes > 59)
                throw std::invalid_argument("not a time");
            // Example: "2:30" gives 2*60 + 30 = 150.
            return hours * 60 + minutes;
        }};
}

// Stands in for the program's reader of typed dates: day/month/year, or a refusal.
void readDayMonthYear(DateEdit& edit, const QString& text)
{
    // The d/M/yyyy format takes one- or two-digit days and months ("5/3/2023"), and trimming lets
    // " 1/12/2022" through. An impossible date such as 31/02/2024 yields an invalid QDate and is
    // refused.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw std::invalid_argument("not a date");
    // Sets the date only after a successful parse, so a refused text never reaches the edit's
    // date.
    edit.setDate(date);
}

// Replaces what the control holds by `text` as the pilot does: select all, type; Return finishes.
void typeInto(QWidget* control, const QString& text, bool finish = true)
{
    // Ctrl+A then Delete empties the control so the typed text replaces its contents. With finish
    // false, the text stays typed in the control and is not yet finished.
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
    // The first flight holds a name, 65 minutes and one take-off; the second holds only a date and
    // a registration. With the Date index, records come in date order. The reader is installed
    // through the class, so it applies to every DateEdit; the previous one is kept for TearDown to
    // restore.
    void SetUp() override
    {
        fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-AAAA"), QStringLiteral("SMITH"), 65, 1);
        fx.addFlight(QDate(2024, 2, 1), QStringLiteral("G-BBBB"));
        flights.setTableName(QStringLiteral("FLIGHTS"));
        flights.setIndexName(QStringLiteral("Date"));
        form.setLayout(new QVBoxLayout);
        m_savedReader = DateEdit::setTypedTextReader(readDayMonthYear);
    }

    // Restores the reader saved in SetUp so this fixture's parser does not carry into other tests.
    void TearDown() override { DateEdit::setTypedTextReader(m_savedReader); }

    // The layout parents each new control to `form`, which deletes it at teardown. A test that
    // deletes a control early also removes it from the form.
    template <class W> W* control()
    {
        auto* w = new W;
        form.layout()->addWidget(w);
        return w;
    }

    // The dataset's current value, which includes writes not yet posted; `stored` instead reads
    // the database by registration, so it sees only posted data.
    QVariant value(const char* field) const { return flights.value(QString::fromLatin1(field)); }
    QVariant stored(const char* field, const QString& regist)
    {
        return fx.database.scalar(
            QStringLiteral("SELECT %1 FROM FLIGHTS WHERE REGIST = :r").arg(QString::fromLatin1(field)),
            {{QStringLiteral("r"), regist}});
    }

    // Members are destroyed in reverse order: the binder goes first, then the form with its
    // controls, then the table, then the database both of them use.
    DbFixture fx;
    Table flights{&fx.database};
    QWidget form;
    FieldBinder binder{&flights};

private:
    DateEdit::TypedTextReader m_savedReader;
};

} // namespace

// Binding needs no open table: all six controls are empty before open and again after close.
// Showing records, refreshing after a direct SQL update (FLAG 1 as "Y", MINS 90.5) and changing
// the date format never take the dataset out of Browse. A new date format re-renders bound
// controls at once.
TEST_F(FieldBinderTest, ControlsFollowTheRecordWithoutWritingBack)
{
    auto* regist = control<QLineEdit>();
    auto* mins = control<QLineEdit>();
    auto* nto = control<QLineEdit>();
    auto* flag = control<QLineEdit>();
    auto* dateText = control<QLineEdit>();
    auto* date = control<DateEdit>();
    binder.setDateFormat(QStringLiteral("dd/MM/yyyy"));
    binder.bind(regist, QStringLiteral("REGIST"));
    binder.bind(mins, QStringLiteral("MINS"));
    binder.bind(nto, QStringLiteral("NTO"));
    binder.bind(flag, QStringLiteral("FLAG"));
    binder.bind(dateText, QStringLiteral("DATE"));
    binder.bind(date, QStringLiteral("DATE"));
    const auto shown = [&] {
        return QStringList{regist->text(), mins->text(),     nto->text(),
                           flag->text(),   dateText->text(), date->text()};
    };
    // QStringList(6) is six empty strings, one for each control.
    EXPECT_EQ(shown(), QStringList(6)); // bound before the table opened

    flights.open();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("G-AAAA"), QStringLiteral("65"), QStringLiteral("1"),
                                    QString(), QStringLiteral("01/01/2024"), QStringLiteral("01/01/2024")}));
    flights.next();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("G-BBBB"), QString(), QString(), QString(),
                                    QStringLiteral("01/02/2024"), QStringLiteral("01/02/2024")}));

    fx.database.execute(QStringLiteral("UPDATE FLIGHTS SET FLAG = 1, MINS = 90.5 WHERE REGIST = 'G-BBBB'"));
    flights.refresh();
    EXPECT_EQ(flag->text(), QStringLiteral("Y"));
    EXPECT_EQ(mins->text(), QStringLiteral("90.5"));

    binder.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dateText->text(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-01"));

    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    flights.close();
    EXPECT_EQ(shown(), QStringList(6));
}

// Each case types into a fresh edit bound to one field and finishes with Return. Typing the text
// already shown ("SMITH") writes nothing and leaves Browse. "65.0" is a different text for the
// value shown, so it still starts an edit, and after post it shows as "65". "y" stores true and
// shows "Y". Both dd/MM/yyyy and ISO dates are read, and the display keeps the binder's format.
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
        {"NAME", QStringLiteral("JONES"), QStringLiteral("JONES"), QStringLiteral("JONES"),
         Dataset::State::Edit},
        {"NAME", QStringLiteral("SMITH"), QStringLiteral("SMITH"), QStringLiteral("SMITH"),
         Dataset::State::Browse}, // as shown: not written
        {"NAME", QString(), QString(), QString(), Dataset::State::Edit},
        {"MINS", QStringLiteral("90.5"), 90.5, QStringLiteral("90.5"), Dataset::State::Edit},
        {"MINS", QStringLiteral("65.0"), 65.0, QStringLiteral("65"),
         Dataset::State::Edit}, // a different text of the same value
        {"NTO", QStringLiteral("3"), 3, QStringLiteral("3"), Dataset::State::Edit},
        {"NTO", QString(), QVariant(), QString(), Dataset::State::Edit},
        {"FLAG", QStringLiteral("y"), true, QStringLiteral("Y"), Dataset::State::Edit},
        {"DATE", QStringLiteral("05/03/2024"), QDate(2024, 3, 5), QStringLiteral("05/03/2024"),
         Dataset::State::Edit},
        {"DATE", QStringLiteral("2024-03-05"), QDate(2024, 3, 5), QStringLiteral("05/03/2024"),
         Dataset::State::Edit},
    };
    binder.setDateFormat(QStringLiteral("dd/MM/yyyy"));
    flights.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (QStringLiteral(" ") + c.typed).toStdString());
        auto* edit = control<QLineEdit>();
        binder.bind(edit, QString::fromLatin1(c.field));
        typeInto(edit, c.typed);
        EXPECT_EQ(flights.state(), c.state);
        EXPECT_EQ(value(c.field), c.value);
        // Posting re-reads the record, so the second check proves the value survived the write,
        // not just the edit buffer.
        flights.post(); // reads the record back from the file
        EXPECT_EQ(value(c.field), c.value);
        EXPECT_EQ(edit->text(), c.shownThen);
        // Puts the first record back by SQL and refreshes, so every case starts from the same
        // values and from Browse.
        fx.database.execute(
            QStringLiteral("UPDATE FLIGHTS SET NAME = 'SMITH', MINS = 65, NTO = 1, FLAG = NULL, "
                           "DATE = '2024-01-01' WHERE REGIST = 'G-AAAA'"));
        flights.refresh();
        // Deleted so later cases are not typing into or seeing a leftover control.
        delete edit;
    }
}

// Text typed without Return stays in the edit; moving focus to another control writes it. Focus
// changes need an active window, hence the wait before typing.
TEST_F(FieldBinderTest, LeavingTheEditWritesWhatWasTyped)
{
    auto* name = control<QLineEdit>();
    auto* other = control<QLineEdit>();
    binder.bind(name, QStringLiteral("NAME"));
    flights.open();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    name->setFocus();
    typeInto(name, QStringLiteral("JONES"), false);
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    other->setFocus();
    EXPECT_EQ(flights.state(), Dataset::State::Edit);
    EXPECT_EQ(value("NAME"), QStringLiteral("JONES"));
}

// PLANES starts empty, so the first typed value puts the dataset into Insert rather than Edit.
// Neither value was finished with Return, and commitPending writes both before the post.
TEST_F(FieldBinderTest, TypingIntoAnEmptyTableInsertsARecord)
{
    Table planes(&fx.database);
    planes.setTableName(QStringLiteral("PLANES"));
    planes.open();
    FieldBinder planeBinder(&planes);
    auto* regist = control<QLineEdit>();
    auto* type = control<QLineEdit>();
    planeBinder.bind(regist, QStringLiteral("REGIST"));
    planeBinder.bind(type, QStringLiteral("TYPE"));

    typeInto(regist, QStringLiteral("G-CCCC"), false);
    typeInto(type, QStringLiteral("PA28"), false);
    planeBinder.commitPending(); // both were pending when the first one started the insert
    EXPECT_EQ(planes.state(), Dataset::State::Insert);
    planes.post();
    EXPECT_EQ(fx.database.scalar(QStringLiteral("SELECT TYPE FROM PLANES WHERE REGIST = 'G-CCCC'")),
              QStringLiteral("PA28"));
    EXPECT_EQ(regist->text(), QStringLiteral("G-CCCC"));
}

// The maximum length follows the field width: 7 for REGIST and 15 for NAME. A numeric field keeps
// QLineEdit's default. With upperCase, "g-abcdefgh" is cut to 7 characters and shown and stored as
// "G-ABCDE". NAME, bound without it, keeps its small letters.
TEST_F(FieldBinderTest, UpperCaseEntryAndTheFieldWidthAsMaximumLength)
{
    fx.addFlight(QDate(2024, 3, 1), QStringLiteral("g-low"));
    auto* regist = control<QLineEdit>();
    auto* name = control<QLineEdit>();
    auto* mins = control<QLineEdit>();
    binder.bind(regist, QStringLiteral("REGIST"), {.upperCase = true});
    binder.bind(name, QStringLiteral("NAME"));
    binder.bind(mins, QStringLiteral("MINS"));
    flights.open();
    EXPECT_EQ(regist->maxLength(), 7);
    EXPECT_EQ(name->maxLength(), 15);
    EXPECT_EQ(mins->maxLength(), QLineEdit().maxLength());

    typeInto(regist, QStringLiteral("g-abcdefgh"));
    typeInto(name, QStringLiteral("Smith-Jones"));
    EXPECT_EQ(regist->text(), QStringLiteral("G-ABCDE"));
    EXPECT_EQ(value("REGIST"), QStringLiteral("G-ABCDE"));
    EXPECT_EQ(value("NAME"), QStringLiteral("Smith-Jones"));
    flights.cancel();

    // Old records may hold small letters: the edit shows capitals, and only looking changes nothing.
    flights.last();
    EXPECT_EQ(regist->text(), QStringLiteral("G-LOW"));
    // The capitals are only a display: committing writes nothing, so the record stays in Browse.
    binder.commitPending();
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
}

// A custom Format replaces the binder's own conversions: the stored 65 shows as "1:05", and typed
// "2:30" is stored as 150. A null on the next record shows empty.
TEST_F(FieldBinderTest, OwnDisplayAndParseOfAField)
{
    auto* mins = control<QLineEdit>();
    binder.bind(mins, QStringLiteral("MINS"), hoursAndMinutes());
    flights.open();
    EXPECT_EQ(mins->text(), QStringLiteral("1:05"));
    typeInto(mins, QStringLiteral("2:30"));
    EXPECT_EQ(value("MINS"), 150.0);
    flights.post();
    EXPECT_EQ(mins->text(), QStringLiteral("2:30"));
    flights.next();
    EXPECT_EQ(mins->text(), QString());
}

// Each refusal comes either from the dataset, as a DbError of the expected kind, or from the
// format's parse, as std::invalid_argument. In both cases it is reported once with the control as
// context, and the control and field keep their values. NTO refuses 40000 and the non-integer 2.5.
// A line-edit DATE refuses 31/02/2024, and FLAG refuses "maybe".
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
        {"NTO", QStringLiteral("40000"), DbError::Kind::FieldOutOfRange},
        {"NTO", QStringLiteral("2.5"), DbError::Kind::FieldOutOfRange},
        {"MINS", QStringLiteral("ten"), DbError::Kind::Constraint},
        {"DATE", QStringLiteral("31/02/2024"), DbError::Kind::Constraint},
        {"FLAG", QStringLiteral("maybe"), DbError::Kind::NotBoolean},
        // Typed text is held to the width, so the too-long value is a list item the pilot picks.
        {"REGIST", QStringLiteral("G-TOOLONG"), DbError::Kind::FieldTooLong, true},
        {"MINS", QStringLiteral("1:75"), std::nullopt, false, true},
    };
    binder.setDateFormat(QStringLiteral("dd/MM/yyyy"));
    flights.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (QStringLiteral(" ") + c.typed).toStdString());
        const QString field = QString::fromLatin1(c.field);
        QWidget* created = nullptr;
        QWidget* typedInto = nullptr;
        std::function<QString()> shown;
        if (c.combo) {
            auto* combo = control<QComboBox>();
            combo->setEditable(true);
            combo->addItems({QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"), c.typed});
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
        // setCurrentIndex alone is not a user pick, so `activated` is emitted as the pop-up list
        // would emit it.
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
            // Rethrows the captured exception so its type and kind can be checked; reaching
            // ADD_FAILURE means nothing was refused.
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
        // Cancel drops any edit state a refused DbError left behind, so the next case starts in
        // Browse.
        flights.cancel();
        delete created;
    }
}

// With "Y" and "N" given, only a stored "Y" checks the box; SMITH, null, "N" and "X" all leave it
// unchecked, and browsing them writes nothing. From null, Space stores "Y" and a second Space "N".
// FLAG, bound without values, stores 1 when checked.
TEST_F(FieldBinderTest, CheckBoxStoresTheValuesItStandsFor)
{
    fx.addFlight(QDate(2024, 3, 1), QStringLiteral("G-CCCC"), QStringLiteral("Y"));
    fx.addFlight(QDate(2024, 4, 1), QStringLiteral("G-DDDD"), QStringLiteral("N"));
    fx.addFlight(QDate(2024, 5, 1), QStringLiteral("G-EEEE"), QStringLiteral("X"));
    auto* yes = control<QCheckBox>();
    auto* flag = control<QCheckBox>();
    binder.bind(yes, QStringLiteral("NAME"), QStringLiteral("Y"), QStringLiteral("N"));
    binder.bind(flag, QStringLiteral("FLAG"));
    flights.open();

    QList<bool> checked;
    for (flights.first(); !flights.eof(); flights.next())
        checked << yes->isChecked();
    EXPECT_EQ(checked, (QList<bool>{false, false, true, false, false})); // SMITH, null, Y, N, X
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.first();
    flights.next(); // NAME and FLAG null
    QTest::keyClick(yes, Qt::Key_Space);
    EXPECT_EQ(value("NAME"), QStringLiteral("Y"));
    QTest::keyClick(yes, Qt::Key_Space);
    EXPECT_EQ(value("NAME"), QStringLiteral("N"));
    QTest::keyClick(flag, Qt::Key_Space);
    flights.post();
    EXPECT_EQ(stored("NAME", QStringLiteral("G-BBBB")), QStringLiteral("N"));
    EXPECT_EQ(stored("FLAG", QStringLiteral("G-BBBB")), 1);
    EXPECT_TRUE(flag->isChecked());
}

// NTO items carry data, so the record's value is matched against item data; REGIST items have
// none, so it is matched against item text. A value with no matching item (null, 3, G-DDDD) shows
// no choice. Re-picking the current item does not start an edit. From no choice, Down moves to the
// first item, so two Downs give "Two", or 2. On the second record Down moves REGIST from G-BBBB to
// G-CCCC.
TEST_F(FieldBinderTest, ComboBoxStoresItemDataOrText)
{
    fx.addFlight(QDate(2024, 3, 1), QStringLiteral("G-CCCC"), {}, {}, 4);
    fx.addFlight(QDate(2024, 4, 1), QStringLiteral("G-DDDD"), {}, {}, 3);
    auto* takeoffs = control<QComboBox>();
    takeoffs->addItem(QStringLiteral("One"), 1);
    takeoffs->addItem(QStringLiteral("Two"), 2);
    takeoffs->addItem(QStringLiteral("Four"), 4);
    auto* regist = control<QComboBox>();
    regist->addItems({QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"), QStringLiteral("G-CCCC")});
    binder.bind(takeoffs, QStringLiteral("NTO"));
    binder.bind(regist, QStringLiteral("REGIST"));
    flights.open();

    QStringList shown;
    for (flights.first(); !flights.eof(); flights.next())
        shown << takeoffs->currentText() + u'|' + regist->currentText();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("One|G-AAAA"), QStringLiteral("|G-BBBB"),
                                  QStringLiteral("Four|G-CCCC"), QStringLiteral("|")}));
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.first();
    Q_EMIT takeoffs->activated(takeoffs->currentIndex()); // the pilot picks the item already chosen
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    flights.next();
    QTest::keyClick(takeoffs, Qt::Key_Down); // from no choice to the first item
    QTest::keyClick(takeoffs, Qt::Key_Down);
    QTest::keyClick(regist, Qt::Key_Down);
    EXPECT_EQ(value("NTO"), 2);
    EXPECT_EQ(value("REGIST"), QStringLiteral("G-CCCC"));
}

// Typed text that equals an item's text stores the item's data when it has some ("Self" stores
// "SELF"), otherwise the text. Other text is stored as typed, and no item is added, so the count
// stays 2. The record's "SMITH" shows even though no item matches it.
TEST_F(FieldBinderTest, EditableComboBoxTakesTypedText)
{
    auto* name = control<QComboBox>();
    name->setEditable(true);
    name->addItem(QStringLiteral("Self"), QStringLiteral("SELF"));
    name->addItem(QStringLiteral("Jones"));
    binder.bind(name, QStringLiteral("NAME"));
    flights.open();
    EXPECT_EQ(name->currentText(), QStringLiteral("SMITH"));

    struct Case
    {
        QString typed;
        QString value;
    };
    for (const Case& c : {Case{QStringLiteral("Brown"), QStringLiteral("Brown")},
                          Case{QStringLiteral("Self"), QStringLiteral("SELF")},
                          Case{QStringLiteral("Jones"), QStringLiteral("Jones")}}) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(name->lineEdit(), c.typed);
        EXPECT_EQ(value("NAME"), c.value);
    }
    EXPECT_EQ(name->count(), 2);
}

// A form may fill, clear or read again a combo's list after the record is shown, as a lookup list
// read when first needed is: the combo goes on showing the record's value, or what the pilot is
// typing, and the record is not touched. QComboBox on its own makes the first item added to an
// empty list current, and clears the typed text with the list.
TEST_F(FieldBinderTest, AComboListChangedUnderARecordKeepsWhatItShows)
{
    auto* regist = control<QComboBox>();
    regist->setEditable(true);
    auto* takeoffs = control<QComboBox>();
    binder.bind(regist, QStringLiteral("REGIST"));
    binder.bind(takeoffs, QStringLiteral("NTO"));
    // REGIST is G-AAAA and NTO is 1 on the first record.
    flights.open(); // G-AAAA, one take-off: neither is the first item of its list

    const auto fill = [regist, takeoffs] {
        for (const char* item : {"G-0000", "G-AAAA", "G-BBBB"})
            regist->addItem(QString::fromLatin1(item));
        takeoffs->addItem(QStringLiteral("None"), 0);
        takeoffs->addItem(QStringLiteral("One"), 1);
    };
    const auto clear = [regist, takeoffs] {
        regist->clear();
        takeoffs->clear();
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* takeoffsShown;
    };
    const Case cases[] = {
        {"filled an item at a time", fill, "One"},
        {"filled at once",
         [regist, takeoffs] {
             regist->addItems({QStringLiteral("G-0000"), QStringLiteral("G-AAAA")});
             const auto item = [](const char* text, int data) {
                 auto* i = new QStandardItem(QString::fromLatin1(text));
                 i->setData(data, Qt::UserRole);
                 return i;
             };
             // Appending rows to the model adds them without QComboBox's own add methods, so the
             // binder must follow model changes too.
             qobject_cast<QStandardItemModel*>(takeoffs->model())
                 ->invisibleRootItem()
                 ->appendRows({item("None", 0), item("One", 1)});
         },
         "One"},
        {"read again",
         [fill, clear] {
             fill();
             clear();
             fill();
         },
         "One"},
        {"an item put before the one shown",
         [regist, takeoffs, fill] {
             fill();
             regist->insertItem(0, QStringLiteral("A-AAAA"));
             takeoffs->insertItem(0, QStringLiteral("Unknown"), -1);
         },
         "One"},
        {"the item shown taken out",
         [regist, takeoffs, fill] {
             fill();
             regist->removeItem(1);
             takeoffs->removeItem(1);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // Each case starts from emptied lists. takeoffs shows "One" while an item with data 1
        // exists, and empty text once that item is removed, while the editable REGIST keeps its
        // text.
        c.change();
        EXPECT_EQ(regist->currentText(), QStringLiteral("G-AAAA"));
        EXPECT_EQ(takeoffs->currentText(), QString::fromLatin1(c.takeoffsShown));
        binder.commitPending(); // as every command of a form does first
        EXPECT_EQ(flights.state(), Dataset::State::Browse);
    }

    // Text the pilot is typing stays, and is what the record takes.
    typeInto(regist->lineEdit(), QStringLiteral("G-NEW"), false);
    // Clearing and refilling the lists must keep the typed, uncommitted "G-NEW", and committing
    // must leave NTO at 1.
    clear();
    fill();
    EXPECT_EQ(regist->currentText(), QStringLiteral("G-NEW"));
    binder.commitPending();
    EXPECT_EQ(value("REGIST"), QStringLiteral("G-NEW"));
    EXPECT_EQ(value("NTO"), 1);
}

// A combo's list is changed from inside Qt (QComboBox::addItems), and the binder shows the record
// again as it changes. A record that cannot be read there (a field misspelt in the binding) is
// reported as the controls' slots report it: nothing is thrown through Qt.
TEST_F(FieldBinderTest, AListChangeWhoseRecordCannotBeReadIsReported)
{
    auto* combo = control<QComboBox>();
    combo->setEditable(true);
    binder.bind(combo, QStringLiteral("REGISTRATION"));
    // The open throws as the binder reads the misspelt field, yet the table stays open, so the
    // list change below still leads to a read of the record.
    EXPECT_THROW(flights.open(), DbError); // the binder shows the misspelt field as the table opens
    ASSERT_TRUE(flights.isOpen());

    nalvor::test::ReportedErrors reported;
    EXPECT_NO_THROW(combo->addItems({QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB")}));
    // At least one report, with the combo as context, and addItems itself does not throw.
    ASSERT_GE(reported.count(), 1);
    EXPECT_EQ(reported.context(0), combo);
    EXPECT_THROW(reported.rethrowFirst(), DbError);
}

// The index is cleared, so records come in the table's own order; the first one shown has
// 2024-01-01. A null date shows as empty text with an invalid date, and showing it leaves Browse.
// A calendar pick (setDate) writes at once; emptying the text and pressing Return stores null.
TEST_F(FieldBinderTest, DateEditShowsAndStoresNoDate)
{
    fx.database.execute(QStringLiteral("UPDATE FLIGHTS SET DATE = NULL WHERE REGIST = 'G-BBBB'"));
    auto* date = control<DateEdit>();
    binder.setDateFormat(QStringLiteral("dd/MM/yyyy"));
    binder.bind(date, QStringLiteral("DATE"));
    flights.setIndexName(QString());
    flights.open();
    EXPECT_EQ(date->text(), QStringLiteral("01/01/2024"));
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
    for (const auto& [typed, expected] : {std::pair{QStringLiteral("05/03/2024"), QDate(2024, 3, 5)},
                                          std::pair{QStringLiteral("14/09/2024"), QDate(2024, 9, 14)},
                                          std::pair{QStringLiteral("5/3/2023"), QDate(2023, 3, 5)},
                                          std::pair{QStringLiteral(" 1/12/2022"), QDate(2022, 12, 1)}}) {
        SCOPED_TRACE(typed.toStdString());
        const QVariant before = value("DATE");
        // Typed dates wait for Return, then the text is rewritten in the binder's format:
        // "5/3/2023" becomes "05/03/2023".
        typeInto(date, typed, false);
        EXPECT_EQ(value("DATE"), before);
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(value("DATE"), expected);
        EXPECT_EQ(date->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST_F(FieldBinderTest, ARefusedDateLeavesTheFieldAndTheEditAsTheyWere)
{
    auto* date = control<DateEdit>();
    binder.setDateFormat(QStringLiteral("dd/MM/yyyy"));
    binder.bind(date, QStringLiteral("DATE"));
    flights.open();
    // Two ways to finish the typing. Return goes through Qt, so its error arrives at the reporter
    // and is rethrown here for EXPECT_THROW. commitPending throws directly to its caller.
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
        // 31/02/2024 is refused by the reader before any write, so the field keeps 2024-01-01, the
        // edit shows it again, and the state stays Browse.
        typeInto(date, QStringLiteral("31/02/2024"), false);
        EXPECT_THROW(finish(), std::invalid_argument);
        EXPECT_EQ(value("DATE"), QDate(2024, 1, 1));
        EXPECT_EQ(date->text(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(flights.state(), Dataset::State::Browse);
    }
}

TEST_F(FieldBinderTest, ADateTheDatasetRefusesStopsWhoeverFinishedTheEditing)
{
    auto* date = control<DateEdit>();
    // The reader accepts the date, so the refusal here comes from the dataset as DbError and not
    // from parsing.
    binder.bind(date, QStringLiteral("NTO")); // a number: the dataset refuses any date
    flights.open();
    const QVariant before = value("NTO");

    // A command that commits first stops there.
    typeInto(date, QStringLiteral("5/3/2024"), false);
    EXPECT_THROW(binder.commitPending(), DbError);
    EXPECT_EQ(value("NTO"), before);
    // Cancel drops the edit state the refused write may have begun, so the Return case starts
    // clean.
    flights.cancel();

    // The pilot's Return: the program's reporter shows it.
    typeInto(date, QStringLiteral("5/3/2024"), false);
    nalvor::test::ReportedErrors reported;
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(reported.count(), 1);
    // The report names the DateEdit, so the program can point the pilot to the control where the
    // refused value was typed.
    EXPECT_EQ(reported.context(0), date);
    EXPECT_THROW(reported.rethrowFirst(), DbError);
    EXPECT_EQ(value("NTO"), before);
}

// Pending text in one control survives another field's write and reaches the record only on
// commitPending. In the cases, an explicit edit keeps the pending "BROWN". Moving, inserting, or
// cancelling after another field was written each drop it, and the control shows the record's
// value again. Cancelling in Browse leaves the text pending, and only discardPending drops it. The
// loop's cancel and first give every case the first record in Browse.
TEST_F(FieldBinderTest, PendingTextWaitsForCommitAndGoesWithTheRecord)
{
    auto* name = control<QLineEdit>();
    auto* nto = control<QLineEdit>();
    binder.bind(name, QStringLiteral("NAME"));
    binder.bind(nto, QStringLiteral("NTO"));
    flights.open();

    typeInto(name, QStringLiteral("JONES"), false);
    typeInto(nto, QStringLiteral("2")); // another field's write leaves the typed name alone
    EXPECT_EQ(name->text(), QStringLiteral("JONES"));
    EXPECT_EQ(value("NAME"), QStringLiteral("SMITH"));
    binder.commitPending(); // as a form does before it posts from a shortcut
    flights.post();
    EXPECT_EQ(stored("NAME", QStringLiteral("G-AAAA")), QStringLiteral("JONES"));
    EXPECT_EQ(stored("NTO", QStringLiteral("G-AAAA")), 2);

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
            typeInto(nto, QStringLiteral("5"));
        typeInto(name, QStringLiteral("BROWN"), false);
        c.act();
        EXPECT_EQ(name->text(), c.kept ? QStringLiteral("BROWN") : value("NAME").toString());
        EXPECT_EQ(nto->text(), value("NTO").toString());
        binder.commitPending();
        // commitPending after the act shows whether the pending text still existed: only kept text
        // can reach the record.
        EXPECT_EQ(value("NAME") == QStringLiteral("BROWN"), c.kept);
    }
}

// A field name marks a field read-only case-insensitively ("name" matches NAME), and can be given
// before binding; its line edit becomes read-only. A control can be made read-only on its own: the
// checkbox ignores Space. Typing into either writes nothing, and setReadOnly(field, false)
// restores writing.
TEST_F(FieldBinderTest, ReadOnlyFieldsAndControlsAreShownButNeverWritten)
{
    auto* name = control<QLineEdit>();
    auto* flag = control<QCheckBox>();
    auto* regist = control<QLineEdit>();
    binder.setReadOnly(QStringLiteral("name"));
    binder.bind(name, QStringLiteral("NAME"));
    binder.bind(flag, QStringLiteral("FLAG"));
    binder.bind(regist, QStringLiteral("REGIST"));
    binder.setReadOnly(flag);
    flights.open();
    EXPECT_EQ(name->text(), QStringLiteral("SMITH"));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(regist->isReadOnly());

    typeInto(name, QStringLiteral("JONES"));
    QTest::keyClick(flag, Qt::Key_Space);
    EXPECT_FALSE(flag->isChecked());
    EXPECT_EQ(flights.state(), Dataset::State::Browse);

    binder.setReadOnly(QStringLiteral("NAME"), false);
    EXPECT_FALSE(name->isReadOnly());
    typeInto(name, QStringLiteral("JONES"));
    EXPECT_EQ(value("NAME"), QStringLiteral("JONES"));
}

// Either side may be destroyed first. The deleted REGIST edit does not stop the binder from
// showing the next record, where NAME is empty. After the table itself is deleted, typing and
// commitPending do not crash, and the control just keeps its text.
TEST_F(FieldBinderTest, DatasetOrControlMayGoFirst)
{
    auto table = std::make_unique<Table>(&fx.database);
    table->setTableName(QStringLiteral("FLIGHTS"));
    table->open();
    FieldBinder own(table.get());
    auto* name = control<QLineEdit>();
    auto* gone = control<QLineEdit>();
    own.bind(name, QStringLiteral("NAME"));
    own.bind(gone, QStringLiteral("REGIST"));
    delete gone;
    table->next();
    EXPECT_EQ(name->text(), QString());

    table.reset();
    typeInto(name, QStringLiteral("JONES"));
    EXPECT_EQ(name->text(), QStringLiteral("JONES"));
    own.commitPending();
}

TEST_F(FieldBinderTest, TypedComboTextKeepsToTheFieldWidthAndCase)
{
    auto* combo = control<QComboBox>();
    combo->setEditable(true);
    // The bool argument turns on upper case, as `.upperCase = true` does in the Format form.
    binder.bind(combo, QStringLiteral("REGIST"), true);
    flights.open();
    // An editable combo's line edit gets the field width as its maximum length, so typed text is
    // cut and uppercased as a line edit's is.
    EXPECT_EQ(combo->lineEdit()->maxLength(), 7);
    typeInto(combo->lineEdit(), QStringLiteral("g-abcdefgh"));
    EXPECT_EQ(value("REGIST"), QVariant(QStringLiteral("G-ABCDE")));
    flights.cancel();
}
