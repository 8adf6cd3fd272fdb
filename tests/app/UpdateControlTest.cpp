// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateControl.h"
#include "Ed25519.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using nalvor::parseUpdateControl;
using nalvor::UpdateError;
using nalvor::UpdateTarget;

// 64 hex characters make a valid SHA-256 text; the first test shows that it decodes to 32 bytes of
// 0xaa.
const QByteArray kSha(64, 'a');

QByteArray control(const QByteArray& files)
{
    return "nalvor-update 1\nversion 6.06\n" + files;
}

TEST(UpdateControlTest, AGoodFileGivesVersionFilesAndTexts)
{
    // The first line ends in CRLF, a comment line comes between the files, and the second hash is
    // in capitals; the parse still succeeds, so all three forms are accepted.
    const QByteArray text = control("file {APP}/nalvor 120 " + kSha + " nalvor-6.06\r\n" +
                                    "# the airports of December\n"
                                    "file {DF}/logbook8.NX1 99 " +
                                    QByteArray(64, 'B') +
                                    " LOGBOOK8.nx1\n"
                                    "[whatsnew]\nFaster totals.\n\n[license]\nGPL\n");
    const auto c = parseUpdateControl(text, QStringLiteral("nalvor"));
    EXPECT_EQ(c.version, QStringLiteral("6.06"));
    ASSERT_EQ(c.files.size(), 2u);
    EXPECT_EQ(c.files[0].target, UpdateTarget::Program);
    EXPECT_EQ(c.files[0].size, 120);
    EXPECT_EQ(c.files[0].sha256, QByteArray(32, char(0xaa)));
    // "{DF}/logbook8.NX1" is recognised as the airport table although its letter case differs,
    // while the source name is kept exactly as written.
    EXPECT_EQ(c.files[1].target, UpdateTarget::AirportTable);
    EXPECT_EQ(c.files[1].source, QStringLiteral("LOGBOOK8.nx1"));
    // The section texts are trimmed, so "Faster totals.\n\n" gives "Faster totals.".
    EXPECT_EQ(c.whatsNew, QStringLiteral("Faster totals."));
    EXPECT_EQ(c.license, QStringLiteral("GPL"));
}

TEST(UpdateControlTest, BadFilesAreRefusedNamingTheLine)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        const char* says;
    };
    const QByteArray program = "file {APP}/nalvor 10 " + kSha + " nalvor-6.06\n";
    const Case cases[] = {
        {"empty", "", "line 1"},
        {"another format", "[WebUpdate]\nversion 6.06\n" + program, "line 1"},
        {"no version", "nalvor-update 1\n" + program, "no version"},
        {"no file", control(""), "no file"},
        {"version not a number", "nalvor-update 1\nversion 6.x\n" + program, "6.x"},
        {"unknown key", control(program + "run sh -c x\n"), "line 4"},
        {"absolute target", control("file /usr/bin/nalvor 10 " + kSha + " n\n"), "/usr/bin/nalvor"},
        {"dot-dot target", control("file {DF}/../LOGBOOK8.nx1 10 " + kSha + " n\n"), "outside"},
        {"backslash target", control("file {DF}\\LOGBOOK8.nx1 10 " + kSha + " n\n"), "outside"},
        {"other data file", control("file {DF}/LOGBOOK1.nx1 10 " + kSha + " n\n"), "neither"},
        {"other program", control("file {APP}/nalconv32 10 " + kSha + " n\n"), "neither"},
        {"target without prefix", control("file LOGBOOK8.nx1 10 " + kSha + " n\n"), "neither"},
        {"target twice", control(program + program), "twice"},
        {"size zero", control("file {APP}/nalvor 0 " + kSha + " n\n"), "size"},
        {"size not a number", control("file {APP}/nalvor 1e3 " + kSha + " n\n"), "size"},
        {"short hash", control("file {APP}/nalvor 10 abc n\n"), "SHA-256"},
        {"source with a folder", control("file {APP}/nalvor 10 " + kSha + " ../x\n"), "plain file name"},
        {"source an address", control("file {APP}/nalvor 10 " + kSha + " http://x/y\n"), "plain file name"},
        {"missing source", control("file {APP}/nalvor 10 " + kSha + "\n"), "line 3"},
        {"too large", control(QByteArray(2 << 20, '#')), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseUpdateControl(c.text, QStringLiteral("nalvor"));
            // Reached only if the parse returned normally instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const UpdateError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
}

TEST(UpdateControlTest, VersionsCompareByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Versions compare by their numbers, not as decimal fractions: "6.5" equals "6.05" and "6.10"
    // is greater than "6.09"; text that is not a version, such as "junk", sorts below "0.01".
    const Case cases[] = {
        {"6.06", "6.05", 1}, {"6.05", "6.05", 0},  {"6.5", "6.05", 0}, {"6.10", "6.09", 1},
        {"7.00", "6.99", 1}, {"6.04", "6.05", -1}, {"0", "6.05", -1},  {"junk", "0.01", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = nalvor::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result is checked: (r > 0) - (r < 0) turns any positive result into
        // 1 and any negative result into -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(UpdateControlTest, TheCompiledVersionComparesAsTheSettingsTestReadsIt)
{
    // The main window tests ProdVer < "6.05" as text: the compiled version must sort as a number.
    const QString version = QStringLiteral(NALVOR_VERSION);
    // Exactly two digits after the point make a plain text comparison agree with the numeric one
    // for values such as 6.09 and 6.10.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{2}$")).match(version).hasMatch());
    EXPECT_GE(version.compare(QLatin1String("6.05")), 0);
}

// RFC 8032, section 7.1, tests 1 and 2.
TEST(Ed25519Test, SignsAndVerifiesTheStandardVectors)
{
    struct Case
    {
        const char* seed;
        const char* key;
        const char* message;
        const char* signature;
    };
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25"
         "bf5f0595"
         "bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387"
         "b2eaeb43"
         "02aeeb00d291612bb0c00"},
    };
    namespace ed = nalvor::ed25519;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QByteArray seed = QByteArray::fromHex(c.seed);
        const QByteArray key = QByteArray::fromHex(c.key);
        const QByteArray message = QByteArray::fromHex(c.message);
        const QByteArray signature = QByteArray::fromHex(c.signature);
        EXPECT_EQ(ed::publicKey(seed), key);
        // Ed25519 signatures are deterministic, so signing with the seed must reproduce the
        // expected signature byte for byte.
        EXPECT_EQ(ed::sign(message, seed), signature);
        EXPECT_TRUE(ed::verify(signature, message, key));
    }
}

TEST(Ed25519Test, RefusesAnyChange)
{
    namespace ed = nalvor::ed25519;
    // A 32-byte seed, with a fixed message, for a signature that the cases below change one part
    // at a time.
    const QByteArray seed(32, '\x07');
    const QByteArray message = "nalvor-update 1\nversion 6.06\n";
    const QByteArray key = ed::publicKey(seed);
    const QByteArray signature = ed::sign(message, seed);
    ASSERT_TRUE(ed::verify(signature, message, key));

    // b is taken by value, so each flip changes a copy and the original signature and key stay
    // intact.
    auto flipped = [](QByteArray b, int at) {
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    QByteArray highS = signature; // S + L is the same scalar but not the canonical one
    // Byte 63 is the most significant byte of S, which takes the second half of the 64-byte
    // signature; setting its high bits puts S above the group order.
    highS[63] = char(highS[63] | 0xf0);
    struct Case
    {
        const char* name;
        QByteArray signature, message, key;
    };
    // Byte 3 lies in R and byte 40 in S; every case changes exactly one input of the signature
    // that verified above.
    const Case cases[] = {
        {"message", signature, message + ' ', key},
        {"R", flipped(signature, 3), message, key},
        {"S", flipped(signature, 40), message, key},
        {"S above the order", highS, message, key},
        {"key", signature, message, flipped(key, 0)},
        {"other key", signature, message, ed::publicKey(QByteArray(32, '\x08'))},
        {"short signature", signature.left(63), message, key},
        {"no key", signature, message, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ed::verify(c.signature, c.message, c.key));
    }
}

} // namespace
