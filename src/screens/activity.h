#pragma once

#include <QString>

// Where the two-city screen hands its usage values; the online recorder
// implements it. Without one nothing is posted.
class TActivitySink
{
public:
    virtual ~TActivitySink() = default;
    virtual void PostActivity(const QString &screenName, const QString &name, const QString &value,
                              bool flushBuffer) = 0;
};
