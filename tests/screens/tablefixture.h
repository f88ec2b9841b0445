#pragma once

#include "common/screenfixture.h"

#include "areas/areadatabase.h"
#include "engine/twocitycycle.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// The table on the sample database with the United States average as the
// program's base area, as at start.
struct TTableFixture : TScreenFixture
{
    TTableFixture()
    {
        cycle->SetBaseArea(db->USNatCity());
        table = std::make_unique<TCityTable>(*ctx);
        table->SetComparison(cycle.get());
        file = std::make_unique<TCityTableFile>(*table);
    }
    ~TTableFixture()
    {
        file.reset();
        table.reset();
    }
    std::unique_ptr<TCityTable> table;
    std::unique_ptr<TCityTableFile> file;
};

// A file's bytes, empty when it cannot be read.
inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes as the whole file; false when that failed.
inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
