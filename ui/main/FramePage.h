#pragma once
// Page "フレーム画像": the frame switch, the frame bitmap with its preview, its opacity and
// transparent colour, and whether the output takes the frame's size. Edits Settings::frame.
#include "ui/AppContext.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

struct Settings;
class FieldBinder;
class colFileList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SpinField;

// Where a bitmap of bitmapSize goes in the 3200 x 2400 twip preview box (the same ratios in
// any unit): as large as fits, aspect kept, centred.
QRect framePreviewRect(QSize bitmapSize, QSize box = QSize(3200, 2400));

class FramePage : public QWidget
{
    Q_OBJECT
public:
    FramePage(Settings& settings, FieldBinder& binder, const AppContext& ctx, QWidget* parent = nullptr);

    // The frame bitmaps found at start (entry k + 1 stands behind list entry k); not owned,
    // outlives the page. An empty list disables the title list.
    void setFrameFiles(const colFileList* files, const QString& frameFolder);

    // Reaction to the frame switch.
    void updateAvailability();
    // Shows the selected frame bitmap in the preview; empty when it cannot be read.
    void showFramePreview();
    // The bitmap's place in the preview box, in pixels (empty when none is shown).
    QRect previewRect() const;

private:
    void showTransColor();
    void chooseTransColor();

    Settings& m_s;
    AppContext m_ctx;
    const colFileList* m_files = nullptr;
    QString m_frameFolder;
    QCheckBox* m_chkIsGousei;
    QLabel* m_lblFrame;
    QComboBox* m_cboFrame;
    SpinField* m_numTrans;
    QGroupBox* m_fraTransColor;
    QList<SpinField*> m_numTransColor;
    QPushButton* m_cmdTransColor;
    QWidget* m_pictTransColor;
    QCheckBox* m_chkFrameSize;
    QWidget* m_pictFrame;
    QLabel* m_imgFrame;
};
