/*
 * Supplies template variable values from a JSON object read from a file. FromFile turns open and
 * parse failures into EMyException. Value looks a variable up under keys from most to least
 * specific and formats what it finds as text.
 */
#include "report/jsonvariables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

TJsonVariables TJsonVariables::FromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EMyException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        throw EMyException(QStringLiteral("%1: not a JSON object of variable values (%2 at offset %3).")
                               .arg(fileName, pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("wrong type"))
                               .arg(pe.offset));
    return TJsonVariables(doc.object());
}

QString TJsonVariables::Value(const TVariable &v) const
{
    const QString id = QString::number(v.id);
    // Most specific key first. For id 7 with i[1]=2 and i[2]=0 the keys tried are "7:2:0", then
    // "7:2", then "7". The first key present wins.
    const QString keys[] = {id + QLatin1Char(':') + QString::number(v.i[1]) + QLatin1Char(':') + QString::number(v.i[2]),
                            id + QLatin1Char(':') + QString::number(v.i[1]), id};
    for (const QString &key : keys) {
        const auto it = fValues.constFind(key);
        if (it == fValues.constEnd())
            continue;
        if (it->isArray()) {
            const QJsonArray arr = it->toArray();
            // Loop indexes count from 1, and a value below 1 takes the first item. With two items
            // and loopIdx[1]=3 the answer is "F".
            const int k = qMax(1, v.loopIdx[1]);
            if (k > arr.size())
                return QStringLiteral("F");
            const QJsonValue item = arr.at(k - 1);
            // Non-string values are converted through QVariant, so the number 12 prints as "12".
            return item.isString() ? item.toString() : item.toVariant().toString();
        }
        return it->isString() ? it->toString() : it->toVariant().toString();
    }
    // No key matched, so the variable prints as it would with no handler.
    return NoHandlerVariableText(v);
}
