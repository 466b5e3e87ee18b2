/*
 * Converts Color to a QColor, asks the injected picker, and packs a confirmed choice back into
 * Color.
 */
#include "ui/dialogs/CColorDialog.h"

#include "ui/UiServices.h"

CColorDialog::CColorDialog(const AppContext& ctx)
    : m_ctx(ctx)
{
}

QColor CColorDialog::toQColor(qint32 packed)
{
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

qint32 CColorDialog::fromQColor(const QColor& c)
{
    // Red 10, green 20, blue 30 packs to 10 + 5120 + 1966080 = 1971210.
    return c.red() + c.green() * 256 + c.blue() * 65536;
}

bool CColorDialog::Show()
{
    if (!m_ctx.ui)
        return false;
    const std::optional<QColor> chosen = m_ctx.ui->colorDialog(m_parent, toQColor(m_color));
    if (!chosen || !chosen->isValid())
        return false;
    m_color = fromQColor(*chosen);
    return true;
}
