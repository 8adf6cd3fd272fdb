// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReferenceFile.h"

#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using nalvor::test::expectMatchesReference;
using nalvor::test::referencePath;

const QString kReference = QStringLiteral("reports/logbook-jar-departure-window.txt");

QString referenceText()
{
    // A reference that cannot be opened fails the test without stopping it, and an empty string is
    // returned.
    QFile in(referencePath(kReference));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return QString::fromUtf8(in.readAll());
}

TEST(ReferenceFile, AMissingOrDifferentReferenceFailsAndSaysHowToRegenerateIt)
{
    // The checks below expect expectMatchesReference to fail and name this variable in its
    // message, so the variable must be unset.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("NALVOR_WRITE_REFERENCES"));
    EXPECT_NONFATAL_FAILURE(
        expectMatchesReference(QStringLiteral("reports/no-such-reference.txt"), QString()),
        "NALVOR_WRITE_REFERENCES=1");
    QString changed = referenceText();
    // Changes one quoted value in the reference text, so the text no longer matches the reference
    // file.
    changed.replace(QStringLiteral("\"3:29\""), QStringLiteral("\"3:30\""));
    EXPECT_NONFATAL_FAILURE(expectMatchesReference(kReference, changed), "reference: 6.88");
    // The unchanged text must match with no failure at all.
    expectMatchesReference(kReference, referenceText());
}

} // namespace
