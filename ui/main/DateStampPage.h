#pragma once
// Page "タイムスタンプ": the date stamp switch, pattern, font, colour, alignment and margins,
// with the font description and a live sample. Edits Settings::timeStamp.
#include "ui/AppContext.h"

#include <QList>
#include <QWidget>

struct Settings;
class FieldBinder;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SpinField;

class DateStampPage : public QWidget
{
    Q_OBJECT
public:
    // The font keys and the colour have no control of their own: ShowFontSample shows them.
    DateStampPage(Settings& settings, FieldBinder& binder, const AppContext& ctx, QWidget* parent = nullptr);

    // Fills the pattern list with the eight offered patterns and selects the first.
    void fillPatterns();
    // Enables or disables every stamp control after the switch.
    void updateAvailability();
    // Refreshes the font description and the sample (now, in the stamp's font and colour).
    void ShowFontSample();

private:
    void chooseFont();
    void chooseFontColor();

    Settings& m_s;
    AppContext m_ctx;
    QCheckBox* m_chkTime;
    QComboBox* m_cboTime;
    QPushButton* m_cmdFont;
    QLabel* m_lblFontInfo;
    QPushButton* m_cmdFontColor;
    QGroupBox* m_fraFontSample;
    QLabel* m_lblFontSample;
    QGroupBox* m_fraPosH;
    QList<QRadioButton*> m_optPosH;
    QGroupBox* m_fraPosV;
    QList<QRadioButton*> m_optPosV;
    QGroupBox* m_fraMargin;
    SpinField* m_numMarginH;
    SpinField* m_numMarginV;
};
