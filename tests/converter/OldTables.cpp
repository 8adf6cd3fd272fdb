// SPDX-License-Identifier: GPL-3.0-or-later
#include "OldTables.h"

#include <QFile>

#include <gtest/gtest.h>
#include <shapefil.h>

namespace nalvor::test {

// Creates the xBase file at path, adds the fields in the order given and writes each record's
// texts into them by position, so value i lands in field i. A failed assertion returns from this
// function only, so the caller's test goes on running.
void writeOldTable(const QString& path, const std::vector<OldField>& fields,
                   const std::vector<OldRecord>& records)
{
    // QFile::encodeName turns the path into the file system's 8-bit encoding, which shapelib's
    // char path needs.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
    ASSERT_NE(dbf, nullptr) << path.toStdString();
    for (const OldField& f : fields)
        ASSERT_GE(DBFAddNativeFieldType(dbf, f.name, f.type, f.width, f.decimals), 0) << f.name;
    for (size_t r = 0; r < records.size(); ++r) {
        const int row = int(r);
        for (size_t i = 0; i < fields.size(); ++i) {
            // A record with fewer values than there are fields gets an empty text for each missing
            // field, which leaves that field blank.
            const QByteArray value = i < records[r].values.size() ? records[r].values[i] : QByteArray();
            // Writing directly stores the raw text as it stands, without shapelib's typed
            // formatting, so dates, numbers and logicals keep exactly the characters given; the
            // cast is there only because the parameter is not const.
            ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, row, int(i), const_cast<char*>(value.constData())));
        }
        // The row is marked deleted after all its fields are written, so the mark goes onto a
        // complete record.
        if (records[r].deleted) {
            ASSERT_TRUE(DBFMarkRecordDeleted(dbf, row, 1));
        }
    }
    // Closing the handle writes out the table before the converter under test opens the file.
    DBFClose(dbf);
}

// Builds 33 fields (10 text and date, 8 spare numbers, 4 minute counts, COST, I_A, 6 approach
// counts, REMARKS, NTO, NLDG), plus ADATE as a 34th when amendments is set.
std::vector<OldField> oldFlightFields(bool amendments)
{
    std::vector<OldField> fields = {
        {"DATE", 'D', 8},  {"TYPE", 'C', 10}, {"REGIST", 'C', 7}, {"CAPT", 'C', 15}, {"CAPACITY", 'C', 4},
        {"FROM", 'C', 15}, {"TO", 'C', 15},   {"DEP", 'C', 5},    {"ARR", 'C', 5},   {"CAT", 'C', 3},
    };
    for (const char* spare : {"OLD1", "OLD2", "OLD3", "OLD4", "OLD5", "OLD6", "OLD7", "OLD8"})
        fields.push_back({spare, 'N', 6});
    for (const char* f : {"IFRDAY", "IFRNIGHT", "DAYMIN", "NIGHTMIN"})
        fields.push_back({f, 'N', 6});
    fields.push_back({"COST", 'N', 10, 2});
    fields.push_back({"I_A", 'L', 1});
    for (const char* f : {"ILS", "VOR", "NDB", "SRA", "PAR", "GPS"})
        fields.push_back({f, 'N', 3});
    fields.push_back({"REMARKS", 'C', 50});
    fields.push_back({"NTO", 'N', 3});
    fields.push_back({"NLDG", 'N', 3});
    if (amendments)
        fields.push_back({"ADATE", 'D', 8});
    return fields;
}

// Values follow oldFlightFields position by position: the 8 spares get "9", then IFRDAY 10,
// IFRNIGHT 5, DAYMIN day, NIGHTMIN night, COST 123.45, I_A "T", the approach counts 1 to 6,
// REMARKS, NTO 1 and NLDG 2.
OldRecord oldFlight(const QByteArray& date, const QByteArray& capacity, int day, int night, bool amendments)
{
    OldRecord r;
    r.values = {date, "B737", "G-ABCD", "SELF", capacity, "EGLL", "LFPG", "08:00", "09:15", "FMT"};
    for (int i = 0; i < 8; ++i)
        r.values.push_back("9");
    for (const QByteArray& v : {QByteArray("10"), QByteArray("5"), QByteArray::number(day),
                                QByteArray::number(night), QByteArray("123.45"), QByteArray("T")})
        r.values.push_back(v);
    for (const char* count : {"1", "2", "3", "4", "5", "6"})
        r.values.push_back(count);
    // REMARKS holds bytes above 0x7F as raw bytes, not as encoded text.
    for (const QByteArray& v : {QByteArray("Caf\xE9 \x80"), QByteArray("1"), QByteArray("2")})
        r.values.push_back(v);
    if (amendments)
        r.values.push_back("20240301");
    return r;
}

} // namespace nalvor::test
