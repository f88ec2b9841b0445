#pragma once

#include "areas/records.h"

#include <QString>
#include <QList>

// A tiny area database written straight through the record layouts.
struct TFixtureCity
{
    QString name;
    int cntryIdx = 0;
    int stateIdx = 0;
    int countyIdx = 0;
    int cityCode = 0;
    int latitude = 0;
    int longitude = 0;
    int aveHouse = 100000;
};

struct TFixture
{
    QString dataDate = QStringLiteral("03/01/2024");
    QList<TFixtureCity> cities;
    // Display name of city i as the index sorts it.
    static QString DisplayKey(const TFixtureCity &c);
    static TFixture Standard();
    // Writes every data file into dir.
    void Write(const QString &dir) const;
    static TcolDataType DataFor(const TFixtureCity &c);
};
