#pragma once

#include "updater/products.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <memory>

// The local download server of the updater tests (fakeserver.py) with the
// manifest and fake installers it serves. Installers are python scripts that
// record their arguments in installerRan() and send the status reports they
// are told to.
class TUpdateServerFixture
{
public:
    struct Block
    {
        QString appVer = QStringLiteral("3.1.0.10");
        QString updVer = QStringLiteral("3.1.0.10");
        QString url;
        qint64 size = 0;
        QString downloadName;
    };

    bool startServer();
    void stopServer();
    // Empties the server's folder between tests.
    void clearServer();

    QByteArray manifest(const std::array<Block, kProductCount> &blocks, int lines = 49) const;
    std::array<Block, kProductCount> defaultBlocks() const;
    // A fake installer: a script carrying a version text, reporting status
    // (the reports of one run separated by ';', runs separated by '|'; the
    // last run's reports repeat for any further run).
    QByteArray installerScript(const QString &status, const QString &version = QStringLiteral("3.1.0.10")) const;
    // Installers for numbers on the server (reached through route), each with
    // its SHA-256 and, when signingKey is set, its signature beside it, and
    // the manifest naming them.
    std::array<Block, kProductCount> serveInstallers(const QList<int> &numbers, const QString &route,
                                                     const QString &status);
    // Every path requested so far.
    QStringList requests() const;
    QString installerRan() const { return serverRoot_->filePath(QStringLiteral("ran.txt")); }

    // The private key (PEM file) that signs served installers; empty: unsigned.
    QString signingKey;

protected:
    std::unique_ptr<QTemporaryDir> serverRoot_;
    int port_ = 0;

private:
    QProcess server_;
};

QByteArray ReadAllOf(const QString &path);
// Runs the openssl command line; its standard output goes to out.
bool RunOpenssl(const QStringList &args, QByteArray *out = nullptr);
// A new Ed25519 key pair in pemPath; answers the raw 32-byte public key, empty
// on failure.
QByteArray MakeSigningKey(const QString &pemPath);
// Writes file's detached signature by keyPem to file + ".sig".
bool SignFile(const QString &file, const QString &keyPem);
bool WriteFileOf(const QString &path, const QByteArray &data);
