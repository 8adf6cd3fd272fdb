// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lets GoogleTest print Qt values in failure messages.

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest calls these overloads when it prints a value of the type in a failed assertion;
// quoting shows an empty or blank string plainly.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDate& date, std::ostream* out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}

// Size first, then the corner: a 40 by 20 rectangle at (5, 10) prints as 40x20 at (5, 10).
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    // Every item is quoted and all but the first get a comma before them, so {"a", "b"}; an empty
    // list prints {}.
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}
