#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The maker's Ed25519 release key (raw 32-byte public key). Installers may
// carry a detached signature by it beside them ("<installer>.sig").
inline constexpr std::array<unsigned char, 32> kReleaseKey = {
    0xd9, 0x2c, 0xc5, 0xe4, 0xee, 0x5d, 0x33, 0x80, 0xb2, 0xfe, 0x5f, 0x9b, 0x4e, 0x93, 0x7d, 0xdc,
    0x1d, 0x8e, 0x25, 0xf2, 0x9a, 0x5e, 0x55, 0x4c, 0x6f, 0x34, 0x41, 0x0e, 0x4c, 0x48, 0x8c, 0x82};
QByteArray ReleaseKey();

// The SHA-256 in a published sidecar ("<64 hex digits>" optionally followed
// by the file name, as sha256sum writes it), lower case; empty when the text
// holds none.
QByteArray ParseSha256Sidecar(const QByteArray &text);

// A signature sidecar holds the 64 signature bytes, raw or in Base64; empty
// when it holds neither.
QByteArray ParseSignatureSidecar(const QByteArray &text);

// The lower-case hex SHA-256 of data.
QByteArray Sha256Hex(QByteArrayView data);

// Whether signature is publicKey's Ed25519 signature of data.
bool Ed25519Verify(const QByteArray &publicKey, QByteArrayView data, const QByteArray &signature);
