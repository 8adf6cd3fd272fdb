// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maker's side of update signatures for the tests: keys and Ed25519 signatures from a seed,
// made by libsodium.

#include <QByteArray>

#include <sodium.h>

namespace nalvor::test {

inline const unsigned char* bytes(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

inline unsigned char* bytes(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}

// The public key (32 bytes) and libsodium's secret key (64 bytes) of a 32-byte seed.
inline std::pair<QByteArray, QByteArray> keyPair(const QByteArray& seed)
{
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(bytes(publicKey), bytes(secretKey), bytes(seed));
    return {publicKey, secretKey};
}

inline QByteArray publicKeyOf(const QByteArray& seed)
{
    return keyPair(seed).first;
}

inline QByteArray signWith(const QByteArray& seed, const QByteArray& message)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytes(signature), nullptr, bytes(message),
                         static_cast<unsigned long long>(message.size()), bytes(keyPair(seed).second));
    return signature;
}

} // namespace nalvor::test
