#pragma once

#include <QByteArray>
#include <QString>

// The two settings files a value can live in: the program's own key
// (Software\KVO\KVOMV) and the family's shared key (Software\KVO\Platform,
// whose reads fall back to the machine-wide values).
enum class TSettingsFile { Program, Platform };

// How a stored text is taken, for text and number values.
enum TSettingText : unsigned {
    AsStored = 0,
    Trimmed = 1,         // blanks around the text are dropped
    EmptyIsDefault = 2,  // an empty text (after trimming) reads as the default
};

// The default as it can be written in a constant declaration: text values
// give theirs as a literal.
template <typename T>
struct TSettingDefault
{
    using Type = T;
};
template <>
struct TSettingDefault<QString>
{
    using Type = const char *;
};
template <>
struct TSettingDefault<QByteArray>
{
    using Type = const char *;
};

// One stored value: where it lives, its key and its default, declared once
// (see base/settings.h) so that every reader gets the same default. A value
// that is missing or cannot be read as a T (a binary where a number belongs,
// a text that is no number) reads as the default.
//
// Numbers are read from integers or decimal texts; yes/no values from
// "true"/"false" (any case) or a number (non-zero is yes); binary values are
// the exact bytes.
template <typename T>
class TSetting
{
public:
    using Default = typename TSettingDefault<T>::Type;

    constexpr TSetting(TSettingsFile file, const char *key, Default def = Default{}, unsigned text = AsStored)
        : file_(file), key_(key), default_(def), text_(text)
    {
    }

    constexpr TSettingsFile file() const { return file_; }
    constexpr const char *key() const { return key_; }
    constexpr unsigned textRule() const { return text_; }
    T defaultValue() const;
    // The default as declared, for constants derived from it.
    constexpr Default builtInDefault() const { return default_; }

    T get() const;
    // False when the settings file cannot be written.
    bool set(const T &value) const;
    bool exists() const;
    bool remove() const;

private:
    TSettingsFile file_;
    const char *key_;
    Default default_;
    unsigned text_;
};

extern template class TSetting<QString>;
extern template class TSetting<int>;
extern template class TSetting<bool>;
extern template class TSetting<QByteArray>;
