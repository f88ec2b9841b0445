#pragma once

#include <QString>

// Where the two-city screen hands its usage values. The program fills it
// with its usage recorder (which sends nothing unless a service is set);
// without one nothing is posted.
class TActivitySink
{
public:
    virtual ~TActivitySink() = default;
    virtual void PostActivity(const QString &screenName, const QString &name, const QString &value,
                              bool flushBuffer) = 0;
};
