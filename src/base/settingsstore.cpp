/*
 * Maps Windows-style registry key paths onto QSettings and reads values with the registry's type
 * rules, and opens the family's two settings files for single-value access. TRegistry2 holds one
 * open key at a time: OpenKey or OpenKeyReadOnly sets fSettings and fReadOnly, reads go through
 * value(), and writes go through store(), which syncs at once. Without an open key, reads return
 * their defaults and writes return false. StoredInteger and StoredText decide what counts as an
 * integer or a text for every read, GetDataType included. The free functions build a fresh
 * QSettings on each call, so they share no state with a TRegistry2.
 */
#include "base/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <limits>

namespace {
// The family's own names keep one spelling whatever case a caller uses, so
// every part of the program reaches the same settings file.
QString canonicalName(const QString &part)
{
    // The match ignores case, so "kvomv" becomes "KVOMV"; any other part is returned unchanged.
    static const QStringList known = {QStringLiteral("KVO"), QStringLiteral("KVOMV"),
                                      QStringLiteral("Platform")};
    for (const QString &k : known) {
        if (k.compare(part, Qt::CaseInsensitive) == 0)
            return k;
    }
    return part;
}
}  // namespace

bool StoredInteger(const QVariant &v, qint32 &out)
{
    // Values are gathered into 64 bits so the range check below can see numbers that do not fit in
    // 32 bits.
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
        // Accepts an optional minus sign and one to ten digits only, so "+5", " 5" and an
        // eleven-digit text are rejected. A ten-digit text can still fall outside the range and is
        // caught below.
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
    // Casting through quint32 keeps the bits of an unsigned value, e.g. 3000000000 reads as
    // -1294967296 and 4294967295 as -1.
    out = static_cast<qint32>(static_cast<quint32>(wide));
    return true;
}

// Byte arrays, bools and any other type give false. An integer passes through StoredInteger, but
// its text is the stored number, not the 32-bit wrapped one.
bool StoredText(const QVariant &v, QString &out)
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
        if (!StoredInteger(v, n))
            return false;
        out = v.toString();
        return true;
    }
    }
}

TRegistry2::~TRegistry2() = default;

// Closing first syncs pending writes, so the open settings never belong to the old scope.
void TRegistry2::setRootKey(RootKey root)
{
    CloseKey();
    fRoot = root;
}

// '/' is turned into '\' first, so both separators work; empty parts are skipped, so a leading or
// doubled separator does nothing. E.g. "\Software\Wow6432Node\kvo\kvomv\A\B" gives "KVO", "KVOMV"
// and group "A/B". An empty key gives an empty organisation, which every caller treats as failure.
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

// With no group, the key counts as existing when its file exists or it holds any value. With a
// group, the parent groups are entered and the last part is looked up without regard to case.
bool TRegistry2::KeyExists(const QString &key) const
{
    const KeyPlace place = MapKey(key);
    if (place.organization.isEmpty())
        return false;
    auto s = makeSettings(place);
    if (place.group.isEmpty())
        return QFileInfo::exists(s->fileName()) || !s->allKeys().isEmpty();
    const QStringList groups = place.group.split(QLatin1Char('/'));
    // The loop stops before the last part: "A/B/C" enters A and B, then looks for C.
    for (int i = 0; i < groups.size() - 1; ++i)
        s->beginGroup(groups[i]);
    return s->childGroups().contains(groups.last(), Qt::CaseInsensitive);
}

// Any key already open is closed first, and on failure no key stays open. Creating the empty file
// lets KeyExists see a new key through its file check before any value is written.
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

// Writability is not checked here; fReadOnly makes store and DeleteValue refuse.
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
    // Only a writable key has anything to save. Resetting fReadOnly leaves no stale write
    // permission for the next key.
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

// The order matters: byte arrays first, then integers, then texts, so a string "42" reports
// rdInteger. rdExpandString is never returned.
TRegistry2::TRegDataType TRegistry2::GetDataType(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return TRegDataType::rdUnknown;
    if (v.metaType().id() == QMetaType::QByteArray)
        return TRegDataType::rdBinary;
    qint32 n = 0;
    if (StoredInteger(v, n))
        return TRegDataType::rdInteger;
    QString s;
    return StoredText(v, s) ? TRegDataType::rdString : TRegDataType::rdUnknown;
}

QStringList TRegistry2::GetValueNames() const
{
    return fSettings ? fSettings->childKeys() : QStringList();
}

QString TRegistry2::ReadString(const QString &name, const QString &defaultValue) const
{
    QString out;
    return StoredText(value(name), out) ? out : defaultValue;
}

qint32 TRegistry2::ReadInteger(const QString &name, qint32 defaultValue) const
{
    qint32 out = 0;
    return StoredInteger(value(name), out) ? out : defaultValue;
}

// Only byte-array values count; with expectedSize 16, a 15-byte value returns the default.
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
    // Syncing after each write lets a failed save show in the result at once.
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
    // A missing name gives false, so deleting the same value twice fails the second time.
    if (!fSettings || fReadOnly || !fSettings->contains(name))
        return false;
    fSettings->remove(name);
    fSettings->sync();
    return fSettings->status() == QSettings::NoError;
}

// The text "ab" becomes the bytes 61 00 62 00 00 00, and the integer -1 becomes FF FF FF FF.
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
    // An integer needs exactly four bytes or the call fails. A string is decoded up to the first
    // zero unit or the last full pair, so an odd trailing byte is ignored. Binary and unknown
    // types are stored as bytes.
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
    // The file is opened afresh on each call and only read.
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


// Any value other than Program selects the platform file.
std::unique_ptr<QSettings> SettingsFile(TSettingsFile file)
{
    return file == TSettingsFile::Program ? ProgramSettings() : PlatformSettings();
}

QVariant ReadStoredValue(TSettingsFile file, const char *key)
{
    return SettingsFile(file)->value(QLatin1String(key));
}

bool WriteStoredValue(TSettingsFile file, const char *key, const QVariant &value)
{
    // The write is synced at once and its result comes from the save status.
    auto s = SettingsFile(file);
    s->setValue(QLatin1String(key), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool StoredValueExists(TSettingsFile file, const char *key)
{
    return SettingsFile(file)->contains(QLatin1String(key));
}

bool RemoveStoredValue(TSettingsFile file, const char *key)
{
    // The key's existence is not checked, so unlike DeleteValue the result reflects only the sync
    // status.
    auto s = SettingsFile(file);
    s->remove(QLatin1String(key));
    s->sync();
    return s->status() == QSettings::NoError;
}
