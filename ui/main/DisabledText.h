#pragma once
// Greyed-out text that can still be read. The style greys disabled text toward a light grey
// chosen for its own light-grey window; on the program's coloured frames and window that grey
// nearly vanishes (about 1.3:1). Here it is darkened just enough to keep a readable contrast.
#include <QColor>

class QPalette;

// The least contrast (WCAG 2 ratio, 1 to 21) of the pen that draws disabled text against its
// background. The thin anti-aliased strokes of small Japanese text come out lighter than the
// pen (4.5:1 draws as about 4:1, 3:1 as about 2.9:1), so the pen aims above the 3:1 that the
// drawn text must keep; 4.5:1 still reads as clearly greyer than the black of enabled text.
inline constexpr double kDisabledTextContrast = 4.5;

// The contrast ratio of two colours by WCAG 2 relative luminance: 1 (same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// In the Disabled group of p: WindowText against Window, Text against Base and ButtonText
// against Button each reach kDisabledTextContrast, moved toward the enabled text colour only as
// far as needed; a colour that already reaches it is kept.
void keepDisabledTextReadable(QPalette& p);
