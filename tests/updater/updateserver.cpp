/*
 * Runs a local Python download server in a temporary folder and fills that folder with fake
 * installer scripts, their SHA-256 files, optional openssl Ed25519 signatures and a manifest
 * listing them. startServer must run first: it creates the folder and reads the port from the
 * server's first output line, which defaultBlocks and serveInstallers build URLs from.
 * serveInstallers writes one script per listed product number, then rewrites the manifest with
 * their sizes and routed URLs. requests reads back the server's log.
 */
#include "updateserver.h"

#include "updater/manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

QByteArray ReadAllOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileOf(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Succeeds only if the whole buffer was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool RunOpenssl(const QStringList &args, QByteArray *out)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // Waits at most 30 seconds; a timeout, a crash or a nonzero exit all return false and leave
    // out untouched.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

QByteArray MakeSigningKey(const QString &pemPath)
{
    QByteArray der;
    if (!RunOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                     QStringLiteral("-out"), pemPath})
        || !RunOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), pemPath, QStringLiteral("-pubout"),
                        QStringLiteral("-outform"), QStringLiteral("DER")},
                       &der))
        return {};
    // The DER form of an Ed25519 public key ends with the raw 32-byte key, so the last 32 bytes
    // are that key.
    return der.size() >= 32 ? der.right(32) : QByteArray();
}

bool SignFile(const QString &file, const QString &keyPem)
{
    // -rawin signs the file's bytes directly, as Ed25519 needs; the signature goes beside the file
    // with ".sig" appended.
    return RunOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                       QStringLiteral("-inkey"), keyPem, QStringLiteral("-in"), file, QStringLiteral("-out"),
                       file + QStringLiteral(".sig")});
}

bool TUpdateServerFixture::startServer()
{
    // Replacing the pointer deletes the previous temporary folder with its files.
    serverRoot_ = std::make_unique<QTemporaryDir>();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!serverRoot_->isValid() || python.isEmpty())
        return false;
    server_.start(python, {qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/updater/fakeserver.py"),
                           serverRoot_->path()});
    if (!server_.waitForStarted())
        return false;
    // Blocks until the server's first full line, which carries the port; if the process ends or a
    // wait times out first, startup fails.
    while (!server_.canReadLine())
        if (!server_.waitForReadyRead())
            return false;
    port_ = server_.readLine().trimmed().toInt();
    // A line that is not a number gives 0, so startup fails.
    return port_ > 0;
}

void TUpdateServerFixture::stopServer()
{
    server_.kill();
    server_.waitForFinished();
}

void TUpdateServerFixture::clearServer()
{
    // Only plain files are removed; subfolders stay.
    for (const QString &f : QDir(serverRoot_->path()).entryList(QDir::Files))
        QFile::remove(serverRoot_->filePath(f));
}

QByteArray TUpdateServerFixture::installerScript(const QString &status, const QString &version) const
{
    QString script = QStringLiteral(
        "#!/usr/bin/env python3\n"
        "# KVOFILEVERSION=%1\n"
        "import os, socket, struct, sys\n"
        "RAN = %2\n"
        "run = 0\n"
        "if os.path.exists(RAN):\n"
        "    with open(RAN) as f:\n"
        "        run = len(f.readlines())\n"
        "with open(RAN, 'a') as f:\n"
        "    f.write(' '.join(sys.argv[1:]) + '\\n')\n"
        "RUNS = %3.split('|')\n"
        "wire = b''\n"
        "for status in RUNS[min(run, len(RUNS) - 1)].split(';'):\n"
        "    if status:\n"
        "        data = status.encode('latin-1')\n"
        "        payload = bytes([len(data)]) + data\n"
        "        wire += struct.pack('<II', 123, len(payload)) + payload\n"
        "if wire:\n"
        "    s = socket.socket(socket.AF_UNIX)\n"
        "    s.connect(os.environ['KVOUPDATE_STATUS_SOCKET'])\n"
        "    s.sendall(wire)\n"
        "    s.close()\n");
    auto quoted = [](const QString &s) { return QLatin1Char('\'') + s + QLatin1Char('\''); };
    // The run file is counted per run, so status "a;b|c" sends a and b on the first run and c on
    // every later one. Each report is framed as little-endian 123 and payload length, then a
    // length byte and the Latin-1 text.
    QByteArray text = script.arg(version, quoted(installerRan()), quoted(status)).toUtf8();
    // Big enough for the stalled transfer to have sent part of it.
    text += "#" + QByteArray(4096, 'x') + "\n";
    return text;
}

std::array<TUpdateServerFixture::Block, kProductCount> TUpdateServerFixture::defaultBlocks() const
{
    std::array<Block, kProductCount> blocks;
    for (int n = 1; n <= kProductCount; ++n) {
        Block &b = blocks[n - 1];
        // Products are numbered from 1 and stored from index 0.
        b.downloadName = QStringLiteral("KVO_%1_Install.exe").arg(Product(n).feature);
        b.url = QStringLiteral("http://127.0.0.1:%1/files/%2").arg(port_).arg(b.downloadName);
        b.size = 1000;
    }
    return blocks;
}

QByteArray TUpdateServerFixture::manifest(const std::array<Block, kProductCount> &blocks, int lines) const
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A fixed date in US English keeps the manifest text independent of the test machine's locale.
    const QString when = FormatManifestDateTime(QDateTime(QDate(2017, 4, 1), QTime(10, 20, 0)), us);
    QStringList out;
    for (int n = 1; n <= kProductCount; ++n) {
        const Block &b = blocks[n - 1];
        out << Product(n).name << Product(n).appName << when + QLatin1Char(' ') + b.appVer << b.url
            << when + QLatin1Char(' ') + b.updVer << QString::number(b.size) << b.downloadName;
    }
    // Trims or pads with empty lines to exactly lines entries, e.g. lines = 3 keeps product 1's
    // name, appName and first dated version.
    while (out.size() > lines)
        out.removeLast();
    while (out.size() < lines)
        out << QString();
    // Lines end in CRLF, the last one included.
    return out.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

std::array<TUpdateServerFixture::Block, kProductCount>
TUpdateServerFixture::serveInstallers(const QList<int> &numbers, const QString &route, const QString &status)
{
    auto blocks = defaultBlocks();
    const QByteArray script = installerScript(status);
    for (int n : numbers) {
        Block &b = blocks[n - 1];
        WriteFileOf(serverRoot_->filePath(b.downloadName), script);
        WriteFileOf(serverRoot_->filePath(b.downloadName + QStringLiteral(".sha256")),
                    QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex() + "  "
                        + b.downloadName.toUtf8() + "\n");
        if (!signingKey.isEmpty())
            SignFile(serverRoot_->filePath(b.downloadName), signingKey);
        b.size = script.size();
        // The route replaces "files" in the path, so tests choose how the server answers.
        b.url = QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(port_).arg(route, b.downloadName);
    }
    // Written after the loop so it carries the new sizes and URLs; products not in numbers keep
    // their defaults.
    WriteFileOf(serverRoot_->filePath(QString::fromLatin1(kManifestName)), manifest(blocks));
    return blocks;
}

QStringList TUpdateServerFixture::requests() const
{
    // One entry per non-empty log line.
    return QString::fromUtf8(ReadAllOf(serverRoot_->filePath(QStringLiteral("requests.log"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
