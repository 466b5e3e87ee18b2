#pragma once
// Page "拡張": options of our own, after the five historical pages. Shows Settings::mivora.
#include <QList>
#include <QWidget>

class FieldBinder;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class SpinField;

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

    QList<QRadioButton*> m_optNewFormat; // WebP, AVIF: [Type] Type 7 and 8
    QCheckBox* m_chkWebpLossless;
    SpinField* m_numAvifSpeed;
    QList<QRadioButton*> m_optMetadata;
};
