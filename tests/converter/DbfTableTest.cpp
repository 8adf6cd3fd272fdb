// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbfTable.h"

#include "converter/OldTables.h"
#include "support/TempDataFolder.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace nalvor::conv {
namespace {

using test::OldField;
using test::OldRecord;
using test::writeOldTable;

// All cases share one single-record table, so table column i lines up with case i, and a refused
// value must not stop the others from being read.
TEST(DbfTable, ConvertsEachKindOfField)
{
    struct Case
    {
        OldField field;
        QByteArray raw;
        QVariant expected; // invalid: the value is refused
    };
    // A default QVariant is invalid and marks a refusal, whereas a QVariant built from a metatype
    // is valid but null and marks an accepted blank of that type.
    const QVariant refused;
    const std::vector<Case> cases = {
        {{"ACCENTS", 'C', 12}, "Z\xFCrich \x80\x9F", QStringLiteral(u"Zürich €Ÿ")},
        {{"LEADING", 'C', 8}, "  SELF", QStringLiteral("  SELF")},
        {{"BLANK", 'C', 5}, "", QString()},
        {{"DATE", 'D', 8}, "20240229", QDate(2024, 2, 29)},
        {{"NODATE", 'D', 8}, "", QVariant(QMetaType::fromType<QDate>())},
        {{"BADDATE", 'D', 8}, "20231345", refused},
        {{"TRUE", 'L', 1}, "T", true},
        {{"YES", 'L', 1}, "y", true},
        {{"FALSE", 'L', 1}, "f", false},
        {{"NO", 'L', 1}, "N", false},
        {{"UNKNOWN", 'L', 1}, "?", QVariant(QMetaType::fromType<bool>())},
        {{"BADLOGIC", 'L', 1}, "X", refused},
        {{"WHOLE", 'N', 6}, "    75", qint64(75)},
        {{"NEGATIVE", 'N', 6}, "   -12", qint64(-12)},
        {{"MONEY", 'N', 10, 2}, "    123.45", 123.45},
        {{"FLOAT", 'F', 10, 3}, "     0.125", 0.125},
        {{"NONUMBER", 'N', 6}, "", QVariant(QMetaType::fromType<qint64>())},
        {{"BADNUMBER", 'N', 6}, "  12x4", refused},
    };
    test::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("kinds.dbf"));
    std::vector<OldField> fields;
    OldRecord record;
    for (const Case& c : cases) {
        fields.push_back(c.field);
        record.values.push_back(c.raw);
    }
    // The raw bytes go straight into the file, so the high bytes in ACCENTS must come out of the
    // reader as the expected characters.
    writeOldTable(path, fields, {record});

    DbfTable table(path);
    ASSERT_EQ(table.recordCount(), 1);
    // read() loads the record so that value() can convert its fields afterwards.
    ASSERT_TRUE(table.read(0));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.field.name);
        EXPECT_EQ(table.fields()[i].name, QLatin1String(c.field.name));
        if (!c.expected.isValid()) {
            EXPECT_THROW(table.value(int(i)), ConvError);
            continue;
        }
        const QVariant value = table.value(int(i));
        // Blanks are checked only for being null, so their type is not compared here.
        if (c.expected.isNull()) {
            EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
            continue;
        }
        // The type is compared on its own so that, for example, a whole number returned as a
        // double fails even where the two values might compare equal.
        EXPECT_EQ(value.typeId(), c.expected.typeId());
        EXPECT_EQ(value, c.expected) << value.toString().toStdString();
    }
}

TEST(DbfTable, MarksDeletedRecords)
{
    test::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("LOGBOOK2.dbf"));
    // The true in the second record marks it deleted.
    writeOldTable(path, {{"REGIST", 'C', 7}}, {{{"G-AAAA"}}, {{"G-BBBB"}, true}, {{"G-CCCC"}}});
    DbfTable table(path);
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_TRUE(table.read(0));
    // read() returns false for a deleted record.
    EXPECT_FALSE(table.read(1));
    EXPECT_TRUE(table.read(2));
    // After three reads, value() answers from record 2, the last one read.
    EXPECT_EQ(table.value(0), QStringLiteral("G-CCCC"));
}

// Byte offsets of a DBF header: record count (4), header length (8), record length (10); field
// descriptors from 32, each 32 bytes, closed by 0x0D.
void patch(const QString& path, qint64 offset, const QByteArray& bytes)
{
    // The file is opened read-write, so every byte outside the patched range stays as written.
    QFile file(path);
    // An ASSERT in this void helper only returns from the helper, and the calling test goes on to
    // the construction check.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(DbfTable, RefusesMemoFieldsAndHeadersThatDoNotFitTheFile)
{
    struct Case
    {
        const char* what;
        std::vector<OldField> fields;
        // spoil damages the written file. It is left empty for the memo case, which must be
        // refused even when the file is intact.
        std::function<void(const QString& path)> spoil;
    };
    const std::vector<OldField> plain = {{"NAME", 'C', 10}, {"COUNT", 'N', 4}};
    const std::vector<Case> cases = {
        {"memo field", {{"NAME", 'C', 10}, {"NOTES", 'M', 10}}, {}},
        {"record length too long", plain, [](const QString& p) { patch(p, 10, QByteArray("\x20\x00", 2)); }},
        {"record length too short", plain, [](const QString& p) { patch(p, 10, QByteArray("\x05\x00", 2)); }},
        {"header length past the file", plain,
         [](const QString& p) { patch(p, 8, QByteArray("\xFF\x7F", 2)); }},
        {"field list without its end", plain,
         [](const QString& p) { patch(p, 32 + 2 * 32, QByteArray(1, 'X')); }},
        {"more records than the file holds", plain,
         [](const QString& p) { patch(p, 4, QByteArray("\x10\x27\x00\x00", 4)); }},
        {"file cut short", plain, [](const QString& p) { QFile::resize(p, QFileInfo(p).size() - 20); }},
        {"no file", plain, [](const QString& p) { QFile::remove(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so a removed or truncated file cannot leak into the next
        // case.
        test::TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("old.dbf"));
        writeOldTable(path, c.fields, {{{"AB", "1"}}, {{"CD", "2"}}, {{"EF", "3"}}});
        if (c.spoil)
            c.spoil(path);
        // Constructing the table must throw, so each of these faults is caught when the table is
        // opened, before any record is read.
        EXPECT_THROW(DbfTable{path}, ConvError);
    }
}

} // namespace
} // namespace nalvor::conv
