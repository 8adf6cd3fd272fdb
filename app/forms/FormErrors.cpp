// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormErrors.h"

#include "Formats.h"
#include "SharedState.h"

#include <QObject>

namespace nalvor {

EditMaskError::EditMaskError(const QString& controlName)
    : Error(QStringLiteral("text does not fit the edit mask")), m_controlName(controlName)
{
}

QString EditMaskError::shownText(const QObject* source) const
{
    // The stored name wins; only an error thrown without one takes the name of the control whose
    // handler failed, and with neither the name is empty and the hours message follows.
    const QString control = source && m_controlName.isEmpty() ? source->objectName() : m_controlName;
    if (control == QLatin1String("DBEdit5") || control == QLatin1String("DBEdit6"))
        return QStringLiteral("Please enter a valid time in format 'HH:MM'.");
    // Any other box holds a duration: with TimeInHHMM off and '.' as decimal separator the message
    // asks for 'HH.M'.
    return QStringLiteral("Please enter hours in %1 format.")
        .arg(TimeInHHMM ? QStringLiteral("HH:MM")
                        : QStringLiteral("HH") + Formats().decimalSeparator + QStringLiteral("M"));
}

} // namespace nalvor
