#pragma once

#include "report/ui/baseform.h"

// A printable screen with nothing of its own, for the report machinery.
class TTestScreen : public TBaseForm
{
public:
    using TBaseForm::TBaseForm;
    void CopyToClipboardProc(const TClpBrdFunc &, QStringList &, bool &) override {}
    void GetNewCity(int) override {}
    void GetUsrDefAve() override {}
    void ShowCounties() override {}
    void GetTaxResidency() override {}
};
