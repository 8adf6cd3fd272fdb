// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "ExcelExport.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <zip.h>

using nalvor::exportToWorkbook;
using nalvor::tableDef;
using nalvor::db::Database;
using nalvor::db::Dataset;
using nalvor::db::FieldType;
using nalvor::db::Table;
using nalvor::test::TempDataFolder;

namespace {

// ---- Reading a workbook back -------------------------------------------------------------------

QByteArray zipEntry(const QString& path, const char* name)
{
    // zipEntry opens the archive, finds the entry's size with zip_stat, and reads the whole entry.
    // A failure at any step is recorded against the test, and the function still returns, so
    // readers get empty or partial data.
    int error = 0;
    // zip_discard closes the archive without writing anything back to the workbook.
    std::unique_ptr<zip_t, void (*)(zip_t*)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error), zip_discard);
    if (!archive) {
        ADD_FAILURE() << path.toStdString() << " is not a zip archive (libzip error " << error << ")";
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), name, 0, &stat) != 0) {
        ADD_FAILURE() << "the workbook has no " << name;
        return {};
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive.get(), name, 0), zip_fclose);
    // The buffer is sized to the entry's uncompressed size; a read that returns fewer bytes is a
    // failure.
    QByteArray data(qsizetype(stat.size), '\0');
    if (!file || zip_fread(file.get(), data.data(), stat.size) != zip_int64_t(stat.size))
        ADD_FAILURE() << "cannot read " << name;
    return data;
}

struct Cell
{
    // A number cell may also carry "n"; Workbook::shown treats it like an empty type.
    QString type;  // the cell's t attribute: "s" for a shared text, empty for a number
    QString value; // a shared text is resolved
    // hasValue separates a styled cell with no v element from a cell whose value is an empty text.
    bool hasValue = false;
    // This is the cell's index into the cellXfs list of cellStyles.
    int style = 0;
};

struct CellStyle
{
    bool bold = false;
    bool thinBorder = false; // on all four sides
    QString numberFormat;
};

// For "AB12", the letters give A=1 and B=2, so 1*26+2=28, and the result is column 27 counting
// from 0. Reading stops at the first digit.
int columnOf(QStringView reference)
{
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

void expectWellFormed(const QXmlStreamReader& xml, const char* part)
{
    EXPECT_FALSE(xml.hasError()) << part << ": " << xml.errorString().toStdString();
}

// Each si element starts a new entry, and every t inside it is appended. A text split into runs is
// joined, and list positions match the sheet's shared-string indices.
QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(QString());
        else if (xml.isStartElement() && xml.name() == u"t" && !strings.isEmpty())
            strings.last() += xml.readElementText();
    }
    expectWellFormed(xml, "xl/sharedStrings.xml");
    return strings;
}

// The function makes one pass over styles.xml. Fonts and borders are collected in order, so their
// positions are the ids that cellXfs entries use. Each xf under cellXfs becomes one CellStyle,
// resolved against those lists.
std::vector<CellStyle> cellStyles(const QByteArray& data)
{
    std::map<QString, QString> numberFormats; // by id
    std::vector<bool> boldFonts;
    std::vector<bool> thinBorders;
    std::vector<CellStyle> styles;
    QXmlStreamReader xml(data);
    QString sectionName;
    int thinSides = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // The border is recorded at its end tag, when all of its sides have been counted.
        if (xml.isEndElement() && xml.name() == u"border")
            thinBorders.push_back(thinSides == 4);
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        const QStringView name = xml.name();
        // The current section is tracked so that b and side elements are counted only inside fonts
        // and borders, and only cellXfs entries become styles.
        if (name == u"numFmts" || name == u"fonts" || name == u"borders" || name == u"cellXfs" ||
            name == u"cellStyleXfs" || name == u"fills" || name == u"cellStyles" || name == u"dxfs")
            sectionName = name.toString();
        if (name == u"numFmt")
            numberFormats[attributes.value(QLatin1StringView("numFmtId")).toString()] =
                attributes.value(QLatin1StringView("formatCode")).toString();
        else if (name == u"font")
            boldFonts.push_back(false);
        else if (name == u"b" && sectionName == u"fonts" && !boldFonts.empty())
            boldFonts.back() = true;
        else if (name == u"border")
            thinSides = 0;
        else if ((name == u"left" || name == u"right" || name == u"top" || name == u"bottom") &&
                 sectionName == u"borders" && attributes.value(QLatin1StringView("style")) == u"thin")
            ++thinSides;
        else if (name == u"xf" && sectionName == u"cellXfs") {
            CellStyle style;
            const auto font = size_t(attributes.value(QLatin1StringView("fontId")).toInt());
            const auto border = size_t(attributes.value(QLatin1StringView("borderId")).toInt());
            style.bold = font < boldFonts.size() && boldFonts[font];
            style.thinBorder = border < thinBorders.size() && thinBorders[border];
            const QString format = attributes.value(QLatin1StringView("numFmtId")).toString();
            // A numFmtId with no custom format is kept as the id text itself.
            style.numberFormat = numberFormats.contains(format) ? numberFormats[format] : format;
            styles.push_back(style);
        }
    }
    expectWellFormed(xml, "xl/styles.xml");
    return styles;
}

// The first sheet: rows by number (from 1), each a map of cells by column (from 0).
struct Workbook
{
    // These are the rows of the first sheet, by number from 1, each a map of cells by column from
    // 0.
    std::map<int, std::map<int, Cell>> rows;
    std::vector<CellStyle> styles;

    const Cell* cell(int row, int column) const
    {
        const auto r = rows.find(row);
        if (r == rows.end())
            return nullptr;
        const auto c = r->second.find(column);
        return c == r->second.end() ? nullptr : &c->second;
    }
    CellStyle styleOf(int row, int column) const
    {
        const Cell* c = cell(row, column);
        // A missing cell, or a style index beyond the list, gives a default style with no bold,
        // border or format.
        return c && size_t(c->style) < styles.size() ? styles[size_t(c->style)] : CellStyle();
    }

    // What a reader of the sheet sees in a cell: "text:...", "number:...", "date:<serial>" (a
    // number shown as day/month/year), "" for an empty cell; any other kind of cell names its type.
    QString shown(int row, int column) const
    {
        const Cell* c = cell(row, column);
        if (!c || !c->hasValue)
            return {};
        if (c->type == u"s")
            return QStringLiteral("text:") + c->value;
        if (!c->type.isEmpty() && c->type != u"n")
            return c->type + QLatin1Char(':') + c->value;
        // Fifteen significant digits show a stored 123.45 as "123.45", without binary noise.
        const QString number = QString::number(c->value.toDouble(), 'g', 15);
        const bool isDate = styleOf(row, column).numberFormat == u"dd/mm/yyyy";
        return (isDate ? QStringLiteral("date:") : QStringLiteral("number:")) + number;
    }
    // A missing cell appears as an empty string, so rows compare position by position.
    QStringList shownRow(int row, int columns) const
    {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << shown(row, c);
        return cells;
    }
};

Workbook readWorkbook(const QString& path)
{
    Workbook workbook;
    // Shared strings and styles are read first, because each cell of the sheet refers to them by
    // index.
    const QStringList strings = sharedStrings(zipEntry(path, "xl/sharedStrings.xml"));
    workbook.styles = cellStyles(zipEntry(path, "xl/styles.xml"));
    QXmlStreamReader xml(zipEntry(path, "xl/worksheets/sheet1.xml"));
    int row = 0;
    Cell* cell = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"row") {
            row = attributes.value(QLatin1StringView("r")).toInt();
            // Making the entry records a row even if it has no cells, so the last row number can
            // be checked.
            workbook.rows[row];
        } else if (xml.name() == u"c") {
            // The pointer stays valid while later rows and cells are added, since std::map
            // insertion does not move existing elements.
            cell = &workbook.rows[row][columnOf(attributes.value(QLatin1StringView("r")))];
            cell->type = attributes.value(QLatin1StringView("t")).toString();
            cell->style = attributes.value(QLatin1StringView("s")).toInt();
        } else if (xml.name() == u"v" && cell) {
            cell->value = xml.readElementText();
            cell->hasValue = true;
            if (cell->type == u"s") {
                const int i = cell->value.toInt();
                cell->value =
                    i >= 0 && i < strings.size() ? strings[i] : QStringLiteral("(no shared string)");
            }
        }
    }
    expectWellFormed(xml, "xl/worksheets/sheet1.xml");
    return workbook;
}

QStringList entries(const QString& folder)
{
    // Hidden entries are listed too, so a leftover temporary file would show. The names come
    // sorted for comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker makes an unreadable or absent file differ from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// writeFile is void, so a failing ASSERT ends only this helper, not the test.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// ---- The flights exported ----------------------------------------------------------------------

// One field of a flight as stored and the cell the workbook shows for it.
struct FieldCase
{
    const char* field;
    QVariant stored;
    const char* shown; // as Workbook::shown renders it, in UTF-8
};

// Inserted in this order; the Date index shows the flight without a date first, then by date.
const std::vector<std::vector<FieldCase>> kFlights = {
    {
        {"DATE", QStringLiteral("2024-03-07"), "date:45358"},
        {"TYPE", QStringLiteral("C152"), "text:C152"},
        {"REGIST", QStringLiteral("G-WXYZ"), "text:G-WXYZ"},
        {"CAPT", QStringLiteral("Müller"), "text:Müller"},
        {"DP2", 60, "number:60"},
        {"DDUR", 60, "number:60"},
        {"COST", 88, "number:88"},
        {"S_CREW", 0, "text:False"},
        {"REMARKS", QStringLiteral("]]> \"x\" 'y' </row>"), "text:]]> \"x\" 'y' </row>"},
    },
    {
        // Empty texts, zero counts and null numbers, dates and flags.
        {"REGIST", QStringLiteral(""), ""},
        {"REMARKS", QStringLiteral(""), ""},
        {"NLDG", 0, "number:0"},
    },
    {
        {"DATE", QStringLiteral("2024-03-05"), "date:45356"},
        {"TYPE", QStringLiteral("PA28"), "text:PA28"},
        {"REGIST", QStringLiteral("G-ABCD"), "text:G-ABCD"},
        {"CAPT", QStringLiteral("SELF"), "text:SELF"},
        {"COPILOT", QStringLiteral("Smith & <Jones>"), "text:Smith & <Jones>"},
        {"FROM", QStringLiteral("ZÜRICH"), "text:ZÜRICH"},
        {"TO", QStringLiteral("LFPG"), "text:LFPG"},
        {"DEP", QStringLiteral("08:30"), "text:08:30"},
        {"ARR", QStringLiteral("09:45"), "text:09:45"},
        {"CAT", QStringLiteral("SEP"), "text:SEP"},
        {"DP1", 75, "number:75"},
        {"NP1", 30, "number:30"},
        {"DDUR", 75, "number:75"},
        {"NDUR", 30, "number:30"},
        {"RLF", 0, "number:0"},
        {"COST", 123.45, "number:123.45"},
        {"I_A", 0, "text:False"},
        {"ILS1", 2, "number:2"},
        {"NTO", 1, "number:1"},
        {"NLDG", 2, "number:2"},
        {"DTO", 1, "number:1"},
        {"DLDG", 1, "number:1"},
        {"S_CREW", 1, "text:True"},
        {"AUTOLANDS", 0, "number:0"},
    },
};
// The flight without a date comes first, then 5 March, then 7 March; their serials, 45356 and
// 45358, are two days apart.
const size_t kFlightInRow[] = {1, 2, 0}; // kFlights by the order of the Date index

// This is the number of fields in LOGBOOK1's definition; the first test checks it against the
// captions.
constexpr int kStoredFields = 40;
// Row 1 holds the title, row 2 the captions, and row 3 stays empty.
constexpr int kFirstRecordRow = 4; // as the sheet numbers rows

const QString& title()
{
    // The title holds non-ASCII letters and &, < and >, so it must survive XML escaping.
    static const QString text = QStringLiteral("Flights of Å. Brønn & Co <2024>");
    return text;
}

// An installed data folder with the flights, and the flights table open on the Date index.
class ExcelExportTest : public ::testing::Test
{
protected:
    // SetUp creates the installed tables, opens the database and inserts all of kFlights. It only
    // names the table and index without opening the Table, so each test can add filters or
    // calculated fields before calling open.
    void SetUp() override
    {
        nalvor::createMissingTableFiles(data.path(), nalvor::installedTables());
        db.open(data.path(), nalvor::programTables());
        for (const auto& flight : kFlights)
            addFlight(flight);
        flights.setTableName(QStringLiteral("LOGBOOK1"));
        flights.setIndexName(QStringLiteral("Date"));
    }

    // addFlight inserts only the listed fields with named parameters p0, p1 and so on; every other
    // field keeps its default.
    void addFlight(const std::vector<FieldCase>& fields)
    {
        QStringList columns;
        QStringList parameters;
        QVariantMap values;
        for (const FieldCase& f : fields) {
            const QString parameter = QStringLiteral("p%1").arg(values.size());
            // Names such as FROM and TO are SQL keywords, so every column name is quoted.
            columns << nalvor::db::quoteName(QString::fromLatin1(f.field));
            parameters << QLatin1Char(':') + parameter;
            values[parameter] = f.stored;
        }
        db.execute(QStringLiteral("INSERT INTO LOGBOOK1 (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
                   values);
    }

    // expectedRow starts with 40 empty cells and places each shown value at its field's position
    // in the table definition, the same order as the sheet's columns.
    QStringList expectedRow(const std::vector<FieldCase>& fields) const
    {
        QStringList cells(kStoredFields);
        for (const FieldCase& f : fields)
            cells[tableDef(QStringLiteral("LOGBOOK1")).fieldIndex(QString::fromLatin1(f.field))] =
                QString::fromUtf8(f.shown);
        return cells;
    }

    TempDataFolder data;
    // A separate output folder holds only what the export writes.
    TempDataFolder out;
    Database db;
    // flights is declared after db, so db is constructed first and the pointer refers to a built
    // object.
    Table flights{&db};
    const QString path = out.file(QStringLiteral("flights.xlsx"));
};

} // namespace

TEST_F(ExcelExportTest, WritesTitleCaptionsAndEveryFieldOfEachRecordInTheDatasetOrder)
{
    flights.open();
    // The return value is the number of records written.
    ASSERT_EQ(exportToWorkbook(flights, path, title()), 3);
    // Only the workbook remains, and no temporary file is left beside it.
    EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("flights.xlsx")});

    const Workbook sheet = readWorkbook(path);
    EXPECT_EQ(sheet.shownRow(1, kStoredFields),
              QStringList{QStringLiteral("text:") + title()} + QStringList(kStoredFields - 1));
    QStringList captions;
    for (const auto& field : tableDef(QStringLiteral("LOGBOOK1")).fields)
        captions << QStringLiteral("text:") + field.name;
    ASSERT_EQ(captions.size(), kStoredFields);
    // One column past the stored fields is checked to be empty, so no extra caption is written.
    EXPECT_EQ(sheet.shownRow(2, kStoredFields + 1), captions + QStringList(1));
    EXPECT_EQ(sheet.shownRow(3, kStoredFields), QStringList(kStoredFields));
    for (size_t i = 0; i < std::size(kFlightInRow); ++i) {
        const int row = kFirstRecordRow + int(i);
        SCOPED_TRACE(row);
        EXPECT_EQ(sheet.shownRow(row, kStoredFields + 1),
                  expectedRow(kFlights[kFlightInRow[i]]) + QStringList(1));
    }
    ASSERT_FALSE(sheet.rows.empty());
    // The last row is 6, so nothing is written below the three records.
    EXPECT_EQ(sheet.rows.rbegin()->first, kFirstRecordRow + 2);
}

TEST_F(ExcelExportTest, TitleAndCaptionsAreBoldAndEveryCaptionAndDataCellIsFramed)
{
    flights.open();
    ASSERT_EQ(exportToWorkbook(flights, path, title()), 3);
    const Workbook sheet = readWorkbook(path);
    EXPECT_TRUE(sheet.styleOf(1, 0).bold);
    // These are the caption row and the three record rows; the title in row 1 is not framed.
    for (int row : {2, 4, 5, 6}) {
        for (int column = 0; column < kStoredFields; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            ASSERT_NE(sheet.cell(row, column), nullptr); // empty ones too, so the lines run through
            EXPECT_TRUE(sheet.styleOf(row, column).thinBorder);
            EXPECT_EQ(sheet.styleOf(row, column).bold, row == 2);
        }
    }
}

// Calculated fields are filled per record by onCalcFields and are written in the two columns after
// the 40 stored ones.
TEST_F(ExcelExportTest, CalculatedFieldsFollowTheStoredOnes)
{
    flights.addCalculatedField({QStringLiteral("BLOCK"), FieldType::Float, 0});
    flights.addCalculatedField({QStringLiteral("ROUTE"), FieldType::Text, 40});
    flights.events.onCalcFields = [](Dataset& ds) {
        ds.setValue(QStringLiteral("BLOCK"), ds.fieldByName(QStringLiteral("DDUR")).asFloat() +
                                                 ds.fieldByName(QStringLiteral("NDUR")).asFloat());
        if (!ds.fieldByName(QStringLiteral("FROM")).isNull())
            ds.setValue(QStringLiteral("ROUTE"), ds.fieldByName(QStringLiteral("FROM")).asString() +
                                                     QStringLiteral("-") +
                                                     ds.fieldByName(QStringLiteral("TO")).asString());
    };
    flights.open();
    ASSERT_EQ(exportToWorkbook(flights, path, title()), 3);

    const Workbook sheet = readWorkbook(path);
    // BLOCK is DDUR + NDUR: 75 + 30 = 105 for the PA28 flight, 60 for the C152 flight, and 0 for
    // the flight with neither. ROUTE stays empty where FROM is null.
    const QStringList calculated[] = {
        {QStringLiteral("text:BLOCK"), QStringLiteral("text:ROUTE")},
        {QStringLiteral("number:0"), QString()},
        {QStringLiteral("number:105"), QStringLiteral("text:ZÜRICH-LFPG")},
        {QStringLiteral("number:60"), QString()},
    };
    for (int i = 0; i < 4; ++i) {
        // Entry 0 is the caption row 2; entries 1 to 3 are record rows 4 to 6.
        const int row = i == 0 ? 2 : kFirstRecordRow + i - 1;
        SCOPED_TRACE(row);
        EXPECT_EQ(sheet.shownRow(row, kStoredFields + 2).mid(kStoredFields), calculated[i]);
    }
}

// The filter leaves only the added flight dated 31 December 1899, which is written as
// day/month/year text rather than a date number.
TEST_F(ExcelExportTest, ADateBeforeExcelsFirstDayIsWrittenAsText)
{
    addFlight({{"DATE", QStringLiteral("1899-12-31"), ""}});
    flights.setFilter(QStringLiteral("\"DATE\" < :first"),
                      {{QStringLiteral("first"), QStringLiteral("1900-01-01")}});
    flights.setFiltered(true);
    flights.open();
    ASSERT_EQ(exportToWorkbook(flights, path, title()), 1);
    EXPECT_EQ(readWorkbook(path).shown(kFirstRecordRow, 0), QStringLiteral("text:31/12/1899"));
}

// Export walks the dataset, yet the row position and record id from before the call must hold
// afterwards.
TEST_F(ExcelExportTest, LeavesTheCurrentRecordWhereItWas)
{
    flights.open();
    for (int current : {0, 1, 2}) {
        SCOPED_TRACE(current);
        flights.setCurrentRow(current);
        const qint64 id = flights.recordId();
        ASSERT_EQ(exportToWorkbook(flights, path, title()), 3);
        EXPECT_EQ(flights.currentRow(), current);
        EXPECT_EQ(flights.recordId(), id);
        EXPECT_FALSE(flights.eof());
    }
}

// When there are no records, nothing is created or replaced: an existing file stays untouched even
// when it is itself the target.
TEST_F(ExcelExportTest, AnEmptyDatasetWritesNothing)
{
    flights.setFilter(QStringLiteral("\"DATE\" > :after"),
                      {{QStringLiteral("after"), QStringLiteral("2099-12-31")}});
    flights.setFiltered(true);
    flights.open();
    ASSERT_TRUE(flights.isEmpty());
    writeFile(out.file(QStringLiteral("earlier.xlsx")), "an earlier export");

    EXPECT_EQ(exportToWorkbook(flights, path, title()), 0);
    EXPECT_EQ(exportToWorkbook(flights, out.file(QStringLiteral("earlier.xlsx")), title()), 0);
    EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("earlier.xlsx")});
    EXPECT_EQ(contents(out.file(QStringLiteral("earlier.xlsx"))), "an earlier export");
}

// An existing file at the target is replaced by the new workbook, and no other entry is left.
TEST_F(ExcelExportTest, ACompleteWorkbookReplacesAnEarlierFile)
{
    writeFile(path, "an earlier export");
    flights.open();
    ASSERT_EQ(exportToWorkbook(flights, path, title()), 3);
    EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("flights.xlsx")});
    EXPECT_EQ(readWorkbook(path).shown(kFirstRecordRow + 1, 0), QStringLiteral("date:45356"));
}

// Each failure must throw a runtime_error whose message starts with the target. It must leave the
// folder's entries and any earlier file as they were, and restore the current row.
TEST_F(ExcelExportTest, AFailureThrowsAndLeavesTheFolderAsItWas)
{
    struct Case
    {
        const char* name;
        QString target;                              // in the output folder
        std::function<void(const QString&)> prepare; // given the target's full path
        QStringList left;                            // the output folder's entries afterwards
        // An empty reason matches any message.
        const char* reason;                          // part of the message, when it is ours
    };
    const Case cases[] = {
        {"the folder does not exist", QStringLiteral("missing/flights.xlsx"), [](const QString&) {},
         QStringList(), "does not exist"},
        {"the temporary name is taken by a folder",
         QStringLiteral("flights.xlsx"),
         [](const QString& target) {
             writeFile(target, "an earlier export");
             // A folder taking the target + ".tmp" name blocks the export, which writes there
             // before replacing the target.
             QDir().mkdir(target + QStringLiteral(".tmp"));
         },
         {QStringLiteral("flights.xlsx"), QStringLiteral("flights.xlsx.tmp")},
         ""},
        {"the target is a folder",
         QStringLiteral("flights.xlsx"),
         [](const QString& target) { QDir().mkdir(target); },
         {QStringLiteral("flights.xlsx")},
         ""},
    };
    flights.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const QString target = folder.file(c.target);
        c.prepare(target);
        const QByteArray before = contents(target);
        // Moving to row 1 before each case checks that the row is restored after a throw as well.
        flights.setCurrentRow(1);

        try {
            exportToWorkbook(flights, target, title());
            // This line is reached only if exportToWorkbook returned normally.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            const QString expected = QStringLiteral("The workbook %1 cannot be written: ").arg(target);
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(expected)) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1StringView(c.reason))) << e.what();
        }
        EXPECT_EQ(entries(folder.path()), c.left);
        EXPECT_EQ(contents(target), before);
        EXPECT_EQ(flights.currentRow(), 1);
    }
}
