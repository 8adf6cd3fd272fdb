// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <string>

class QObject;

namespace nalvor {

// The base of every error the program shows the pilot. Each layer derives its own typed error and
// carries the text to show; the program's exception handler asks the error for its message rather
// than testing for each type.
class Error : public std::exception
{
public:
    explicit Error(const QString& text);

    const QString& text() const { return m_text; } // what went wrong, for the pilot
    const char* what() const noexcept override;

    // The message the pilot sees when the error reaches the exception handler; source is the
    // object whose handler failed (may be null). By default the text as it stands.
    virtual QString shownText(const QObject* source) const;
    // Whether the program can go on only after a restart: the handler then leaves the cursor as it
    // is.
    virtual bool needsRestart() const { return false; }

private:
    QString m_text;
    std::string m_what;
};

} // namespace nalvor
