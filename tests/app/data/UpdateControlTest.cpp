// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateControl.h"
#include "UpdateSigning.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using nalvor::parseUpdateControl;
using nalvor::UpdateError;
using nalvor::UpdateTarget;

// Sixty-four hex digits, as the hash field needs. They parse to 32 bytes of 0xaa, as the good-file
// test checks.
const QByteArray kSha(64, 'a');

QByteArray control(const QByteArray& files)
{
    return "nalvor-update 1\nversion 6.06\n" + files;
}

// The good file mixes a CRLF line, a '#' comment line, upper-case hex and two bracketed sections.
// The section texts come back without their trailing blank line.
TEST(UpdateControlTest, AGoodFileGivesVersionFilesAndTexts)
{
    const QByteArray text = control("file {APP}/nalvor 120 " + kSha + " nalvor-6.06\r\n" +
                                    "# the airports of December\n"
                                    "file {DF}/logbook8.NX1 99 " +
                                    QByteArray(64, 'B') +
                                    " LOGBOOK8.nx1\n"
                                    "[whatsnew]\nFaster totals.\n\n[license]\nGPL\n");
    // The second argument is the program name that an {APP}/ target must match. Here the target
    // logbook8.NX1 differs in case from LOGBOOK8 and still maps to AirportTable.
    const auto c = parseUpdateControl(text, QStringLiteral("nalvor"));
    EXPECT_EQ(c.version, QStringLiteral("6.06"));
    ASSERT_EQ(c.files.size(), 2u);
    EXPECT_EQ(c.files[0].target, UpdateTarget::Program);
    EXPECT_EQ(c.files[0].size, 120);
    EXPECT_EQ(c.files[0].sha256, QByteArray(32, char(0xaa)));
    EXPECT_EQ(c.files[1].target, UpdateTarget::AirportTable);
    EXPECT_EQ(c.files[1].source, QStringLiteral("LOGBOOK8.nx1"));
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
    // ADD_FAILURE does not end the test, so one accepted case still lets the remaining cases run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseUpdateControl(c.text, QStringLiteral("nalvor"));
            ADD_FAILURE() << "accepted";
        } catch (const UpdateError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
}

// The part after the dot is compared as a number, so "6.5" equals "6.05" and "6" equals "6.00".
// Text that is not a version, such as "junk" or "6.1.2", sorts below "0". Surrounding spaces are
// ignored.
TEST(UpdateControlTest, VersionsCompareByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"6.06", "6.05", 1}, {"6.05", "6.05", 0},  {"6.5", "6.05", 0}, {"6.10", "6.09", 1},
        {"7.00", "6.99", 1}, {"6.04", "6.05", -1}, {"0", "6.05", -1},  {"junk", "0.01", -1},
        {"0", "junk", 1},    {"6", "6.00", 0},     {"6.1.2", "0", -1}, {" 6.06 ", "6.05", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = nalvor::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result is checked, so compareVersions may return any magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(UpdateControlTest, TheCompiledVersionComparesAsTheSettingsTestReadsIt)
{
    // The main window tests ProdVer < "6.05" as text: the compiled version must sort as a number.
    const QString version = QStringLiteral(NALVOR_VERSION);
    // Exactly two digits after the dot keeps text order the same as number order. Otherwise "6.5"
    // would sort after "6.10" as text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{2}$")).match(version).hasMatch());
    EXPECT_GE(version.compare(QLatin1String("6.05")), 0);
}

// RFC 8032 (section 7.1, tests 1 and 2), and a control file signed by OpenSSL as the README tells
// the maker to sign it.
TEST(UpdateSignatureTest, AcceptsTheStandardVectorsAndTheMakersOpenSslSignature)
{
    // These are known-answer cases. The third message is a complete control file with one program
    // line, signed by a tool outside this code.
    struct Case
    {
        const char* name;
        const char* key;
        QByteArray message;
        const char* signature;
    };
    const Case cases[] = {
        {"RFC 8032 test 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25"
         "bf5f0"
         "595bbe24655141438e7a100b"},
        {"RFC 8032 test 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387"
         "b2eae"
         "b4302aeeb00d291612bb0c00"},
        {"openssl pkeyutl -sign -rawin", "3f2c804a570a883982648d54366d9bbaeb85eaad685b8e850dcff8a42b0f1546",
         "nalvor-update 1\nversion 6.06\nfile {APP}/nalvor 28 "
         "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881 nalvor-6.06\n",
         "165674cb413223372e4f940100ca32413a82e5092e01b278880f3cfa76c5055a9296aff3269441b499467c61b00562c5597"
         "eaa"
         "1f9bb1df20924e08fa1cb1bc05"},
    };
    // Arguments go in the order message, signature, public key, each as raw bytes after hex
    // decoding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            nalvor::isSignedBy(c.message, QByteArray::fromHex(c.signature), QByteArray::fromHex(c.key)));
    }
}

// Signatures that a careless verifier takes: each satisfies the verification equation read loosely
// (S taken modulo the group order, encodings decoded modulo p, small-order points allowed).
TEST(UpdateSignatureTest, RefusesForgedAndMisshapenSignatures)
{
    using nalvor::test::bytes;
    // A fixed seed gives the same key pair on every run. The assert below makes sure the untouched
    // signature passes, so each later refusal comes from the single change a case makes.
    const QByteArray seed(32, '\x07');
    const QByteArray message = "nalvor-update 1\nversion 6.06\n";
    const QByteArray key = nalvor::test::publicKeyOf(seed);
    const QByteArray signature = nalvor::test::signWith(seed, message);
    ASSERT_TRUE(nalvor::isSignedBy(message, signature, key));

    // S + L: the same scalar modulo the group order L, written as a larger number.
    const QByteArray order =
        QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de14000000000000000000000000000000"
                            "10");
    // Adds L to S, the upper 32 bytes of the signature, one little-endian byte at a time with
    // carry. S < L < 2^253, so S + L < 2^254 and the last carry is always zero.
    QByteArray sPlusL = signature;
    for (int i = 0, carry = 0; i < 32; ++i) {
        const int sum = quint8(sPlusL[32 + i]) + quint8(order[i]) + carry;
        sPlusL[32 + i] = char(sum & 0xff);
        carry = sum >> 8;
    }
    QByteArray reduced(32, '\0');
    // The reduction takes 64 bytes, hence the 32 zero bytes of padding. Getting S back shows that
    // S + L is the same scalar modulo L.
    crypto_core_ed25519_scalar_reduce(bytes(reduced), bytes(sPlusL.mid(32) + QByteArray(32, '\0')));
    ASSERT_EQ(reduced, signature.mid(32));

    // The identity point, canonically (y = 1) and as y = p + 1.
    const QByteArray identity = QByteArray::fromHex("01") + QByteArray(31, '\0');
    // p = 2^255 - 19 reads ed ff…ff 7f little-endian, so ee ff…ff 7f is p + 1. Modulo p that is y
    // = 1 again, an out-of-range encoding of the identity.
    const QByteArray identityAbove =
        QByteArray::fromHex("ee") + QByteArray(30, '\xff') + QByteArray::fromHex("7f");
    const QByteArray zero(32, '\0');

    // R the identity written above p, S = h * a with a the key's secret scalar: the equation
    // [S]B = R + [h]A holds, only R's encoding is not the one the signer would compute.
    QByteArray secretScalar(32, '\0');
    // Recovers the key's clamped secret scalar a, for which the public key is A = [a]B.
    crypto_sign_ed25519_sk_to_curve25519(bytes(secretScalar), bytes(nalvor::test::keyPair(seed).second));
    QByteArray digest(crypto_hash_sha512_BYTES, '\0');
    // The challenge is hashed over the out-of-range R encoding, just as a verifier would hash the
    // bytes it was given.
    const QByteArray hashed = identityAbove + key + message;
    crypto_hash_sha512(bytes(digest), bytes(hashed), quint64(hashed.size()));
    QByteArray h(32, '\0');
    // h is the 64-byte digest reduced modulo L.
    crypto_core_ed25519_scalar_reduce(bytes(h), bytes(digest));
    QByteArray s(32, '\0');
    // S = h·a mod L. With R the identity, [S]B = [h]([a]B) = [h]A = R + [h]A, so only R's encoding
    // gives the forgery away.
    crypto_core_ed25519_scalar_mul(bytes(s), bytes(h), bytes(secretScalar));

    struct Case
    {
        const char* name;
        QByteArray signature, key;
    };
    // Each signature or key below must be refused for this message. The identity has order 1, so
    // it is the small-order key.
    const Case cases[] = {
        {"S not below the group order", sPlusL, key},
        {"R not canonical", identityAbove + s, key},
        // With the identity for a key, R the identity and S zero sign every message.
        {"key not canonical", identity + zero, identityAbove},
        {"key of small order", identity + zero, identity},
        {"signature truncated", signature.left(63), key},
        {"signature overlong", signature + '\0', key},
        {"no signature", QByteArray(), key},
        {"key truncated", signature, key.left(31)},
        {"key overlong", signature, key + '\0'},
        {"no key", signature, QByteArray()},
        {"another key", signature, nalvor::test::publicKeyOf(QByteArray(32, '\x08'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(nalvor::isSignedBy(message, c.signature, c.key));
    }
}

TEST(UpdateSignatureTest, RefusesEveryFlippedBit)
{
    const QByteArray seed(32, '\x07');
    const QByteArray message = "nalvor-update 1\nversion 6.06\n";
    const QByteArray key = nalvor::test::publicKeyOf(seed);
    const QByteArray signature = nalvor::test::signWith(seed, message);
    // b is taken by value, so each call changes one bit of a fresh copy. bit / 8 picks the byte
    // and bit % 8 the bit within it, starting from the least significant.
    auto flipped = [](QByteArray b, int bit) {
        b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
        return b;
    };
    // Every bit position of the message, the 64-byte signature and the 32-byte key is tried one at
    // a time. That is 512 and 256 single-bit changes for the signature and key.
    for (int bit = 0; bit < message.size() * 8; ++bit)
        EXPECT_FALSE(nalvor::isSignedBy(flipped(message, bit), signature, key)) << "message bit " << bit;
    for (int bit = 0; bit < signature.size() * 8; ++bit)
        EXPECT_FALSE(nalvor::isSignedBy(message, flipped(signature, bit), key)) << "signature bit " << bit;
    for (int bit = 0; bit < key.size() * 8; ++bit)
        EXPECT_FALSE(nalvor::isSignedBy(message, signature, flipped(key, bit))) << "key bit " << bit;
}

} // namespace
