/*
 * Implements TSetting for four value kinds through a per-type TValueKind. Each kind turns the
 * declared default into a value, reads stored data under the text rule and converts a value for
 * storage. get, set, exists and remove pass the setting's file and key to the settings store. Only
 * these four instantiations are defined, so another T has no definitions to link against.
 */
#include "base/setting.h"

#include "base/settingsstore.h"

namespace {
// The stored text by the declaration's rule; false: the default applies.
bool storedText(TSettingsFile file, const char *key, unsigned rule, QString &text)
{
    // When StoredText declines the stored value the default applies. EmptyIsDefault is tested
    // after trimming, so with both rules a text of blanks reads as the default.
    if (!StoredText(ReadStoredValue(file, key), text))
        return false;
    if (rule & Trimmed)
        text = text.trimmed();
    return !((rule & EmptyIsDefault) && text.isEmpty());
}

// How each kind of value is read and stored.
template <typename T>
struct TValueKind;

template <>
struct TValueKind<QString>
{
    static QString fromDefault(const char *d) { return QString::fromUtf8(d); }
    static QVariant stored(const QString &v) { return v; }
    static QString read(TSettingsFile file, const char *key, unsigned rule, const QString &def)
    {
        QString text;
        return storedText(file, key, rule, text) ? text : def;
    }
};

template <>
struct TValueKind<int>
{
    static int fromDefault(int d) { return d; }
    static QVariant stored(int v) { return v; }
    static int read(TSettingsFile file, const char *key, unsigned rule, int def)
    {
        QString text;
        qint32 n = 0;
        // Number texts are always trimmed before StoredInteger sees them, whatever rule was
        // declared.
        if (!storedText(file, key, rule | Trimmed, text) || !StoredInteger(text, n))
            return def;
        return n;
    }
};

template <>
struct TValueKind<bool>
{
    static bool fromDefault(bool d) { return d; }
    // Kept the way the registry keeps a switch: 1 or 0.
    static QVariant stored(bool v) { return v ? 1 : 0; }
    static bool read(TSettingsFile file, const char *key, unsigned rule, bool def)
    {
        QString text;
        if (!storedText(file, key, rule | Trimmed, text))
            return def;
        // The words come first, in any case, and then a number where non-zero means true: "TRUE"
        // gives true, "0" gives false and "yes" gives the default.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        qint32 n = 0;
        return StoredInteger(text, n) ? n != 0 : def;
    }
};

template <>
struct TValueKind<QByteArray>
{
    static QByteArray fromDefault(const char *d) { return QByteArray(d); }
    static QVariant stored(const QByteArray &v) { return v; }
    static QByteArray read(TSettingsFile file, const char *key, unsigned, const QByteArray &def)
    {
        const QVariant v = ReadStoredValue(file, key);
        // Binary values ignore the text rule and accept only a stored byte array; anything else
        // gives the default.
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : def;
    }
};
}  // namespace

template <typename T>
T TSetting<T>::defaultValue() const
{
    return TValueKind<T>::fromDefault(default_);
}

template <typename T>
T TSetting<T>::get() const
{
    // text_ is the declared TSettingText rule, passed through unchanged.
    return TValueKind<T>::read(file_, key_, text_, defaultValue());
}

template <typename T>
bool TSetting<T>::set(const T &value) const
{
    return WriteStoredValue(file_, key_, TValueKind<T>::stored(value));
}

template <typename T>
bool TSetting<T>::exists() const
{
    return StoredValueExists(file_, key_);
}

template <typename T>
bool TSetting<T>::remove() const
{
    return RemoveStoredValue(file_, key_);
}

template class TSetting<QString>;
template class TSetting<int>;
template class TSetting<bool>;
template class TSetting<QByteArray>;
