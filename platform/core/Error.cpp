// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Error.h"

namespace nalvor {

// The text is converted once here, so what() can hand out a pointer that lives as long as the
// error.
Error::Error(const QString& text) : m_text(text), m_what(text.toStdString()) {}

const char* Error::what() const noexcept
{
    return m_what.c_str();
}

QString Error::shownText(const QObject* source) const
{
    Q_UNUSED(source);
    return m_text;
}

} // namespace nalvor
