// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ed25519 signatures (RFC 8032) over Qt's SHA-512: what an update's control file is signed with.
// The build has no crypto library of its own, and the program only ever verifies signatures of
// public data, so a small implementation in 16-bit limbs serves. Signing is here for the tests; the
// maker signs with OpenSSL (README, "The update control file").

#include <QByteArray>

namespace nalvor::ed25519 {

inline constexpr int kPublicKeySize = 32;
inline constexpr int kSeedSize = 32;
inline constexpr int kSignatureSize = 64;

// Whether signature is a valid signature of message by publicKey. Wrong sizes, a key that is no
// curve point and a non-canonical S are all refused.
bool verify(const QByteArray& signature, const QByteArray& message, const QByteArray& publicKey);

// The public key of a 32-byte secret seed.
QByteArray publicKey(const QByteArray& seed);

// The signature of message by the key of seed.
QByteArray sign(const QByteArray& message, const QByteArray& seed);

} // namespace nalvor::ed25519
