/*
 * Computes WCAG 2 contrast from sRGB colours and moves each disabled text colour of a palette
 * toward its enabled colour just far enough to reach kDisabledTextContrast against its disabled
 * background.
 */
#include "ui/main/DisabledText.h"

#include <QPalette>
#include <cmath>

namespace
{

double linear(double channel)
{
    // Turns a 0 to 1 sRGB channel into linear light by the WCAG 2 formula.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    // Blends each channel from `from` at t 0 to `to` at t 1, rounded; the result is opaque.
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(
        channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The first of 64 steps from `text` toward `enabled` that reads on `background`.
QColor readable(const QColor& text, const QColor& enabled, const QColor& background)
{
    constexpr int kSteps = 64;
    // Step 0 is the colour unchanged, so one that already reads is kept; step 16 is a quarter of
    // the way. If no step reaches the ratio, the enabled colour is used.
    for (int step = 0; step <= kSteps; ++step) {
        const QColor c = mix(text, enabled, double(step) / kSteps);
        if (contrastRatio(c, background) >= kDisabledTextContrast)
            return c;
    }
    return enabled;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 terms bound the ratio: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void keepDisabledTextReadable(QPalette& p)
{
    const QPalette::ColorRole pairs[][2] = { { QPalette::WindowText, QPalette::Window },
        { QPalette::Text, QPalette::Base }, { QPalette::ButtonText, QPalette::Button } };
    for (const auto& [text, background] : pairs) {
        const QColor greyed = p.color(QPalette::Disabled, text);
        p.setColor(QPalette::Disabled, text,
            readable(greyed, p.color(QPalette::Active, text), p.color(QPalette::Disabled, background)));
    }
}
