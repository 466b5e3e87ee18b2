#pragma once
#include <QByteArray>
#include <QImage>

// PNG bytes of an image (RGB32 becomes 8-bit RGB, Indexed8 stays a palette). Empty on failure.
QByteArray encodePng(const QImage& image);
