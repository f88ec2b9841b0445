#include "base/settings.h"

#include "base/progdir.h"
#include "base/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>

#include <limits>

namespace {
// The family's own names keep one spelling whatever case a caller uses, so
// every part of the program reaches the same settings file.
QString canonicalName(const QString &part)
{
    static const QStringList known = {QStringLiteral("KVO"), QStringLiteral("KVOMV"),
                                      QStringLiteral("Platform")};
    for (const QString &k : known) {
        if (k.compare(part, Qt::CaseInsensitive) == 0)
            return k;
    }
    return part;
}

bool integerValue(const QVariant &v, qint32 &out)
{
    qint64 wide = 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        wide = v.toLongLong();
        break;
    case QMetaType::QString: {
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,10}$"));
        const QString text = v.toString();
        if (!digits.match(text).hasMatch())
            return false;
        wide = text.toLongLong();
        break;
    }
    default:
        return false;
    }
    // A registry integer is 32 bits; an unsigned one keeps its bits.
    if (wide < std::numeric_limits<qint32>::min() || wide > std::numeric_limits<quint32>::max())
        return false;
    out = static_cast<qint32>(static_cast<quint32>(wide));
    return true;
}

bool stringValue(const QVariant &v, QString &out)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        out = v.toString();
        return true;
    case QMetaType::QStringList:
        // A hand-edited value with commas comes back split.
        out = v.toStringList().join(QStringLiteral(", "));
        return true;
    default: {
        qint32 n = 0;
        if (!integerValue(v, n))
            return false;
        out = v.toString();
        return true;
    }
    }
}
}  // namespace

TRegistry2::~TRegistry2() = default;

void TRegistry2::setRootKey(RootKey root)
{
    CloseKey();
    fRoot = root;
}

TRegistry2::KeyPlace TRegistry2::MapKey(const QString &key)
{
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts = k.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Wow6432Node"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    KeyPlace place;
    if (!parts.isEmpty())
        place.organization = canonicalName(parts.takeFirst());
    if (!parts.isEmpty())
        place.application = canonicalName(parts.takeFirst());
    place.group = parts.join(QLatin1Char('/'));
    return place;
}

QSettings::Scope TRegistry2::scope() const
{
    return fRoot == RootKey::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
}

std::unique_ptr<QSettings> TRegistry2::makeSettings(const KeyPlace &place) const
{
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, scope(), place.organization,
                                         place.application);
    // A user key never shows machine values, nor those of other applications.
    s->setFallbacksEnabled(false);
    return s;
}

bool TRegistry2::KeyExists(const QString &key) const
{
    const KeyPlace place = MapKey(key);
    if (place.organization.isEmpty())
        return false;
    auto s = makeSettings(place);
    if (place.group.isEmpty())
        return QFileInfo::exists(s->fileName()) || !s->allKeys().isEmpty();
    const QStringList groups = place.group.split(QLatin1Char('/'));
    for (int i = 0; i < groups.size() - 1; ++i)
        s->beginGroup(groups[i]);
    return s->childGroups().contains(groups.last(), Qt::CaseInsensitive);
}

bool TRegistry2::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    const KeyPlace place = MapKey(key);
    if (place.organization.isEmpty())
        return false;
    const bool exists = KeyExists(key);
    if (!exists && !canCreate)
        return false;
    auto s = makeSettings(place);
    if (!s->isWritable())
        return false;
    if (!QFileInfo::exists(s->fileName())) {
        // An empty file stands for a key without values (and for the parents
        // of a new sub key).
        const QString file = s->fileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
    }
    if (!place.group.isEmpty())
        s->beginGroup(place.group);
    fSettings = std::move(s);
    fReadOnly = false;
    return true;
}

bool TRegistry2::OpenKeyReadOnly(const QString &key)
{
    CloseKey();
    const KeyPlace place = MapKey(key);
    if (place.organization.isEmpty() || !KeyExists(key))
        return false;
    auto s = makeSettings(place);
    if (!place.group.isEmpty())
        s->beginGroup(place.group);
    fSettings = std::move(s);
    fReadOnly = true;
    return true;
}

void TRegistry2::CloseKey()
{
    if (fSettings && !fReadOnly)
        fSettings->sync();
    fSettings.reset();
    fReadOnly = true;
}

QVariant TRegistry2::value(const QString &name) const
{
    return fSettings ? fSettings->value(name) : QVariant();
}

bool TRegistry2::ValueExists(const QString &name) const
{
    return fSettings && fSettings->contains(name);
}

TRegistry2::TRegDataType TRegistry2::GetDataType(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return TRegDataType::rdUnknown;
    if (v.metaType().id() == QMetaType::QByteArray)
        return TRegDataType::rdBinary;
    qint32 n = 0;
    if (integerValue(v, n))
        return TRegDataType::rdInteger;
    QString s;
    return stringValue(v, s) ? TRegDataType::rdString : TRegDataType::rdUnknown;
}

QStringList TRegistry2::GetValueNames() const
{
    return fSettings ? fSettings->childKeys() : QStringList();
}

QString TRegistry2::ReadString(const QString &name, const QString &defaultValue) const
{
    QString out;
    return stringValue(value(name), out) ? out : defaultValue;
}

qint32 TRegistry2::ReadInteger(const QString &name, qint32 defaultValue) const
{
    qint32 out = 0;
    return integerValue(value(name), out) ? out : defaultValue;
}

QByteArray TRegistry2::ReadBinary(const QString &name, const QByteArray &defaultValue, int expectedSize) const
{
    const QVariant v = value(name);
    if (v.metaType().id() != QMetaType::QByteArray)
        return defaultValue;
    const QByteArray data = v.toByteArray();
    if (expectedSize >= 0 && data.size() != expectedSize)
        return defaultValue;
    return data;
}

bool TRegistry2::store(const QString &name, const QVariant &v)
{
    if (!fSettings || fReadOnly)
        return false;
    fSettings->setValue(name, v);
    fSettings->sync();
    return fSettings->status() == QSettings::NoError;
}

bool TRegistry2::WriteString(const QString &name, const QString &v)
{
    return store(name, v);
}

bool TRegistry2::WriteInteger(const QString &name, qint32 v)
{
    return store(name, v);
}

bool TRegistry2::WriteBinary(const QString &name, const QByteArray &v)
{
    return store(name, v);
}

bool TRegistry2::DeleteValue(const QString &name)
{
    if (!fSettings || fReadOnly || !fSettings->contains(name))
        return false;
    fSettings->remove(name);
    fSettings->sync();
    return fSettings->status() == QSettings::NoError;
}

bool TRegistry2::GetDataRaw(const QString &name, TRawValue &out) const
{
    out = TRawValue{};
    out.type = GetDataType(name);
    switch (out.type) {
    case TRegDataType::rdBinary:
        out.data = ReadBinary(name);
        return true;
    case TRegDataType::rdInteger: {
        out.data.resize(4);
        qToLittleEndian<qint32>(ReadInteger(name), out.data.data());
        return true;
    }
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: {
        const QString s = ReadString(name) + QChar(0);
        out.data.resize(s.size() * 2);
        for (qsizetype i = 0; i < s.size(); ++i)
            qToLittleEndian<quint16>(s.at(i).unicode(), out.data.data() + 2 * i);
        return true;
    }
    case TRegDataType::rdUnknown:
        break;
    }
    return false;
}

bool TRegistry2::PutDataRaw(const QString &name, const TRawValue &v)
{
    switch (v.type) {
    case TRegDataType::rdInteger:
        if (v.data.size() != 4)
            return false;
        return WriteInteger(name, qFromLittleEndian<qint32>(v.data.constData()));
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: {
        QString s;
        for (qsizetype i = 0; i + 1 < v.data.size(); i += 2) {
            const auto unit = qFromLittleEndian<quint16>(v.data.constData() + i);
            if (unit == 0)
                break;
            s += QChar(unit);
        }
        return WriteString(name, s);
    }
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
        break;
    }
    return WriteBinary(name, v.data);
}

// --- the family's settings files --------------------------------------------

QVariant ReadIniValue(const QString &file, const QString &group, const QString &key)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(group);
    return ini.value(key);
}

std::unique_ptr<QSettings> ProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, keys::Organisation, keys::Program);
}

std::unique_ptr<QSettings> PlatformSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, keys::Organisation, keys::Platform);
}

namespace {
QVariant platformValue(const char *name)
{
    return PlatformSettings()->value(QLatin1String(name));
}

QString platformText(const char *name, const QString &def = QString())
{
    const QVariant v = platformValue(name);
    return v.isValid() ? v.toString() : def;
}

void writePlatform(const char *name, const QVariant &value)
{
    auto s = PlatformSettings();
    s->setValue(QLatin1String(name), value);
    s->sync();
}

// A folder as stored on Windows, with '/' separators.
QString folderPath(const QString &stored)
{
    QString folder = stored.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}
}  // namespace

namespace settings {

bool ProgramKeyUsable()
{
    return ProgramSettings()->status() == QSettings::NoError;
}

void WriteDataOption(int option)
{
    auto s = ProgramSettings();
    s->setValue(QLatin1String(keys::DataOption), option);
    s->sync();
}

void WriteHousing(const QByteArray &base, const QByteArray &dest)
{
    auto s = ProgramSettings();
    s->setValue(QLatin1String(keys::BaseHouseUser), base);
    s->setValue(QLatin1String(keys::DestHouseUser), dest);
    s->sync();
}

QString AreaInit()
{
    const QVariant v = ProgramSettings()->value(QLatin1String(keys::AreaInit));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void WriteAreaInit(const QString &scrambled)
{
    auto s = ProgramSettings();
    s->setValue(QLatin1String(keys::AreaInit), scrambled);
    s->sync();
}

bool AutoCheckOn(const QString &disableUpdates)
{
    return disableUpdates.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool AutoCheckOn()
{
    const QVariant v = platformValue(keys::DisableUpdates);
    return !v.isValid() || AutoCheckOn(v.toString());
}

QString SelfUpdateText()
{
    return platformText(keys::SelfUpdate).trimmed();
}

QString DisableUpdatesText()
{
    return platformText(keys::DisableUpdates, QStringLiteral("false"));
}

void WriteAutoCheck(bool on)
{
    writePlatform(keys::DisableUpdates, on ? QStringLiteral("false") : QStringLiteral("true"));
}

QString LastCheckText()
{
    return platformText(keys::VentrixUpdate).trimmed();
}

QDate ParseLastCheck(const QString &text)
{
    QDate date = ParseMonthDayYear(text);
    if (!date.isValid())
        date = ParseShortDate(text);
    return date;
}

void WriteLastCheck(const QDate &day)
{
    writePlatform(keys::VentrixUpdate, day.toString(QStringLiteral("MM/dd/yyyy")));
}

QString LocationText()
{
    return platformText(keys::Location);
}

QString LocationFolder()
{
    return folderPath(LocationText());
}

void WriteLocation(const QString &folder)
{
    writePlatform(keys::Location, folder);
}

QString ProductFolder(const QString &valueName)
{
    const QString folder = folderPath(PlatformSettings()->value(valueName).toString());
    return IncludeTrailingSlash(folder);
}

void WriteProgramFolderIfMissing(const QString &folder)
{
    auto s = PlatformSettings();
    if (s->contains(QLatin1String(keys::KvomvWinDir)))
        return;
    s->setValue(QLatin1String(keys::KvomvWinDir), folder);
    s->sync();
}

QString WebSite(const QString &def)
{
    const QVariant v = platformValue(keys::WebSite);
    return v.typeId() == QMetaType::QString ? v.toString() : def;
}

QString DownloadServer(const QString &def)
{
    const QVariant v = platformValue(keys::DownloadServer);
    return v.typeId() == QMetaType::QString ? v.toString() : def;
}

QString UpdateServer(const QString &def)
{
    QString server = platformText(keys::UpdateServer, def).trimmed();
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server;
}

bool AllowInsecureHttp()
{
    const QString insecure = platformText(keys::AllowInsecureHttp);
    return insecure.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || insecure == QLatin1String("1");
}

TStoredProxy ReadProxy()
{
    TStoredProxy p;
    auto s = PlatformSettings();
    p.readable = s->status() == QSettings::NoError;
    if (!p.readable || !s->contains(QLatin1String(keys::ProxyAddr)))
        return p;
    p.saved = true;
    p.addr = s->value(QLatin1String(keys::ProxyAddr)).toString();
    bool ok = false;
    const int port = s->value(QLatin1String(keys::ProxyPort)).toString().trimmed().toInt(&ok);
    p.port = ok ? port : 0;
    const QString use = s->value(QLatin1String(keys::UseProxy)).toString().trimmed();
    p.useProxy = use.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || use.toInt() != 0;
    p.user = s->value(QLatin1String(keys::ProxyUser)).toString();
    p.hasLegacyPassword = s->contains(QLatin1String(keys::ProxyPassword));
    if (p.hasLegacyPassword)
        p.legacyPassword = s->value(QLatin1String(keys::ProxyPassword)).toString();
    return p;
}

void WriteProxy(const QString &addr, bool useProxy, const QString &portText, const QString &user)
{
    auto s = PlatformSettings();
    s->setValue(QLatin1String(keys::ProxyAddr), addr);
    s->setValue(QLatin1String(keys::UseProxy), useProxy ? 1 : 0);
    s->setValue(QLatin1String(keys::ProxyPort), portText);
    s->setValue(QLatin1String(keys::ProxyUser), user);
    s->remove(QLatin1String(keys::ProxyPassword));
    s->sync();
}

void RemoveLegacyProxyPassword()
{
    auto s = PlatformSettings();
    s->remove(QLatin1String(keys::ProxyPassword));
    s->sync();
}


TMailTransport MailTransport()
{
    const QString t = ProgramSettings()->value(QLatin1String(keys::MailTransport)).toString().trimmed().toLower();
    if (t == QLatin1String("desktop"))
        return TMailTransport::Desktop;
    if (t == QLatin1String("smtp"))
        return TMailTransport::Smtp;
    return TMailTransport::Auto;
}

void WriteMailTransport(TMailTransport t)
{
    auto s = ProgramSettings();
    s->setValue(QLatin1String(keys::MailTransport),
                t == TMailTransport::Desktop ? QStringLiteral("desktop")
                : t == TMailTransport::Smtp  ? QStringLiteral("smtp")
                                             : QStringLiteral("auto"));
    s->sync();
}

namespace {
QString programText(const char *name, const QString &def)
{
    const QVariant v = ProgramSettings()->value(QLatin1String(name));
    const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
    return text.isEmpty() ? def : text;
}
}  // namespace

QString ActivityServer()
{
    return programText(keys::ActivityServer, QString());
}

QString ActivityAuthorizationId(const QString &def)
{
    return programText(keys::ActivityAuthorizationId, def);
}

QString ActivityNamespace(const QString &def)
{
    return programText(keys::ActivityNamespace, def);
}

QString ResourcesStartPage(int tab, const QString &def)
{
    return programText(tab == 0 ? keys::ResourcesPage1 : keys::ResourcesPage2, def);
}

}  // namespace settings

namespace settings {

QList<TDumpedValue> DumpFamilySettings(bool machine)
{
    const auto scope = machine ? QSettings::SystemScope : QSettings::UserScope;
    const QString anyFile = QSettings(QSettings::NativeFormat, scope, QLatin1String(keys::Organisation),
                                      QLatin1String(keys::Platform)).fileName();
    // Every program of the family keeps one file beside the shared one.
    const QDir folder = QFileInfo(anyFile).absoluteDir();
    const QStringList files = folder.entryList({QStringLiteral("*.conf"), QStringLiteral("*.ini")},
                                               QDir::Files | QDir::Hidden, QDir::Name);
    QList<TDumpedValue> values;
    for (const QString &name : files) {
        const QString path = folder.filePath(name);
        const QSettings s(path, QSettings::IniFormat);
        QStringList names = s.allKeys();
        names.sort(Qt::CaseInsensitive);
        for (const QString &key : names) {
            const QVariant v = s.value(key);
            QString text;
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


QString TableFileName(bool *exists)
{
    const QVariant v = ProgramSettings()->value(QLatin1String(keys::TableFileName));
    if (exists)
        *exists = v.isValid();
    return v.isValid() ? v.toString() : QString();
}

bool WriteTableFileName(const QString &path)
{
    auto s = ProgramSettings();
    s->setValue(QLatin1String(keys::TableFileName), path);
    s->sync();
    return s->status() == QSettings::NoError;
}

QString ExportAccessWord(const QString &def)
{
    const QString v = ProgramSettings()->value(QLatin1String(keys::ExportAccessWord)).toString();
    return v.isEmpty() ? def : v;
}

QString DataManagerAddress()
{
    return programText(keys::DataManagerAddress, QStringLiteral("data@movara.example"));
}

QString ProgrammingManagerAddress()
{
    return programText(keys::ProgrammingManagerAddress, QStringLiteral("programming@movara.example"));
}

QString SupportAddress()
{
    return programText(keys::SupportAddress, QStringLiteral("support@movara.example"));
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
    if (ok && port > 0 && port < 65536)
        a.port = port;
    const int sec = s->value(QStringLiteral("Security")).toString().toInt(&ok);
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
    keepPrivate();
    s->beginGroup(smtpAccountGroup(server, user));
    s->setValue(QStringLiteral("Port"), a.port);
    s->setValue(QStringLiteral("Security"), int(a.security));
    s->endGroup();
    s->sync();
    keepPrivate();
}
}  // namespace settings

