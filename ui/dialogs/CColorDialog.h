#pragma once
// The colour picker as a plain object. Color is packed red + green*256 + blue*65536. Every
// use starts with 16 black custom colours; nothing is kept between uses.
#include "ui/AppContext.h"

#include <QColor>
#include <QtGlobal>

class QWidget;

class CColorDialog
{
public:
    explicit CColorDialog(const AppContext& ctx);

    qint32 Color() const { return m_color; }
    void setColor(qint32 v) { m_color = v; }
    // Kept for callers (3: start from Color, custom panel opened out); the desktop picker
    // always starts from Color and shows its custom colours.
    qint32 Flags() const { return m_flags; }
    void setFlags(qint32 v) { m_flags = v; }
    QWidget* hWndParent() const { return m_parent; }
    void setHWndParent(QWidget* v) { m_parent = v; }

    // True when the user confirmed a colour; only then is Color replaced.
    bool Show();

    static QColor toQColor(qint32 packed);
    static qint32 fromQColor(const QColor& c);

private:
    AppContext m_ctx;
    qint32 m_color = 0;
    qint32 m_flags = 3;
    QWidget* m_parent = nullptr;
};
