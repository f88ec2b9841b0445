#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A GIF file of image (256 colours at most, through giflib).
bool EncodeGif(const QImage &image, QByteArray &out, QString *error = nullptr);
