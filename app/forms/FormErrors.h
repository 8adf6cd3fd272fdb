// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages a record editor shows when it refuses a record.

#include "core/Error.h"

namespace nalvor {

// A validation of a record editor refused the record; its text is shown as it stands.
class FormMessage : public Error
{
public:
    using Error::Error;
};

// A typed text did not fit a field's edit mask (a time or a duration box); controlName says which
// box, since the message depends on it. Without a name the message is that of the control whose
// handler failed.
class EditMaskError : public Error
{
public:
    explicit EditMaskError(const QString& controlName);
    const QString& controlName() const { return m_controlName; }

    QString shownText(const QObject* source) const override;

private:
    QString m_controlName;
};

} // namespace nalvor

// The names the record editors throw.
using EMessage = nalvor::FormMessage;
using EEditMaskError = nalvor::EditMaskError;
