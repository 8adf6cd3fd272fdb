// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExcelExport.h"

#include "core/ScopeGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include <xlsxwriter.h>

namespace nalvor {

namespace {

using db::FieldType;

constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kCaptionRow = 1;
constexpr lxw_row_t kFirstRecordRow = 3; // after a blank row

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("The workbook %1 cannot be written: %2")
                                 .arg(QDir::toNativeSeparators(path), reason)
                                 .toStdString());
}

// Closing is the only way libxlsxwriter frees a workbook; one abandoned half-way is closed too
// (its file is removed afterwards by TempFile).
struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The workbook's temporary file, removed unless it was renamed into place.
class TempFile
{
public:
    explicit TempFile(QString path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        if (!m_kept)
            QFile::remove(m_path); // unlink: a directory of that name is not ours and stays
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const QString& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

struct CellFormats
{
    lxw_format* title;
    lxw_format* caption;
    lxw_format* cell;
    lxw_format* date;
};

// Wide enough for the caption and for what the field holds, so dates do not show as "####".
double columnWidth(const db::FieldDef& def)
{
    double width = LXW_DEF_COL_WIDTH;
    if (def.type == FieldType::Date)
        width = 11;
    else if (def.type == FieldType::Text)
        width = std::min(def.width, 50) + 1;
    return std::max(width, double(def.name.size()) + 2);
}

lxw_error writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text,
                    lxw_format* format)
{
    if (text.isEmpty())
        return worksheet_write_blank(sheet, row, col, format);
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
}

lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, FieldType type, const QVariant& value,
                    const CellFormats& formats)
{
    if (value.isNull())
        return worksheet_write_blank(sheet, row, col, formats.cell);
    switch (type) {
    case FieldType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return worksheet_write_blank(sheet, row, col, formats.cell);
        // Excel counts days from 1900 and shows an earlier date as "####": such a date (a typing
        // slip, usually) stays readable as text.
        if (date.year() < 1900)
            return writeText(sheet, row, col, date.toString(QStringLiteral("dd/MM/yyyy")), formats.cell);
        lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
        return worksheet_write_datetime(sheet, row, col, &when, formats.date);
    }
    case FieldType::Text:
        return writeText(sheet, row, col, value.toString(), formats.cell);
    case FieldType::Float:
    case FieldType::Smallint:
    case FieldType::Integer:
        return worksheet_write_number(sheet, row, col, value.toDouble(), formats.cell);
    case FieldType::Boolean:
        return worksheet_write_string(sheet, row, col, value.toBool() ? "True" : "False", formats.cell);
    case FieldType::Unknown:
        break;
    }
    // A column this program does not define: a number stays a number, anything else is its text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return worksheet_write_number(sheet, row, col, value.toDouble(), formats.cell);
    default:
        return writeText(sheet, row, col, value.toString(), formats.cell);
    }
}

int writeWorkbook(db::Dataset& records, const QString& path, const QString& title)
{
    // libxlsxwriter only says it could not create the file; a missing folder deserves its own words.
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        fail(path, QStringLiteral("the folder %1 does not exist")
                       .arg(QDir::toNativeSeparators(target.absolutePath())));

    const auto check = [&path](lxw_error error) {
        if (error != LXW_NO_ERROR)
            fail(path, QString::fromUtf8(lxw_strerror(error)));
    };

    TempFile temp(path + QStringLiteral(".tmp"));
    const QByteArray tempName = QFile::encodeName(temp.path());
    WorkbookPtr workbook(workbook_new(tempName.constData()));
    if (!workbook)
        fail(path, QStringLiteral("out of memory"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    if (!sheet)
        fail(path, QStringLiteral("out of memory"));

    CellFormats formats{workbook_add_format(workbook.get()), workbook_add_format(workbook.get()),
                        workbook_add_format(workbook.get()), workbook_add_format(workbook.get())};
    format_set_bold(formats.title);
    format_set_bold(formats.caption);
    for (lxw_format* format : {formats.caption, formats.cell, formats.date})
        format_set_border(format, LXW_BORDER_THIN);
    format_set_num_format(formats.date, "dd/mm/yyyy");

    check(writeText(sheet, kTitleRow, 0, title, formats.title));
    const int fieldCount = records.fieldCount();
    for (int i = 0; i < fieldCount; ++i) {
        const db::FieldDef& def = records.fieldDef(i);
        const auto col = lxw_col_t(i);
        check(
            worksheet_write_string(sheet, kCaptionRow, col, def.name.toUtf8().constData(), formats.caption));
        check(worksheet_set_column(sheet, col, col, columnWidth(def), nullptr));
    }

    // Steps onto the last record and no further: past it the dataset flags its end, and moving back
    // onto the row it is already on would not clear that.
    const int recordCount = records.recordCount();
    records.first();
    for (int r = 0; r < recordCount; ++r) {
        if (r > 0)
            records.next();
        const lxw_row_t row = kFirstRecordRow + lxw_row_t(r);
        for (int i = 0; i < fieldCount; ++i)
            check(writeCell(sheet, row, lxw_col_t(i), records.fieldDef(i).type, records.value(i), formats));
    }

    check(workbook_close(workbook.release()));
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    temp.keep();
    return recordCount;
}

} // namespace

int exportToWorkbook(db::Dataset& records, const QString& path, const QString& title)
{
    // A record being edited is posted first, so the one remembered is where it ends up.
    records.checkBrowseMode();
    const int current = records.currentRow();
    if (records.isEmpty())
        return 0;
    auto back = undoOnFailure([&] { records.setCurrentRow(current); });
    const int written = writeWorkbook(records, path, title);
    back.dismiss();
    records.setCurrentRow(current);
    return written;
}

} // namespace nalvor
