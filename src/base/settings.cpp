/*
 * Wraps the declared settings in typed helpers. It lists each declaration with its default as text
 * and reads and writes the update-check, proxy and mail choices. It also resolves stored folders,
 * dumps the family's settings files and keeps per-account SMTP options in their own groups. Most
 * helpers go through the TSetting constants and so get their declared defaults. ProductFolder,
 * DumpFamilySettings and the SMTP account functions work on QSettings objects directly.
 */
#include "base/settings.h"

#include "base/progdir.h"
#include "base/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// A folder as stored on Windows, with '/' separators.
QString folderPath(const QString &stored)
{
    QString folder = stored.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

template <typename T>
QString defaultText(const TSetting<T> &s)
{
    // The default goes through QVariant to text, so an int 0 lists as "0" and a bool false as
    // "false".
    return QVariant(s.defaultValue()).toString();
}

template <typename T>
settings::TSettingInfo info(const TSetting<T> &s)
{
    return {s.file(), QString::fromLatin1(s.key()), defaultText(s)};
}

// Binary values have no text for a default.
settings::TSettingInfo info(const TSetting<QByteArray> &s)
{
    // A binary default is listed as lowercase hex digits.
    return {s.file(), QString::fromLatin1(s.key()), QString::fromLatin1(s.defaultValue().toHex())};
}
}  // namespace

namespace settings {

QList<TSettingInfo> Declarations()
{
    // A declaration appears in listings only if it is named here.
    return {info(DataOption),        info(TableFileName),       info(BaseHouseUser),
            info(DestHouseUser),     info(AreaInit),            info(ActivityServer),
            info(ActivityAuthorizationId), info(ActivityNamespace), info(ResourcesPage1),
            info(ResourcesPage2),    info(ExportAccessWord),    info(MailTransport),
            info(DataManagerAddress), info(ProgrammingManagerAddress), info(SupportAddress),
            info(MainWindowGeometry), info(LastFolder),
            info(DisableUpdates),    info(VentrixUpdate),       info(Location),
            info(WebSite),           info(DownloadServer),      info(UpdateServer),
            info(AllowInsecureHttp), info(SelfUpdate),          info(ProxyAddr),
            info(ProxyPort),         info(UseProxy),            info(ProxyUser),
            info(ProxyPassword),     info(KvomvWinDir)};
}

bool ProgramKeyUsable()
{
    return ProgramSettings()->status() == QSettings::NoError;
}

bool AutoCheckOn(const QString &disableUpdates)
{
    // The stored value says whether updates are disabled, so checks are on only when it reads
    // "false", with blanks and case ignored; any other text means off.
    return disableUpdates.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool AutoCheckOn()
{
    return AutoCheckOn(DisableUpdates.get());
}

void WriteAutoCheck(bool on)
{
    // Writes the inverse text, so AutoCheckOn afterwards reads back on.
    DisableUpdates.set(on ? QStringLiteral("false") : QStringLiteral("true"));
}

QDate ParseLastCheck(const QString &text)
{
    // Month/day/year is tried first, matching what WriteLastCheck writes, and the short-date
    // format is the fallback; an invalid QDate means neither form parsed.
    QDate date = ParseMonthDayYear(text);
    if (!date.isValid())
        date = ParseShortDate(text);
    return date;
}

void WriteLastCheck(const QDate &day)
{
    VentrixUpdate.set(day.toString(QStringLiteral("MM/dd/yyyy")));
}

QString LocationFolder()
{
    return folderPath(Location.get());
}

QString ProductFolder(const QString &valueName)
{
    // The named value is read straight from the platform file, with no declared default behind it.
    const QString folder = folderPath(PlatformSettings()->value(valueName).toString());
    return IncludeTrailingSlash(folder);
}

void WriteProgramFolderIfMissing(const QString &folder)
{
    // Only an absent value is written, so a folder already stored is kept.
    if (!KvomvWinDir.exists())
        KvomvWinDir.set(folder);
}

TStoredProxy ReadProxy()
{
    TStoredProxy p;
    p.readable = PlatformSettings()->status() == QSettings::NoError;
    // An unreadable platform file or no saved address returns p as default-constructed, with saved
    // false.
    if (!p.readable || !ProxyAddr.exists())
        return p;
    p.saved = true;
    p.addr = ProxyAddr.get();
    bool ok = false;
    const int port = ProxyPort.get().toInt(&ok);
    // A port text that is not an integer becomes 0.
    p.port = ok ? port : 0;
    p.useProxy = UseProxy.get();
    p.user = ProxyUser.get();
    // A stored password is reported only when present, and the next WriteProxy deletes it.
    p.hasLegacyPassword = ProxyPassword.exists();
    if (p.hasLegacyPassword)
        p.legacyPassword = ProxyPassword.get();
    return p;
}

void WriteProxy(const QString &addr, bool useProxy, const QString &portText, const QString &user)
{
    ProxyAddr.set(addr);
    UseProxy.set(useProxy);
    ProxyPort.set(portText);
    ProxyUser.set(user);
    // Every write removes the stored password; only the four other values are saved.
    ProxyPassword.remove();
}

TMailTransport MailTransportChoice()
{
    // The text is lower-cased first, so "SMTP" matches; any unrecognised text selects Auto.
    const QString t = MailTransport.get().toLower();
    if (t == QLatin1String("desktop"))
        return TMailTransport::Desktop;
    if (t == QLatin1String("smtp"))
        return TMailTransport::Smtp;
    return TMailTransport::Auto;
}

void WriteMailTransport(TMailTransport t)
{
    MailTransport.set(t == TMailTransport::Desktop ? QStringLiteral("desktop")
                      : t == TMailTransport::Smtp  ? QStringLiteral("smtp")
                                                   : QStringLiteral("auto"));
}

QList<TDumpedValue> DumpFamilySettings(bool machine)
{
    const auto scope = machine ? QSettings::SystemScope : QSettings::UserScope;
    // Only the path of the shared file is used, to find the folder holding the family's files for
    // the chosen scope.
    const QString anyFile = QSettings(QSettings::NativeFormat, scope, QLatin1String(keys::Organisation),
                                      QLatin1String(keys::Platform)).fileName();
    // Every program of the family keeps one file beside the shared one.
    const QDir folder = QFileInfo(anyFile).absoluteDir();
    const QStringList files = folder.entryList({QStringLiteral("*.conf"), QStringLiteral("*.ini")},
                                               QDir::Files | QDir::Hidden, QDir::Name);
    QList<TDumpedValue> values;
    for (const QString &name : files) {
        const QString path = folder.filePath(name);
        // Each file is read as INI whatever its extension, and keys are sorted case-insensitively
        // so the listing order is stable.
        const QSettings s(path, QSettings::IniFormat);
        QStringList names = s.allKeys();
        names.sort(Qt::CaseInsensitive);
        for (const QString &key : names) {
            const QVariant v = s.value(key);
            QString text;
            // Binary values show as hex bytes separated by spaces, and lists as comma-joined text.
            if (v.typeId() == QMetaType::QByteArray)
                text = QString::fromLatin1(v.toByteArray().toHex(' '));
            else if (v.typeId() == QMetaType::QStringList)
                text = v.toStringList().join(QStringLiteral(", "));
            else
                text = v.toString();
            values.append({path, key, text});
        }
    }
    return values;
}


static QString smtpAccountGroup(const QString &server, const QString &user)
{
    // Percent-encoded so that '/' and '\\' in a name cannot make groups.
    const QString id = server.trimmed().toLower() + QLatin1Char('|') + user.trimmed().toLower();
    return QLatin1String(keys::SmtpAccounts) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(id).replace('%', '_'));
}

TSmtpAccountSettings SmtpAccountSettings(const QString &server, const QString &user)
{
    TSmtpAccountSettings a;
    auto s = PlatformSettings();
    s->beginGroup(smtpAccountGroup(server, user));
    bool ok = false;
    const int port = s->value(QStringLiteral("Port")).toString().toInt(&ok);
    // A port that is not numeric or lies outside 1..65535 leaves a.port as constructed.
    if (ok && port > 0 && port < 65536)
        a.port = port;
    const int sec = s->value(QStringLiteral("Security")).toString().toInt(&ok);
    // Security outside 0..2 is taken from the port: 465 means implicit TLS, and otherwise it stays
    // as constructed.
    if (ok && sec >= 0 && sec <= 2)
        a.security = TSmtpSecurity(sec);
    else if (a.port == 465)
        a.security = TSmtpSecurity::ImplicitTls;
    return a;
}

void WriteSmtpAccountSettings(const QString &server, const QString &user, const TSmtpAccountSettings &a)
{
    auto s = PlatformSettings();
    // Server and user names are the user's own: the file (rewritten with
    // the permissions it has) and its folder are kept private.
    const auto keepPrivate = [&s] {
        const QFileInfo file(s->fileName());
        if (file.exists())
            QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.dir().exists())
            QFile::setPermissions(file.absolutePath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Permissions are set before writing and again after sync, since the file may only appear or
    // be rewritten during sync.
    keepPrivate();
    s->beginGroup(smtpAccountGroup(server, user));
    s->setValue(QStringLiteral("Port"), a.port);
    s->setValue(QStringLiteral("Security"), int(a.security));
    s->endGroup();
    s->sync();
    keepPrivate();
}
}  // namespace settings

