#pragma once

#include <QString>

// The kinds of code the postal table holds. A code of one kind must never
// answer a record of another: a Canadian or UK code sorted past the last US
// ZIP code would otherwise land on the last US record.
enum class TPostalKind { Unknown, UsZip, CanadianFsa, UkOutward };

struct TPostalCode
{
    TPostalKind kind = TPostalKind::Unknown;
    QString key;   // what the table holds for it: 5 digits, an FSA or an outward code
};

// Classifies a code typed without blanks, in capitals: "10001" or "10001-1234"
// (US), "K1A0B1" or "K1A" (Canada), "SW1A1AA" or "SW1A" (UK).
TPostalCode ClassifyPostalCode(const QString &code);

// Whether a record of the table may answer a search for code: the same kind
// and, for Canadian and UK codes, the same postal district letters, so that
// the nearest record is never in another province or postcode area.
bool PostalNeighbour(const TPostalCode &code, const QString &recordZip);
