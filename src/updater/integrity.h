#pragma once

#include <QByteArray>
#include <QString>

#include <QUrl>

// The maker's Ed25519 release key (raw 32-byte public key), set when the
// program is built; empty in a build without one. Every installer carries a
// detached signature by it beside it ("<installer>.sig").
QByteArray ReleaseKey();

// Where the user can get updates by hand when this build cannot verify them.
QUrl DownloadPage();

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
