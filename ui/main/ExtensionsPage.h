#pragma once
// Page "拡張": options of our own, after the five historical pages. Shows Settings::mivora.
#include <QList>
#include <QWidget>

class FieldBinder;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QShowEvent;
class SpinField;
struct Settings;

class ExtensionsPage : public QWidget
{
    Q_OBJECT
public:
    ExtensionsPage(FieldBinder& binder, QWidget* parent = nullptr);

    // The "［入力］" memo texts after the first: what a run reads with these settings.
    static QStringList inputMemo(bool modernSources);

signals:
    // The kinds of source read changed (the window updates its input memo).
    void sourcesChanged();

protected:
    // A preset opened meanwhile may have changed what the JPEG recompression note says.
    void showEvent(QShowEvent* event) override;

private:
    // The side length only means something in the two side modes.
    void sizeModeChosen();

    QCheckBox* m_chkModernSources;
    QCheckBox* m_chkRawEmbeddedPreview;
    QCheckBox* m_chkSubfolders;
    QList<QRadioButton*> m_optSizeMode;
    SpinField* m_numSideLength;
    QCheckBox* m_chkNoEnlarge;
    QLineEdit* m_txtNamePattern;
    QCheckBox* m_chkAddNumber;
    QWidget* makeOutputFrame(FieldBinder& binder);
    QWidget* makeMetadataFrame(FieldBinder& binder);

    QList<QRadioButton*> m_optNewFormat; // WebP, AVIF, JPEG XL: [Type] Type 7, 8 and 9
    QCheckBox* m_chkWebpLossless;
    SpinField* m_numAvifSpeed;
    SpinField* m_numJxlEffort;
    QCheckBox* m_chkJxlLossless;
    QCheckBox* m_chkJxlRecompressJpeg;
    QLabel* m_lblJxlRecompressNote;
    const Settings* m_record = nullptr;
    // What in the other pages' choices rules the JPEG recompression out, under its check box.
    void showJxlRecompressNote(const Settings& s);
    QList<QRadioButton*> m_optMetadata;
};
