#pragma once

#include "report/ui/baseform.h"

#include <QByteArray>

class QBuffer;

// A printable stand-in screen: its print command opens the general print
// dialog and previews a demonstration report (tables, boxes, shading,
// personalized header), so the report windows are reachable before the
// real screens land.
class TReportDemoScreen : public TBaseForm
{
    Q_OBJECT

public:
    TReportDemoScreen(TMainWindowApi *mainForm, TReportContext &context, const QString &title, QWidget *parent = nullptr);

    void PrintScreen() override;
    void CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph) override;
    void GetNewCity(int cityTag) override;
    void GetUsrDefAve() override;
    void ShowCounties() override;
    void GetTaxResidency() override;

private:
    QString fTitle;
};

// The demonstration template and its variable handler (rows of a made-up
// table; every other id goes to the common report variables).
QByteArray DemoReportTemplate();
QString DemoReportVariable(const TVariable &v, TReportContext &context);

// Opens the general print dialog and, on OK, the preview of the
// demonstration report (from which a page can be printed).
void PrintDemoReport(QWidget *parent, TReportContext &context);
