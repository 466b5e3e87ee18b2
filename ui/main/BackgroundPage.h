#pragma once
// Page "背景": background colour (white, black or custom RGB) and the TV safe zone with its
// live preview. Shows Settings::backImage.
#include "ui/AppContext.h"

#include <QList>
#include <QWidget>

class FieldBinder;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SafeZonePreview;
class SpinField;

class BackgroundPage : public QWidget
{
    Q_OBJECT
public:
    BackgroundPage(FieldBinder& binder, const AppContext& ctx, QWidget* parent = nullptr);

    // Reaction to the background choice: field availability, swatch and preview background.
    void backColorChosen();
    // Moves and sizes the sample photo for the percentage in the field.
    void showSafeZone();

private:
    void showBackColor();
    QColor customColor() const;
    void chooseColor();
    bool checkSafeZoneRange();

    AppContext m_ctx;
    QList<QRadioButton*> m_optBackColor;
    QList<SpinField*> m_numBackColor;
    QPushButton* m_cmdBackColor;
    QWidget* m_pictBackColor;
    QCheckBox* m_chkSafeZone;
    SpinField* m_numSafeZone;
    SafeZonePreview* m_preview;
};
