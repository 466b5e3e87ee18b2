#pragma once
#include "ImageKit.h"

#include <QFont>
#include <QImage>
#include <QString>

// Maps the Windows Japanese font names that presets carry to the installed IPA / Noto fonts.
// Safe to call many times; the kit calls it once before its first text operation.
void installFontSubstitutions();

// The stamp font: family, pixel size round(points x 96 / 72) (9 points when 0 or less), bold, italic.
QFont stampFont(const TextInfo& ti);

// Width (horizontal advance) and height (line height) of text in pixels.
void measureText(const TextInfo& ti, const QString& text, int& w, int& h);

// Draws text with its top-left corner at (x, y) in the colour red + green*256 + blue*65536.
// Needs a QGuiApplication; works on a QImage from any thread.
bool drawText(QImage& image, int x, int y, const TextInfo& ti, const QString& text);
