/*
 * Maps a print formatter onto one rectangle of a QPainter, with its resolution taken from the
 * painter's device.
 */
#include "report/pfcanvas.h"

#include <QPaintDevice>
#include <QPainter>

TPfCanvas::TPfCanvas(TPrintFormatOwner &owner, QPainter &canvas_, Kind kind, int left_, int top_, int width_, int height_)
    : TPrintFormat(owner, canvas_, kind), left(left_), top(top_), width(width_), height(height_)
{
    const QPaintDevice *dev = canvas_.device();
    // 96 dpi is assumed when the painter has no device.
    SetResolution(dev ? dev->logicalDpiX() : 96, dev ? dev->logicalDpiY() : 96);
    origin = QPoint(left, top);
}

void TPfCanvas::NewDevicePage()
{
    // A PDF asks the owner for a real new page. Other outputs move the offset down one page height
    // and keep drawing on the same canvas.
    if (PrintDestination == TPrintDestination::pdPDF)
        owner().NewPdfPage();
    else
        pageOffset += PageHeight();
}

int TPfCanvas::PageWidth() const
{
    return RoundEven(width * PageWidthHeightMult);
}

int TPfCanvas::PageHeight() const
{
    return RoundEven(height * PageWidthHeightMult);
}
