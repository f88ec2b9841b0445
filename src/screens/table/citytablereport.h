#pragma once

#include "screens/table/citytable.h"

#include <QString>

#include <optional>
#include <utility>

struct TVariable;

// The city table as the table screens' report templates and the table
// command print it.
class TCityTableReport
{
public:
    // fileName: the name of the table's file (TCityTableFile::CTFileName),
    // empty when it has none.
    explicit TCityTableReport(const TCityTable &table, QString fileName = {})
        : t_(table), fileName_(std::move(fileName))
    {
    }

    // "1 <base currency> = <rate> <table currency>" when rows are priced in
    // other currencies than the base area's; empty otherwise.
    QString CurrencyNote() const;
    // The report variables of the table screens' templates; nullopt for an id
    // the common report variables answer. width measures in report units.
    std::optional<QString> Variable(const TVariable &v, const TTextWidth &width = {}) const;

private:
    const TCityTable &t_;
    QString fileName_;
};
