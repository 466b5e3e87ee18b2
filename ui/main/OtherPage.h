#pragma once
// Page "その他": interpolation while scaling and sharpening with its strength, with notes.
// Shows Settings::other.
#include <QWidget>

class FieldBinder;
class QCheckBox;
class SpinField;

class OtherPage : public QWidget
{
    Q_OBJECT
public:
    OtherPage(FieldBinder& binder, QWidget* parent = nullptr);

    // The strength field is offered only while sharpening is on.
    void updateSharpAvailability();

private:
    QCheckBox* m_chkZoomMode;
    QCheckBox* m_chkSharp;
    SpinField* m_numSharp;
};
