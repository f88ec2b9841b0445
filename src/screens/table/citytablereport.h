#pragma once

#include "screens/table/citytable.h"

#include <QString>

#include <optional>

struct TVariable;

// The city table as the table screens' report templates and the table
// command print it.
class TCityTableReport
{
public:
    explicit TCityTableReport(const TCityTable &table) : t_(table) {}

    // "1 <base currency> = <rate> <table currency>" when rows are priced in
    // other currencies than the base area's; empty otherwise.
    QString CurrencyNote() const;
    // The report variables of the table screens' templates; nullopt for an id
    // the common report variables answer. width measures in report units.
    std::optional<QString> Variable(const TVariable &v, const TTextWidth &width = {}) const;

private:
    const TCityTable &t_;
};
