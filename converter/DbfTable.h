// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A table of the previous version: an xBase (.dbf) file read through shapelib. The header is
// checked against the file before anything is read, every value is converted to the type this
// program stores (Windows-1252 text, dates, logicals, numbers), and memo fields are refused: their
// text lives in a file of its own that this reader does not open.

#include "core/Error.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace nalvor::conv {

class ConvError : public Error
{
public:
    using Error::Error;
};

struct DbfField
{
    QString name;
    char type = 'C'; // C text, D date, L logical, N or F number
    int width = 0;
    int decimals = 0;
};

class DbfTable
{
public:
    // Opens and checks the file; throws ConvError when it is missing, its header does not agree
    // with itself or with the file's size, or it has a field of a kind this reader does not take.
    explicit DbfTable(const QString& path);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    QString fileName() const;
    const std::vector<DbfField>& fields() const { return m_fields; }
    int recordCount() const { return m_recordCount; }

    // Makes a record current (0-based); false when it carries the deleted mark.
    bool read(int record);
    // A field of the current record in the type this program stores: QString, QDate, bool, qint64
    // or double; null when the old field is blank. Throws ConvError for a value that does not read.
    QVariant value(int field) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<DbfField> m_fields;
    std::vector<int> m_offsets; // of each field in the record, after the deleted mark
    int m_recordCount = 0;
    int m_current = -1;
};

// The value of one raw field as the reader gives it (exposed for tests of the conversions).
QVariant dbfValue(const DbfField& field, QByteArrayView raw);

} // namespace nalvor::conv
