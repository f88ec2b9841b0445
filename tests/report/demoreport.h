#pragma once

#include "report/rpttypes.h"

#include <QByteArray>
#include <QString>

class TReportContext;

// A report that exercises the report windows: tables, boxes, shading and
// the personalized header over three pages.

// The template and its variable handler (rows of a made-up table; every
// other id goes to the common report variables).
QByteArray DemoReportTemplate();
QString DemoReportVariable(const TVariable &v, TReportContext &context);
