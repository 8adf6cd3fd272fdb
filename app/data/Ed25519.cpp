// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ed25519.h"

#include <QCryptographicHash>

#include <array>
#include <cstdint>

namespace nalvor::ed25519 {

namespace {

// A field element mod 2^255 - 19 in sixteen limbs of 16 bits (signed, carried lazily).
using Fe = std::array<std::int64_t, 16>;
using Bytes32 = std::array<std::uint8_t, 32>;
// A curve point in extended coordinates: affine x is X/Z and y is Y/Z, and t holds X*Y/Z. The
// points built from affine values (z = 1, t = x*y) show this, and addPoint relies on t staying in
// step.
struct Point
{
    Fe x, y, z, t; // extended coordinates
};

// Brings every limb into [0, 2^16) and passes the excess upward. Adding 2^16 before the shift and
// carrying c - 1 makes the carry floor division for negative limbs too. The top limb's carry
// re-enters limb 0 times 38, since 2^256 is 38 modulo p. That can push limb 0 out of range again,
// hence the repeated calls in mul and pack.
void carry(Fe& o)
{
    for (int i = 0; i < 16; ++i) {
        o[i] += std::int64_t(1) << 16;
        const std::int64_t c = o[i] >> 16;
        if (i < 15)
            o[i + 1] += c - 1;
        else
            o[0] += 38 * (c - 1);
        o[i] -= c * (std::int64_t(1) << 16);
    }
}

// Swaps p and q when b is 1 and leaves both when b is 0, without a branch. c is all ones or all
// zeros, so t is either the XOR difference or nothing; b must be exactly 0 or 1.
void select(Fe& p, Fe& q, int b)
{
    const std::int64_t c = ~(std::int64_t(b) - 1);
    for (int i = 0; i < 16; ++i) {
        const std::int64_t t = c & (p[i] ^ q[i]);
        p[i] ^= t;
        q[i] ^= t;
    }
}

// Encodes the canonical value below p as 32 little-endian bytes. Three carries bring every limb
// into 16 bits. Each of the two rounds then subtracts p limb by limb with a borrow chain, and the
// difference replaces t only when no borrow leaves the top limb, that is, when t was at least p.
Bytes32 pack(const Fe& n)
{
    Fe t = n;
    Fe m{};
    carry(t);
    carry(t);
    carry(t);
    for (int j = 0; j < 2; ++j) {
        m[0] = t[0] - 0xffed;
        for (int i = 1; i < 15; ++i) {
            m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
            m[i - 1] &= 0xffff;
        }
        m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
        const int b = int((m[15] >> 16) & 1);
        m[14] &= 0xffff;
        select(t, m, 1 - b);
    }
    Bytes32 o{};
    for (int i = 0; i < 16; ++i) {
        o[2 * i] = std::uint8_t(t[i] & 0xff);
        o[2 * i + 1] = std::uint8_t(t[i] >> 8);
    }
    return o;
}

// Drops bit 255, which in a point encoding is the sign of x and not part of y.
Fe unpack(const std::uint8_t* n)
{
    Fe o{};
    for (int i = 0; i < 16; ++i)
        o[i] = n[2 * i] + (std::int64_t(n[2 * i + 1]) << 8);
    o[15] &= 0x7fff;
    return o;
}

// Compares canonical encodings, so limb arrays that differ by a multiple of p count as equal.
bool differ(const Fe& a, const Fe& b)
{
    return pack(a) != pack(b);
}

// The low bit of the canonical value, used as the sign of x.
int parity(const Fe& a)
{
    return pack(a)[0] & 1;
}

// Limbwise with no carry, so limbs may grow or go negative until the next mul or pack normalises
// them.
Fe add(const Fe& a, const Fe& b)
{
    Fe o;
    for (int i = 0; i < 16; ++i)
        o[i] = a[i] + b[i];
    return o;
}

Fe sub(const Fe& a, const Fe& b)
{
    Fe o;
    for (int i = 0; i < 16; ++i)
        o[i] = a[i] - b[i];
    return o;
}

// Schoolbook product into 31 columns. Column i+16 stands for a multiple of 2^256 and is folded
// into column i times 38; two carries then bring the limbs back to 16 bits.
Fe mul(const Fe& a, const Fe& b)
{
    std::array<std::int64_t, 31> t{};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            t[i + j] += a[i] * b[j];
    for (int i = 0; i < 15; ++i)
        t[i] += 38 * t[i + 16];
    Fe o;
    for (int i = 0; i < 16; ++i)
        o[i] = t[i];
    carry(o);
    carry(o);
    return o;
}

Fe square(const Fe& a)
{
    return mul(a, a);
}

// a to the power of a little-endian 256-bit exponent.
Fe power(const Fe& a, const Bytes32& exponent)
{
    Fe c{1};
    // Goes through all 256 bits from the top, squaring each time and multiplying when the bit is
    // set, so the step count does not depend on the exponent.
    for (int i = 255; i >= 0; --i) {
        c = square(c);
        if ((exponent[i / 8] >> (i & 7)) & 1)
            c = mul(c, a);
    }
    return c;
}

// Builds an exponent whose middle thirty bytes are all 0xff, with only the lowest and highest
// bytes chosen by the caller.
Bytes32 exponentBytes(std::uint8_t low, std::uint8_t high)
{
    Bytes32 e;
    e.fill(0xff);
    e[0] = low;
    e[31] = high;
    return e;
}

// Fermat inversion, a^(p-2); zero maps to zero.
Fe invert(const Fe& a)
{
    return power(a, exponentBytes(0xeb, 0x7f)); // p - 2
}

Fe powP58(const Fe& a)
{
    return power(a, exponentBytes(0xfd, 0x0f)); // (p - 5) / 8
}

Fe small(std::int64_t v)
{
    Fe o{};
    o[0] = v;
    return o;
}

// The curve's constants, derived once rather than written out as limbs: d = -121665/121666,
// sqrt(-1) = 2^((p-1)/4) and the base point with y = 4/5 and even x.
struct Constants
{
    Fe d, d2, sqrtM1;
    Point base;
};

bool recoverX(Fe& x, const Fe& y, int signBit, const Constants& c);

const Constants& constants()
{
    // Built once, on first use, as a function-local static (initialisation is thread-safe in C++11
    // and later). d and sqrtM1 must be set before recoverX runs, since it reads both; base is set
    // last.
    static const Constants c = [] {
        Constants k;
        k.d = mul(sub(Fe{}, small(121665)), invert(small(121666)));
        k.d2 = add(k.d, k.d);
        k.sqrtM1 = power(small(2), exponentBytes(0xfb, 0x1f));
        const Fe y = mul(small(4), invert(small(5)));
        Fe x;
        recoverX(x, y, 0, k);
        k.base = {x, y, small(1), mul(x, y)};
        return k;
    }();
    return c;
}

// x of the curve point with this y whose parity is signBit; false when there is none.
bool recoverX(Fe& x, const Fe& y, int signBit, const Constants& c)
{
    const Fe one = small(1);
    const Fe y2 = square(y);
    const Fe num = sub(y2, one);
    const Fe den = add(mul(y2, c.d), one);
    const Fe den2 = square(den);
    const Fe den6 = mul(square(den2), den2);
    // Takes num*den^3*(num*den^7)^((p-5)/8) as a candidate square root of num/den, with no
    // separate inversion. If its square times den misses num, the candidate times sqrt(-1) is
    // tried; when both miss, y belongs to no curve point.
    Fe t = powP58(mul(mul(den6, num), den));
    t = mul(mul(mul(t, num), den), den);
    x = mul(t, den);
    if (differ(mul(square(x), den), num))
        x = mul(x, c.sqrtM1);
    if (differ(mul(square(x), den), num))
        return false;
    if (parity(x) != signBit)
        x = sub(Fe{}, x);
    return true;
}

// The unified extended-coordinate sum using 2d, which also doubles. Every intermediate is read
// before p is assigned, so addPoint(p, p) works.
void addPoint(Point& p, const Point& q)
{
    const Constants& k = constants();
    const Fe a = mul(sub(p.y, p.x), sub(q.y, q.x));
    const Fe b = mul(add(p.x, p.y), add(q.x, q.y));
    const Fe c = mul(mul(p.t, q.t), k.d2);
    Fe d = mul(p.z, q.z);
    d = add(d, d);
    const Fe e = sub(b, a);
    const Fe f = sub(d, c);
    const Fe g = add(d, c);
    const Fe h = add(b, a);
    p = {mul(e, f), mul(h, g), mul(g, f), mul(e, h)};
}

void swapPoints(Point& p, Point& q, int b)
{
    select(p.x, q.x, b);
    select(p.y, q.y, b);
    select(p.z, q.z, b);
    select(p.t, q.t, b);
}

Bytes32 packPoint(const Point& p)
{
    const Fe zi = invert(p.z);
    // One inversion gives affine y and x. The parity of x goes into bit 255, which pack always
    // leaves clear since the value is below p.
    Bytes32 r = pack(mul(p.y, zi));
    r[31] ^= std::uint8_t(parity(mul(p.x, zi)) << 7);
    return r;
}

Point scalarMult(Point q, const std::uint8_t* s)
{
    // A ladder over all 256 bits from the top, with p starting as the neutral point. For each bit
    // the pair is swapped when the bit is set, q becomes p + q and p doubles, then they swap back.
    // After each step p is the bits read so far times the input, and q is p plus the input.
    Point p{Fe{}, small(1), small(1), Fe{}};
    for (int i = 255; i >= 0; --i) {
        const int b = (s[i / 8] >> (i & 7)) & 1;
        swapPoints(p, q, b);
        addPoint(q, p);
        addPoint(p, p);
        swapPoints(p, q, b);
    }
    return p;
}

Point scalarBase(const std::uint8_t* s)
{
    return scalarMult(constants().base, s);
}

// The group order L, little-endian.
constexpr std::array<std::int64_t, 32> kOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

// r := x mod L, x being 64 signed byte-sized limbs.
void reduceModOrder(std::uint8_t* r, std::array<std::int64_t, 64>& x)
{
    // For each byte i from 63 down to 32, x[i]*256^i equals 16*x[i]*2^252*256^(i-32). Subtracting
    // 16*x[i]*L at byte i-32 leaves only -16*x[i] times L's low part, spread over the bytes from
    // i-32 on, and x[i] is zeroed. The +128 rounds these carries, so bytes stay signed and near
    // zero.
    for (int i = 63; i >= 32; --i) {
        std::int64_t c = 0;
        int j = i - 32;
        for (; j < i - 12; ++j) {
            x[j] += c - 16 * x[i] * kOrder[j - (i - 32)];
            c = (x[j] + 128) >> 8;
            x[j] -= c * 256;
        }
        x[j] += c;
        x[i] = 0;
    }
    // Subtracts the multiple of L given by byte 31's bits from bit 4 up, with plain carries so
    // each byte ends in 0..255. The carry left over is then removed as one more multiple of L, and
    // the last loop propagates carries while writing r.
    std::int64_t c = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += c - (x[31] >> 4) * kOrder[j];
        c = x[j] >> 8;
        x[j] &= 255;
    }
    for (int j = 0; j < 32; ++j)
        x[j] -= c * kOrder[j];
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        r[i] = std::uint8_t(x[i] & 255);
    }
}

// The 64-byte digest read as a little-endian 512-bit number and reduced modulo L.
Bytes32 reduceHash(const QByteArray& hash)
{
    std::array<std::int64_t, 64> x{};
    for (int i = 0; i < 64; ++i)
        x[i] = std::uint8_t(hash[i]);
    Bytes32 r{};
    reduceModOrder(r.data(), x);
    return r;
}

QByteArray sha512(std::initializer_list<QByteArrayView> parts)
{
    QCryptographicHash h(QCryptographicHash::Sha512);
    // The parts are hashed in order as one concatenated message.
    for (const QByteArrayView part : parts)
        h.addData(part);
    return h.result();
}

const std::uint8_t* bytes(const QByteArray& a)
{
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

QByteArray toBytes(const Bytes32& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), 32);
}

// The clamped secret scalar and the nonce prefix of a seed.
QByteArray expandSeed(const QByteArray& seed)
{
    QByteArray d = sha512({seed});
    // The first 32 bytes become the scalar: the low three bits are cleared, and in byte 31 bit 7
    // is cleared and bit 6 set. Bytes 32..63 stay unchanged as the nonce prefix that sign reads.
    d[0] = char(std::uint8_t(d[0]) & 248);
    d[31] = char((std::uint8_t(d[31]) & 127) | 64);
    return d;
}

// Whether the 32 little-endian bytes are below the group order.
bool belowOrder(const std::uint8_t* s)
{
    // Compares from the most significant byte down; the first differing byte decides, and a value
    // equal to L gives false, so S == L is refused.
    for (int i = 31; i >= 0; --i) {
        if (s[i] != kOrder[i])
            return s[i] < kOrder[i];
    }
    return false;
}

} // namespace

bool verify(const QByteArray& signature, const QByteArray& message, const QByteArray& key)
{
    // Checks in order the sizes, that S (the second 32 bytes) is below L, and that the key decodes
    // to a curve point with the x sign its top bit gives.
    if (signature.size() != kSignatureSize || key.size() != kPublicKeySize)
        return false;
    const std::uint8_t* sig = bytes(signature);
    if (!belowOrder(sig + 32))
        return false;
    Fe ax;
    const Fe ay = unpack(bytes(key));
    if (!recoverX(ax, ay, bytes(key)[31] >> 7, constants()))
        return false;
    // Check [S]B = R + [h]A as [S]B + [h](-A) == R.
    const Fe negX = sub(Fe{}, ax);
    const Point negA{negX, ay, small(1), mul(negX, ay)};
    // h is SHA-512(R || A || message) reduced modulo L.
    const Bytes32 h = reduceHash(sha512({signature.left(32), key, message}));
    Point p = scalarMult(negA, h.data());
    addPoint(p, scalarBase(sig + 32));
    // Encodings are compared, so an R in any form other than the one packPoint produces never
    // matches.
    return toBytes(packPoint(p)) == signature.left(32);
}

QByteArray publicKey(const QByteArray& seed)
{
    // The encoding of [a]B, where a is the clamped scalar from expandSeed.
    return toBytes(packPoint(scalarBase(bytes(expandSeed(seed)))));
}

QByteArray sign(const QByteArray& message, const QByteArray& seed)
{
    const QByteArray d = expandSeed(seed);
    const QByteArray key = publicKey(seed);
    // The nonce r is SHA-512(prefix || message) mod L, and R = [r]B.
    const Bytes32 r = reduceHash(sha512({d.mid(32), message}));
    const QByteArray R = toBytes(packPoint(scalarBase(r.data())));
    const Bytes32 h = reduceHash(sha512({R, key, message}));
    // S = r + h*a mod L: the products fill indices up to 62 of the 64 signed limbs before
    // reduceModOrder. The signature is R followed by S.
    std::array<std::int64_t, 64> x{};
    for (int i = 0; i < 32; ++i)
        x[i] = r[i];
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            x[i + j] += h[i] * std::int64_t(std::uint8_t(d[j]));
    Bytes32 s{};
    reduceModOrder(s.data(), x);
    return R + toBytes(s);
}

} // namespace nalvor::ed25519
