// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApproachRemarks.h"

#include <optional>

namespace nalvor {

namespace {

constexpr QChar kSeparator = u'.';
constexpr QChar kAmendmentMark = u'*';

// Whether addApproachEntry puts a separator between these remarks and the entry.
bool takesSeparator(QStringView remarks)
{
    return !remarks.isEmpty() && !remarks.contains(kAmendmentMark);
}

// The remarks that addApproachEntry was given, recovered from the text it wrote in front of the
// entry; nothing when no remarks lead to that text.
std::optional<QString> remarksBeforeEntry(QStringView before)
{
    if (!takesSeparator(before))
        return before.toString();
    if (before.endsWith(kSeparator) && takesSeparator(before.chopped(1)))
        return before.chopped(1).toString();
    return std::nullopt;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether text has the form of an entry: items "<count><name>" separated by single blanks, names in
// list order without repeats, counts of at least 1 without leading zeros.
bool isEntry(QStringView text)
{
    if (text.isEmpty())
        return false;
    qsizetype nextName = 0;
    for (const QStringView item : text.tokenize(u' ')) {
        qsizetype digits = 0;
        while (digits < item.size() && isAsciiDigit(item[digits]))
            ++digits;
        if (digits == 0 || item.front() == u'0')
            return false;
        const QStringView name = item.sliced(digits);
        qsizetype index = nextName;
        while (index < ApproachRemarkNames.size() && ApproachRemarkNames[index] != name)
            ++index;
        if (index == ApproachRemarkNames.size())
            return false;
        nextName = index + 1;
    }
    return true;
}

} // namespace

QString approachEntry(const ApproachCounts& counts)
{
    QStringList items;
    for (qsizetype i = 0; i < ApproachRemarkNames.size(); ++i) {
        const int count = counts[static_cast<std::size_t>(i)];
        if (count > 0)
            items << QString::number(count) + ApproachRemarkNames[i];
    }
    return items.join(u' ');
}

QString addApproachEntry(const QString& remarks, const ApproachCounts& counts)
{
    const QString entry = approachEntry(counts);
    if (entry.isEmpty())
        return remarks;
    return takesSeparator(remarks) ? remarks + kSeparator + entry : remarks + entry;
}

QString removeApproachEntry(const QString& remarks, const ApproachCounts& written)
{
    const QString entry = approachEntry(written);
    if (entry.isEmpty())
        return remarks;

    if (remarks.endsWith(entry)) {
        if (auto before = remarksBeforeEntry(QStringView(remarks).chopped(entry.size())))
            return *before;
    }

    // The counts have changed since the entry was written. Only an entry standing alone or after a
    // separator can be told apart from the pilot's words; an entry run on after an amended remark
    // ("*Checked2ILS") cannot, since the remark may itself end in digits.
    const qsizetype separator = remarks.lastIndexOf(kSeparator);
    if (!isEntry(QStringView(remarks).sliced(separator + 1)))
        return remarks;
    if (separator < 0)
        return QString();
    const QString before = remarks.left(separator);
    return takesSeparator(before) ? before : remarks.left(separator + 1);
}

} // namespace nalvor
