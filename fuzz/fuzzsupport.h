#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A private folder holding the fixture database, built once per process.
// The fuzzers replace one of its files at a time and put it back afterwards.
class TFuzzDatabase
{
public:
    static TFuzzDatabase &Instance();

    QString Dir() const { return dir_; }
    // The fixture's bytes of a file (empty for one the fixture lacks).
    QByteArray Original(const QString &file) const;
    void Replace(const QString &file, const QByteArray &bytes) const;
    void Restore(const QString &file) const;
    // Removes files a load wrote beside the fixture's own (a converted store).
    void RemoveStrays() const;

private:
    TFuzzDatabase();
    QString dir_;
};

// A private scratch folder for other fuzzers' files.
QString FuzzScratchDir();

inline QByteArray FuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
