// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReferenceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace nalvor::test {

namespace {

// Only the value 1 switches to writing; unset or any other value compares, since the integer read
// gives 0 when unset or not a number.
const char* const kWriteVariable = "NALVOR_WRITE_REFERENCES";

// Where two texts first part, as line number and the two lines.
QString firstDifference(const QString& expected, const QString& actual)
{
    // Splitting on newlines makes a trailing newline yield a last empty line, so a text lacking
    // only the final newline differs on the line after its last.
    const QStringList want = expected.split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString a = want.value(i, QStringLiteral("(end of file)"));
        const QString b = got.value(i, QStringLiteral("(end of text)"));
        if (a != b)
            return QStringLiteral("line %1\n  reference: %2\n  printed:   %3").arg(i + 1).arg(a, b);
    }
    return {};
}

} // namespace

QString referencePath(const QString& name)
{
    // The data folder is fixed at build time; an absolute name comes back unchanged from filePath.
    return QDir(QStringLiteral(NALVOR_TEST_DATA)).filePath(name);
}

void expectMatchesReference(const QString& name, const QString& text)
{
    const QString path = referencePath(name);
    if (qEnvironmentVariableIntValue(kWriteVariable) == 1) {
        // Creates any subfolders the name includes before the file is opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(text.toUtf8());
        ADD_FAILURE() << "wrote " << path.toStdString() << ": check its figures by hand before committing it";
        return;
    }
    const std::string regenerate = std::string("\nTo regenerate it, run this test with ") + kWriteVariable +
                                   "=1 in the environment, then check the new file's figures by hand.";
    QFile in(path);
    // A missing reference is a failure, not a skip, so a new test cannot pass without its file.
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no reference file " << path.toStdString() << regenerate;
        return;
    }
    // Exact comparison of the whole text: line endings and trailing spaces count.
    const QString expected = QString::fromUtf8(in.readAll());
    if (expected != text)
        ADD_FAILURE() << path.toStdString() << " differs at " << firstDifference(expected, text).toStdString()
                      << regenerate;
}

} // namespace nalvor::test
