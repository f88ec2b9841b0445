/*
 * Provides the checks downloaded installers go through. The release key and download page come
 * from build-time macros, and two parsers normalise the published hash and signature sidecars.
 * Sha256Hex and Ed25519Verify then compute and check against them, using Qt's hash and OpenSSL's
 * EVP interface.
 */
#include "updater/integrity.h"

#include <QByteArrayList>
#include <QCryptographicHash>

#include <openssl/evp.h>

#include <memory>

#ifndef MOVARA_RELEASE_PUBLIC_KEY
#define MOVARA_RELEASE_PUBLIC_KEY ""
#endif
#ifndef MOVARA_DOWNLOAD_PAGE
#define MOVARA_DOWNLOAD_PAGE ""
#endif

QByteArray ReleaseKey()
{
    const QByteArray key = QByteArray::fromHex(QByteArrayLiteral(MOVARA_RELEASE_PUBLIC_KEY));
    // Any decoded length other than 32 bytes, including malformed hex, gives an empty key.
    return key.size() == 32 ? key : QByteArray();
}

QUrl DownloadPage()
{
    return QUrl(QStringLiteral(MOVARA_DOWNLOAD_PAGE));
}

QByteArray ParseSha256Sidecar(const QByteArray &text)
{
    // Only the first whitespace-separated word counts: "<64 hex digits>  setup.exe" gives those
    // digits in lower case.
    const QByteArray first = text.simplified().split(' ').value(0).toLower();
    if (first.size() != 64)
        return {};
    for (char c : first)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return first;
}

QByteArray ParseSignatureSidecar(const QByteArray &text)
{
    // Exactly 64 bytes are taken as the raw signature before any Base64 attempt; a Base64 form of
    // 64 bytes is 88 characters long, so the two cannot be confused.
    if (text.size() == 64)
        return text;
    // Any character that is not Base64 makes the whole decode fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && (*decoded).size() == 64)
        return *decoded;
    return {};
}

QByteArray Sha256Hex(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

bool Ed25519Verify(const QByteArray &publicKey, QByteArrayView data, const QByteArray &signature)
{
    // Wrong sizes are refused before OpenSSL is called.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    // The unique_ptr frees the key on every return path.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message itself, in one pass: no digest is named.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.data()),
                            size_t(data.size()))
        == 1;
}
