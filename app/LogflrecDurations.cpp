// SPDX-License-Identifier: GPL-3.0-or-later
// The duration edits of the flight record editor: the day and night minutes of each capacity, their
// totals and the IFR minutes, shown and parsed in the duration form of the settings through an edit
// mask, and the caret placed for overtyping the hours.
#include "FormErrors.h"
#include "Logflrec.h"

#include "FlightRecord.h"
#include "Formats.h"
#include "Loglib.h"
#include "Logmain.h"
#include "RecordEditorParts.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

using nalvor::Minutes;
using nalvor::db::Dataset;

using namespace nalvor::recordParts;

namespace {

const char* const kCapacityCaptions[] = {"P1", "P1/s", "Co-pilot", "Dual"};

} // namespace

QLineEdit* TFormFlRec::durationEdit(const QString& field, int page) const
{
    return findChild<QLineEdit*>(field.toUpper() + (page == 2 ? QStringLiteral("Cum") : QString()));
}

nalvor::ui::FieldFormat TFormFlRec::durationFormat(const QString& field, QLineEdit* edit) const
{
    nalvor::ui::FieldFormat format;
    const QPointer<QLineEdit> control(edit);
    format.display = [this, control](const QVariant& v) {
        QString text = durationText(v, FlRecGridPage);
        if (control)
            fitDurationMask(*control, text);
        return text;
    };
    format.parse = [this, field, control](const QString& text) -> QVariant {
        const auto minutes = readDurationEntry(control, text);
        if (!minutes)
            return 0.0;
        // The day and night totals keep the same limit: a value that would break it is refused here,
        // before it reaches the record.
        if (field != QLatin1String("INST")) {
            nalvor::CapacityMinutes c = nalvor::capacitiesOf(*nxTable1);
            c.at(int(nalvor::CapacityFields.indexOf(field))) = *minutes;
            if (const auto message = nalvor::checkCapacityTotals(c))
                throw EMessage(*message);
        }
        return double(minutes->count());
    };
    return format;
}

// The day and night minutes of the four capacities, under the titles "Day" and "Night" in rows 0 to
// 4 of grid; each edit is named after its field followed by suffix.
void TFormFlRec::addCapacityEdits(QGridLayout* grid, QWidget* box, const QString& suffix, int width)
{
    grid->addWidget(new QLabel(QStringLiteral("Day"), box), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Night"), box), 0, 2, Qt::AlignCenter);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(kCapacityCaptions[i]), box), i + 1, 0);
        for (int night = 0; night < 2; ++night) {
            const QString field = nalvor::CapacityFields[i + 4 * night];
            QLineEdit* edit = smallEdit(box, field + suffix, width);
            grid->addWidget(edit, i + 1, 1 + night);
            Binder->bind(edit, field, durationFormat(field, edit));
        }
    }
}

// The day and night totals, shown only, titled "Total" in row of grid.
void TFormFlRec::addDurationTotals(QGridLayout* grid, QWidget* box, const QString& suffix, int width, int row)
{
    grid->addWidget(new QLabel(QStringLiteral("Total"), box), row, 0);
    for (const char* total : {"DDUR", "NDUR"}) {
        const QString field = QString::fromLatin1(total);
        QLineEdit* edit = smallEdit(box, field + suffix, width);
        grid->addWidget(edit, row, total[0] == 'D' ? 1 : 2);
        Binder->bind(edit, field, durationFormat(field, nullptr));
        Binder->setReadOnly(edit);
    }
}

QList<QLineEdit*> TFormFlRec::durationEntryEdits(int page) const
{
    QList<QLineEdit*> edits;
    for (const QString& field : nalvor::CapacityFields)
        edits << durationEdit(field, page);
    edits << findChild<QLineEdit*>(page == 2 ? QStringLiteral("INSTCum") : QStringLiteral("Ain"));
    edits.removeAll(nullptr);
    return edits;
}

void TFormFlRec::SetTimeFormat(int mode)
{
    const QString hours = mode == 0 ? QStringLiteral("!#9") : QStringLiteral("!###9");
    const QString mask = TimeInHHMM ? hours + QStringLiteral(":00;1; ")
                                    : hours + nalvor::Formats().decimalSeparator + QStringLiteral("0;1; ");
    for (QLineEdit* edit : durationEntryEdits(mode == 0 ? 0 : 2))
        edit->setProperty("durationMask", mask);
    if (Binder)
        Binder->redisplay();
}

// The caret waits before the first hour digit, so that typing overwrites the hours; while a record is
// inserted or edited a zero shows all its digits, with the caret after the first.
void TFormFlRec::placeDurationCaret(QLineEdit* edit)
{
    if (edit->inputMask().isEmpty() || edit->isReadOnly())
        return;
    if (nxTable1->state() != Dataset::State::Insert && nxTable1->state() != Dataset::State::Edit) {
        // Browsing: the text stays as it is (a change would start an amendment), the caret goes
        // before the first hour digit all the same, so that typing overwrites the hours.
        const QString shown = edit->displayText();
        const auto digit = std::find_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
        edit->setCursorPosition(digit == shown.end() ? 0 : int(digit - shown.begin()));
        return;
    }
    const int page = edit->objectName().endsWith(QStringLiteral("Cum")) ? 2 : 0;
    const QString field = edit->objectName() == QLatin1String("Ain")
                              ? QStringLiteral("INST")
                              : edit->objectName().remove(QStringLiteral("Cum"));
    const qint64 v = Minutes::fromStored(nxTable1->value(field).toDouble()).count();
    const QChar separator = TimeInHHMM ? QLatin1Char(':') : nalvor::Formats().decimalSeparator;
    if (v == 0) {
        const QString zeros = page == 2 ? QStringLiteral("0000") : QStringLiteral("00");
        edit->setText(zeros + separator + (TimeInHHMM ? QStringLiteral("00") : QStringLiteral("0")));
        edit->setCursorPosition(1);
        return;
    }
    edit->setCursorPosition(v < 600 ? page + 1 : v < 6000 ? page : v < 60000 ? 1 : 0);
}
