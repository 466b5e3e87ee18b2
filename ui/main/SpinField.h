#pragma once
// A whole-number spin field that tells when it loses the keyboard focus and can refuse to let
// the focus go (the safe-zone range check keeps the user in the field until the value fits).
#include <QSpinBox>
#include <functional>

class QLabel;

class SpinField : public QSpinBox
{
    Q_OBJECT
public:
    // caption: the field's own caption (shown by a separate label built by the page). The range
    // comes from the field's settings row (FieldBinder::integer).
    SpinField(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    // Called before the focus leaves; returning false keeps the focus here.
    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString m_caption;
    std::function<bool()> m_leaveCheck;
};
