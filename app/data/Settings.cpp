// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "Formats.h"

#include <QRegularExpression>

#include <cmath>

namespace nalvor {

QString Settings::readText(const QString& key, const QString& defaultValue) const
{
    return m_ini.readString(kSection, key, defaultValue);
}

void Settings::writeText(const QString& key, const QString& value)
{
    // A line break cannot be stored in a value; typed or pasted text loses it rather than the write.
    QString text = value;
    // Both are dropped, not replaced: "ab", a line break, then "cd" is stored as abcd.
    text.remove(u'\r');
    text.remove(u'\n');
    m_ini.writeString(kSection, key, text);
}

bool Settings::readBool(const QString& key, bool defaultValue) const
{
    // A missing key reads as empty text, which does not parse, so it gives the default; "2" reads
    // as true, "yes" as the default.
    bool ok = false;
    const int value = readText(key, QString()).toInt(&ok);
    return ok ? value != 0 : defaultValue;
}

void Settings::writeBool(const QString& key, bool value)
{
    writeText(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int Settings::readInt(const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = readText(key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

bool Settings::isUnreadableInt(const QString& key) const
{
    const QString text = readText(key, QString());
    bool ok = false;
    text.toInt(&ok);
    // Empty text does not parse, yet it is not counted as unreadable, so a missing key and an
    // empty value are alike.
    return !ok && !text.isEmpty();
}

void Settings::writeInt(const QString& key, int value)
{
    writeText(key, QString::number(value));
}

QDate Settings::readDate(const QString& key) const
{
    const QString text = readText(key, QString()).trimmed();
    if (text.isEmpty())
        return {};
    // ISO is tried first, then the short date format of Formats.
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return Formats().parseDate(text); // written by an older version in the short date format
}

void Settings::writeDate(const QString& key, const QDate& date)
{
    writeText(key, date.isValid() ? date.toString(Qt::ISODate) : QString());
}

double Settings::readFloat(const QString& key) const
{
    // A missing key reads as "0".
    QString text = readText(key, QStringLiteral("0")).trimmed();
    // Only the first ',' or '.' becomes '.': "1,5" reads 1.5, while "1.234,5" keeps its comma,
    // fails to parse and reads 0.
    const qsizetype separator = text.indexOf(QRegularExpression(QStringLiteral("[,.]")));
    if (separator >= 0)
        text[separator] = u'.';
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that parses to infinity or NaN also reads as 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

void Settings::writeFloat(const QString& key, double value)
{
    // Ten significant digits, then the program's separator in place of '.'. readFloat accepts
    // either, so 2.5 written as "2,5" reads back as 2.5.
    QString text = QString::number(value, 'g', 10);
    text.replace(u'.', Formats().decimalSeparator);
    writeText(key, text);
}

bool Settings::expiryWarnings() const
{
    // Anything but "off", in any case and with spaces trimmed, is on; a missing key counts as on.
    return readText(QStringLiteral("exp"), QStringLiteral("on"))
               .trimmed()
               .compare(QLatin1String("off"), Qt::CaseInsensitive) != 0;
}

void Settings::setExpiryWarnings(bool on)
{
    writeText(QStringLiteral("exp"), on ? QStringLiteral("on") : QStringLiteral("off"));
}

QString ratingDisplayName(const IniFile* ini, int key)
{
    // Non-JAR keys 53 to 57 map onto the same names as 3 to 7: key 55 gives k 5 and the default
    // "M/E Rating", read under PRating55; a k outside 3 to 7 has an empty default.
    const int k = key > 50 ? key - 50 : key;
    const QString fallback = (k >= 3 && k <= 7) ? RatingNames[k - 3] + QStringLiteral(" Rating") : QString();
    // Without a settings file, only the default is returned.
    return ini ? ini->readString(QStringLiteral("Ratings"), QStringLiteral("PRating%1").arg(key), fallback)
               : fallback;
}

} // namespace nalvor
