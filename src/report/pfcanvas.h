#pragma once

#include "report/printformat.h"

// A formatter drawing on any canvas inside a page rectangle: the preview,
// PDF, SVG and image files. Later pages of non-PDF runs are drawn below.
class TPfCanvas : public TPrintFormat
{
public:
    TPfCanvas(TPrintFormatOwner &owner, QPainter &canvas, Kind kind, int left, int top, int width, int height);

    void NewDevicePage() override;
    int PageWidth() const override;
    int PageHeight() const override;

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
