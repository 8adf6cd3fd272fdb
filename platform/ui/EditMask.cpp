// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EditMask.h"

namespace nalvor::ui {

namespace {

// The picture part of a mask and the character shown in places not yet typed; the blank stays a
// space when the mask gives none.
struct Picture
{
    QStringView picture;
    QChar blank = QLatin1Char(' ');
};

Picture splitMask(QStringView mask)
{
    // The fields are separated by the last two unescaped ';' (the picture may hold escaped ones).
    Picture p{mask};
    // Example "00:00;1;_": last is 7 and middle is 5, so the picture is "00:00" and the blank is
    // '_'; the keep-literals field is never read. For "00;_" there is no middle, so the picture
    // runs up to last.
    const qsizetype last = mask.lastIndexOf(u';');
    if (last < 0)
        return p;
    const qsizetype middle = mask.left(last).lastIndexOf(u';');
    const bool twoFields = middle >= 0 && (middle == 0 || mask[middle - 1] != u'\\');
    p.picture = mask.left(twoFields ? middle : last);
    // A mask ending in ';' leaves the default blank.
    if (last + 1 < mask.size())
        p.blank = mask[last + 1];
    return p;
}

// Characters that mean something in a Qt mask and so are escaped when they are literals here.
bool isQtMaskCharacter(QChar c)
{
    return QStringView(u"AaNnXx9D0d#HhBb><!;[]{}\\").contains(c);
}

} // namespace

// Example "0099;1;_" gives "9900;_": required and optional digits swap letters, and the blank is
// carried over.
QString qtInputMask(QStringView editMask)
{
    if (editMask.isEmpty())
        return {};
    const Picture p = splitMask(editMask);
    QString qt;
    for (qsizetype i = 0; i < p.picture.size(); ++i) {
        const QChar c = p.picture[i];
        switch (c.unicode()) {
        case u'0':
            qt += u'9';
            break;
        case u'9':
            qt += u'0';
            break;
        case u'#':
            qt += u'#';
            break;
        case u'L':
            qt += u'A';
            break;
        case u'l':
            qt += u'a';
            break;
        case u'A':
            qt += u'N';
            break;
        case u'a':
            qt += u'n';
            break;
        case u'C':
            qt += u'X';
            break;
        case u'c':
            qt += u'x';
            break;
        case u'>':
            qt += u'>';
            break;
        case u'<':
            qt += u'<';
            break;
        // Qt has no alignment flag, so '!' adds nothing to the Qt mask.
        case u'!':
            break;
        // A lone backslash at the end of the picture adds nothing.
        case u'\\':
            if (i + 1 < p.picture.size()) {
                qt += u'\\';
                qt += p.picture[++i];
            }
            break;
        // A literal that Qt would read as a mask letter, such as 'H' or 'd', is escaped to stay
        // literal.
        default:
            if (isQtMaskCharacter(c))
                qt += u'\\';
            qt += c;
        }
    }
    return qt + u';' + p.blank;
}

// Example "!>LL\-00;1;_" is 5 wide: '!' and '>' show nothing, and "\-" counts as one place.
int editMaskWidth(QStringView editMask)
{
    const QStringView picture = splitMask(editMask).picture;
    int width = 0;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'!' || c == u'>' || c == u'<')
            continue;
        if (c == u'\\')
            ++i;
        ++width;
    }
    return width;
}

} // namespace nalvor::ui
