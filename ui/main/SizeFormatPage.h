#pragma once
// Page "出力画像形式": output format, JPEG options, overwrite guard and output size.
// Shows Settings::type and the size fields of Settings::kihon.
#include <QList>
#include <QWidget>

struct Settings;
class FieldBinder;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class SpinField;

class SizeFormatPage : public QWidget
{
    Q_OBJECT
public:
    SizeFormatPage(FieldBinder& binder, QWidget* parent = nullptr);

    // Trimming is offered only while the aspect ratio is kept.
    void updateTrimmingAvailability();
    // The JPEG options are offered only for the two JPEG formats.
    void updateJpegOptionsAvailability();
    // What the 拡張 page chose in place of this page's controls: a web format is shown in the
    // format group; a side mode takes the size group's box controls out of use, with a note.
    void updateExtensionChoices();

private:
    void coupleWidthToHeight();
    void coupleHeightToWidth();

    QList<QRadioButton*> m_optFormat;
    QGroupBox* m_fraJpeg;
    SpinField* m_numQuality;
    QGroupBox* m_fraDownSamp;
    QList<QRadioButton*> m_optDownSamp;
    QCheckBox* m_chkIsOverWrite;
    SpinField* m_numWidth;
    SpinField* m_numHeight;
    QCheckBox* m_chkFix43;
    QCheckBox* m_chkKeep;
    QCheckBox* m_chkTrimming;
    QRadioButton* m_optFormatElsewhere; // the web format, checked and disabled
    QLabel* m_lblSizeElsewhere;
    const Settings& m_record;
};
