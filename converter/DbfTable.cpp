// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbfTable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <shapefil.h>

#include <cmath>

namespace nalvor::conv {

namespace {

// The xBase layout read here: a fixed 32-byte file header, then one 32-byte descriptor per field,
// the list closed by a single 0x0D byte.
constexpr int kFileHeaderSize = 32;
constexpr int kFieldDescriptorSize = 32;
constexpr char kFieldListEnd = 0x0D;

// Reads size bytes from offset as a little-endian number, taking the highest byte first and
// shifting it up: the bytes 0x34 0x12 give 0x1234. The caller keeps offset plus size inside bytes.
int littleEndian(const QByteArray& bytes, int offset, int size)
{
    int value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// Every refusal names the file, not its path, and throws, so the caller goes no further.
[[noreturn]] void refuse(const QString& file, const QString& why)
{
    throw ConvError(QStringLiteral("%1 cannot be read: %2").arg(file, why));
}

// The header's own lengths must agree with each other and with the file before shapelib reads it:
// shapelib trusts them.
void checkHeader(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(name, QStringLiteral("the file cannot be opened."));
    // The size is taken first so that both lengths in the header can be checked against the whole
    // file.
    const qint64 size = file.size();
    const QByteArray head = file.read(kFileHeaderSize);
    if (head.size() < kFileHeaderSize)
        refuse(name, QStringLiteral("the file is shorter than a table header."));
    // The record count fills four bytes; reading it back through quint32 keeps a count with the
    // top bit set from turning negative.
    const qint64 records = quint32(littleEndian(head, 4, 4));
    const int headerLength = littleEndian(head, 8, 2);
    const int recordLength = littleEndian(head, 10, 2);
    // The smallest header holds the fixed part, one descriptor and the end byte, 65 bytes; a
    // header longer than the file is refused before it is read.
    if (headerLength < kFileHeaderSize + kFieldDescriptorSize + 1 || headerLength > size)
        refuse(name, QStringLiteral("its header length %1 does not fit the file.").arg(headerLength));
    // headerLength is at most the file size, so this read gets the rest of the header: the
    // descriptors and the end byte.
    const QByteArray descriptors = file.read(headerLength - kFileHeaderSize);
    int fieldCount = 0;
    // Walks the descriptors 32 bytes apart. The end byte must sit at the start of a slot, and a
    // slot cut short by the header's end is refused, so shapelib never reads past the header.
    while (true) {
        const int at = fieldCount * kFieldDescriptorSize;
        if (at >= descriptors.size())
            refuse(name, QStringLiteral("its list of fields has no end."));
        if (descriptors[at] == kFieldListEnd)
            break;
        if (at + kFieldDescriptorSize > descriptors.size())
            refuse(name, QStringLiteral("its list of fields runs past its header."));
        ++fieldCount;
    }
    if (fieldCount == 0)
        refuse(name, QStringLiteral("it has no fields."));
    // A record needs the deleted mark and at least one byte of field, hence at least 2, which also
    // keeps the division from being by zero. With 1000 bytes, a 97-byte header and 30-byte
    // records, 903 / 30 allows at most 30 records.
    if (recordLength < 2 || records > (size - headerLength) / recordLength)
        refuse(name, QStringLiteral("it is shorter than its %1 records.").arg(records));
}

// Bytes below 0x80 read the same in Latin-1 and Windows-1252, so the decoder is built only when a
// higher byte appears. A system without that codec makes the conversion fail instead of storing
// wrong letters.
QString fromWindows1252(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (quint8(c) >= 0x80) {
            QStringDecoder decoder("windows-1252");
            if (!decoder.isValid())
                throw ConvError(QStringLiteral("Windows-1252 text cannot be decoded on this system."));
            return decoder.decode(bytes);
        }
    }
    return QString::fromLatin1(bytes);
}

// Blanks and NUL bytes count as padding on both ends; dates, logicals and numbers may be padded on
// either side.
QByteArrayView trimmed(QByteArrayView raw)
{
    while (!raw.isEmpty() && (raw.front() == ' ' || raw.front() == '\0'))
        raw = raw.sliced(1);
    while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
        raw.chop(1);
    return raw;
}

// The message quotes the raw field, padding included, so the user sees what the table holds.
[[noreturn]] void unreadable(const DbfField& field, QByteArrayView raw, const char* kind)
{
    throw ConvError(QStringLiteral("\"%1\" in field %2 is not %3.")
                        .arg(fromWindows1252(raw), field.name, QLatin1String(kind)));
}

} // namespace

QVariant dbfValue(const DbfField& field, QByteArrayView raw)
{
    switch (field.type) {
    case 'C': {
        // Text is padded on the right only: leading blanks are part of it.
        while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
            raw.chop(1);
        return fromWindows1252(raw);
    }
    case 'D': {
        const QByteArrayView text = trimmed(raw);
        // An empty date or eight zeros is a date never filled in and reads as null.
        if (text.isEmpty() || text == "00000000")
            return {};
        const QDate date = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
        // The size check demands exactly eight characters in yyyyMMdd form, whatever the parse
        // accepts.
        if (!date.isValid() || text.size() != 8)
            unreadable(field, raw, "a date");
        return date;
    }
    case 'L': {
        const QByteArrayView text = trimmed(raw);
        // A '?' is taken as unset, like a blank.
        if (text.isEmpty() || text == "?")
            return {};
        if (text.size() == 1 && QByteArrayView("TtYy").contains(text.front()))
            return true;
        if (text.size() == 1 && QByteArrayView("FfNn").contains(text.front()))
            return false;
        unreadable(field, raw, "a logical");
    }
    case 'N':
    case 'F': {
        const QByteArrayView text = trimmed(raw);
        if (text.isEmpty())
            return {};
        const QByteArray number = text.toByteArray();
        bool ok = false;
        // A whole number comes back as qint64, so "42" stays exact; "3.50" fails that parse and
        // becomes the double 3.5. Infinite and not-a-number results are refused.
        if (const qint64 whole = number.toLongLong(&ok); ok)
            return whole;
        if (const double real = number.toDouble(&ok); ok && std::isfinite(real))
            return real;
        unreadable(field, raw, "a number");
    }
    default:
        // The constructor refuses every other kind, so only a direct call can reach this.
        throw ConvError(QStringLiteral("Field %1 is of a kind that is not read.").arg(field.name));
    }
}

// Keeps shapelib's handle out of the header. The destructor closes it once, also when the
// constructor throws after opening.
struct DbfTable::Impl
{
    DBFHandle handle = nullptr;
    QString name;
    const char* record = nullptr; // the current record, as shapelib holds it
    ~Impl()
    {
        if (handle)
            DBFClose(handle);
    }
};

DbfTable::DbfTable(const QString& path) : m_impl(std::make_unique<Impl>())
{
    m_impl->name = QFileInfo(path).fileName();
    const QString& name = m_impl->name;
    // The checks run in this order: the file must exist, then checkHeader must pass, and only then
    // does shapelib open it.
    if (!QFileInfo(path).isFile())
        refuse(name, QStringLiteral("there is no such file."));
    checkHeader(path, name);
    m_impl->handle = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!m_impl->handle)
        refuse(name, QStringLiteral("it is not an xBase table."));
    DBFHandle h = m_impl->handle;
    int offset = 1; // the deleted mark comes first
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        // Zero-filled so the name ends within the buffer; qstrnlen bounds it as well.
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        DbfField field;
        DBFGetFieldInfo(h, i, fieldName, &field.width, &field.decimals);
        field.name = fromWindows1252(QByteArrayView(fieldName, qstrnlen(fieldName, sizeof fieldName)));
        field.type = DBFGetNativeFieldType(h, i);
        switch (field.type) {
        case 'C':
        case 'N':
        case 'F':
            break;
        case 'D':
        case 'L':
            // dbfValue reads dates as eight characters and logicals as one, so other widths are
            // refused here rather than misread in every record.
            if (field.width != (field.type == 'D' ? 8 : 1))
                refuse(name, QStringLiteral("field %1 has the width %2.").arg(field.name).arg(field.width));
            break;
        case 'M':
        case 'B':
        case 'G':
        case 'P':
            refuse(name, QStringLiteral("field %1 is a memo field, which is not converted.").arg(field.name));
        default:
            refuse(name, QStringLiteral("field %1 is of the kind '%2', which is not converted.")
                             .arg(field.name, QChar::fromLatin1(field.type)));
        }
        if (field.width < 1)
            refuse(name, QStringLiteral("field %1 has no width.").arg(field.name));
        // Offsets follow the widths: fields 10, 8 and 1 wide start at 1, 11 and 19, and the sum 20
        // must equal the record length.
        m_offsets.push_back(offset);
        offset += field.width;
        m_fields.push_back(field);
    }
    // This check keeps every slice value() takes inside the record shapelib returns.
    if (offset != h->nRecordLength)
        refuse(name, QStringLiteral("its fields do not fill its records."));
    m_recordCount = DBFGetRecordCount(h);
}

DbfTable::~DbfTable() = default;

QString DbfTable::fileName() const
{
    return m_impl->name;
}

bool DbfTable::read(int record)
{
    // The tuple is shapelib's record buffer, held, not copied, until the next read.
    const char* tuple = DBFReadTuple(m_impl->handle, record);
    if (!tuple)
        throw ConvError(QStringLiteral("%1: record %2 cannot be read.").arg(m_impl->name).arg(record + 1));
    // The record becomes current even when it is deleted, so a caller can still read its values.
    // Messages count records from 1.
    m_current = record;
    m_impl->record = tuple;
    return tuple[0] != '*';
}

QVariant DbfTable::value(int field) const
{
    const char* record = m_impl->record;
    // value() before any read() is refused rather than reading through a null pointer.
    if (!record)
        throw ConvError(QStringLiteral("%1: no record is being read.").arg(m_impl->name));
    // at() throws for a field index out of range. m_offsets has the same length, so the unchecked
    // index after it is in range.
    const DbfField& def = m_fields.at(size_t(field));
    try {
        return dbfValue(def, QByteArrayView(record + m_offsets[size_t(field)], def.width));
    } catch (const ConvError& e) {
        // The rethrow adds the file name and the 1-based record number to the field's own message.
        throw ConvError(
            QStringLiteral("%1, record %2: %3").arg(m_impl->name).arg(m_current + 1).arg(e.text()));
    }
}

} // namespace nalvor::conv
