#pragma once

#include "report/rpttypes.h"

#include <QByteArray>
#include <QString>

class QWidget;
class TReportContext;

// The demonstration report (tables, boxes, shading, personalized header)
// the stand-in screens print, so the report windows are reachable before
// the real screens land.

// The demonstration template and its variable handler (rows of a made-up
// table; every other id goes to the common report variables).
QByteArray DemoReportTemplate();
QString DemoReportVariable(const TVariable &v, TReportContext &context);

// Opens the general print dialog and, on OK, the preview of the
// demonstration report (from which a page can be printed).
void PrintDemoReport(QWidget *parent, TReportContext &context);
