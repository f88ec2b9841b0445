#pragma once

#include "report/rpttypes.h"

#include <QJsonObject>
#include <QString>

// Variable values for running a template outside the program: a JSON
// object mapping "id", "id:i1" or "id:i1:i2" to a text, or to an array of
// texts taken by the first loop index (past its end the value is "F", so a
// loop condition ends there). Ids it does not hold print as they would
// without a variable handler.
class TJsonVariables
{
public:
    explicit TJsonVariables(QJsonObject values) : fValues(std::move(values)) {}
    // Raises EMyException naming the file when it cannot be read or parsed.
    static TJsonVariables FromFile(const QString &fileName);

    QString Value(const TVariable &v) const;

private:
    QJsonObject fValues;
};
