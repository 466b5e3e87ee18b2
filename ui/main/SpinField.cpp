#include "ui/main/SpinField.h"

#include <QFocusEvent>
#include <QTimer>

SpinField::SpinField(const QString& objectName, const QString& caption, QWidget* parent)
    : QSpinBox(parent)
    , m_caption(caption)
{
    setObjectName(objectName);
    setAccelerated(true);
    setKeyboardTracking(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SpinField::focusOutEvent(QFocusEvent* e)
{
    // The check must see the typed text before QSpinBox snaps it back into range.
    if (m_leaveCheck && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason
        && !m_leaveCheck()) {
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    QSpinBox::focusOutEvent(e);
    emit focusLost();
}
