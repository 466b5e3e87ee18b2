/*
 * Builds a scrolling page of grouped options (source kinds, sizing, output names, web output
 * formats and Exif handling) and ties each control to the record through the FieldBinder passed
 * in. Most reactions stay on the page: the size mode enables the side length, and the JPEG XL
 * recompression note is rebuilt from the whole record on any bound change, on its own box's toggle
 * and each time the page is shown. The modern-sources box emits sourcesChanged, and inputMemo
 * lists the source kinds read for either state of that box.
 */
#include "ui/main/ExtensionsPage.h"

#include "engine/JpegRecompression.h"
#include "settings/OutputFormat.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

ExtensionsPage::ExtensionsPage(FieldBinder& binder, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageExtensions"));
    QGroupBox* fraSources = makeFrame(QStringLiteral("fraSources"), tr("変換元の画像"));
    auto* v = new QVBoxLayout(fraSources);
    m_chkModernSources
        = new QCheckBox(tr("HEIC・HEIF・AVIF・WebP・PNG・TIFF・JPEG XL も変換し、色を sRGB に合わせる"));
    m_chkModernSources->setObjectName(QStringLiteral("chkModernSources"));
    auto* note = new QLabel(
        tr("※スマートフォンの写真 (HEIC)、Web の画像 (AVIF・WebP)、スクリーンショット (PNG)、"
           "スキャン画像 (TIFF) も読み込みます。埋め込まれた ICC プロファイル (Display P3、Adobe RGB など) "
           "の色は sRGB に変換し、透明な部分は背景色で塗ります。"));
    note->setObjectName(QStringLiteral("lblModernSourcesNote"));
    note->setWordWrap(true);
    v->addWidget(m_chkModernSources);
    auto* row = new QHBoxLayout;
    // Indents the note under its check box; the RAW note below goes twice as deep, under the RAW
    // box.
    row->addSpacing(24);
    row->addWidget(note, 1);
    v->addLayout(row);
    // Camera RAWs come with the modern sources; this only chooses how they are read.
    m_chkRawEmbeddedPreview
        = new QCheckBox(tr("カメラの RAW は、出力の大きさ以上なら埋め込みの JPEG を使う"));
    m_chkRawEmbeddedPreview->setObjectName(QStringLiteral("chkRawEmbeddedPreview"));
    auto* rawRow = new QHBoxLayout;
    rawRow->addSpacing(24);
    rawRow->addWidget(m_chkRawEmbeddedPreview, 1);
    v->addLayout(rawRow);
    auto* rawNote
        = new QLabel(tr("※RAW (DNG・CR2・CR3・NEF・ARW・RAF・ORF・RW2・PEF・SRW) はカメラのﾎﾜｲﾄﾊﾞﾗﾝｽで"
                        "現像します。埋め込みの JPEG を使うとずっと速く、カメラが仕上げた色になります。"));
    rawNote->setObjectName(QStringLiteral("lblRawEmbeddedPreviewNote"));
    rawNote->setWordWrap(true);
    auto* rawNoteRow = new QHBoxLayout;
    rawNoteRow->addSpacing(48);
    rawNoteRow->addWidget(rawNote, 1);
    v->addLayout(rawNoteRow);
    m_chkSubfolders = new QCheckBox(tr("サブﾌｫﾙﾀﾞも変換し、変換先に同じﾌｫﾙﾀﾞ構成で書き出す"));
    m_chkSubfolders->setObjectName(QStringLiteral("chkSubfolders"));
    v->addWidget(m_chkSubfolders);

    QGroupBox* fraSize = makeFrame(QStringLiteral("fraSizeMode"), tr("大きさの決め方"));
    auto* sizeRows = new QVBoxLayout(fraSize);
    // Marked for translation only; tr in the loop translates them as the buttons are made.
    const char* modes[] = { QT_TR_NOOP("「出力画像形式」の幅×高さに合わせる"),
        QT_TR_NOOP("長辺の長さを指定する"), QT_TR_NOOP("短辺の長さを指定する") };
    auto* modeRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* opt = new QRadioButton(tr(modes[i]));
        // Named optSizeMode_0 to optSizeMode_2, in the order the binder maps to size mode values.
        opt->setObjectName(QStringLiteral("optSizeMode_%1").arg(i));
        m_optSizeMode.append(opt);
        modeRow->addWidget(opt);
    }
    modeRow->addStretch(1);
    sizeRows->addLayout(modeRow);
    // Its caption comes from withCaption; sizeModeChosen enables or greys both together.
    m_numSideLength = new SpinField(QStringLiteral("numSideLength"), tr("辺の長さ(ﾋﾟｸｾﾙ)"));
    sizeRows->addLayout(withCaption(m_numSideLength));
    m_chkNoEnlarge
        = new QCheckBox(tr("拡大しない (小さい写真は拡大せず、枠の中央に置くか元の大きさのまま書き出す)"));
    m_chkNoEnlarge->setObjectName(QStringLiteral("chkNoEnlarge"));
    sizeRows->addWidget(m_chkNoEnlarge);

    QGroupBox* fraNames = makeFrame(QStringLiteral("fraOutputNames"), tr("出力ﾌｧｲﾙ名"));
    auto* nameRows = new QVBoxLayout(fraNames);
    auto* patternRow = new QHBoxLayout;
    auto* patternCaption = new QLabel(tr("名前の形式"));
    patternCaption->setObjectName(QStringLiteral("lblNamePattern"));
    m_txtNamePattern = new QLineEdit;
    m_txtNamePattern->setObjectName(QStringLiteral("txtNamePattern"));
    patternCaption->setBuddy(m_txtNamePattern);
    patternRow->addWidget(patternCaption);
    patternRow->addWidget(m_txtNamePattern, 1);
    nameRows->addLayout(patternRow);
    auto* patternNote = new QLabel(
        tr("{title} 元のﾌｧｲﾙ名、{date} 撮影日 (yyyymmdd)、{date:gggee年mm月dd日} 日付の書式を指定、"
           "{counter:4} 4桁の連番、{folder} 元のサブﾌｫﾙﾀﾞ名。ﾌｧｲﾙ名に使えない文字は _ にします。"));
    patternNote->setObjectName(QStringLiteral("lblNamePatternNote"));
    patternNote->setWordWrap(true);
    nameRows->addWidget(patternNote);
    m_chkAddNumber = new QCheckBox(tr("同名のﾌｧｲﾙがあるときは番号を付けて別名で書き出す (name_2.jpg)"));
    m_chkAddNumber->setObjectName(QStringLiteral("chkAddNumber"));
    nameRows->addWidget(m_chkAddNumber);

    // More groups than the window's height holds: the page scrolls, the window keeps its size.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageExtensionsContent"));
    auto* page = new QVBoxLayout(content);
    page->addWidget(fraSources);
    page->addWidget(fraSize);
    page->addWidget(fraNames);
    page->addWidget(makeOutputFrame(binder));
    page->addWidget(makeMetadataFrame(binder));
    page->addStretch(1);
    // Resizable so the content takes the viewport's width; with no horizontal bar the word-wrapped
    // notes wrap to that width instead of widening the page.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrExtensions"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    // No margins, so the scroll area fills the page to its edges.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    binder.flag(m_chkModernSources, SettingKey::ModernSources);
    // Connected after binding, so the binder's initial fill does not emit sourcesChanged.
    connect(m_chkModernSources, &QCheckBox::stateChanged, this, &ExtensionsPage::sourcesChanged);
    binder.flag(m_chkRawEmbeddedPreview, SettingKey::RawEmbeddedPreview);
    binder.flag(m_chkSubfolders, SettingKey::Subfolders);
    binder.choice(m_optSizeMode, SettingKey::SizeMode);
    binder.integer(m_numSideLength, SettingKey::SideLength);
    binder.flag(m_chkNoEnlarge, SettingKey::NoEnlarge);
    binder.text(m_txtNamePattern, SettingKey::NamePattern);
    binder.flag(m_chkAddNumber, SettingKey::AddNumber);
    // Connected after binding, so the binder's first fill does not reach sizeModeChosen; the
    // direct call below sets the starting state.
    for (QRadioButton* opt : m_optSizeMode)
        connect(opt, &QRadioButton::toggled, this, &ExtensionsPage::sizeModeChosen);
    sizeModeChosen();
}

void ExtensionsPage::sizeModeChosen()
{
    // The side length is on unless the first button is checked; value(0) gives nullptr for an
    // empty group, which also counts as on. With the long-side button checked, for example, the
    // field is enabled.
    const bool sides = !m_optSizeMode.value(0) || !m_optSizeMode.value(0)->isChecked();
    m_numSideLength->setEnabled(sides);
    // The caption is looked up by the field's object name plus _caption; when none is found only
    // the field changes.
    if (QWidget* caption = findChild<QWidget*>(m_numSideLength->objectName() + QStringLiteral("_caption")))
        caption->setEnabled(sides);
}

namespace
{

// A word-wrapped label with an object name, used for the notes under the groups.
QLabel* makeNote(const QString& objectName, const QString& text)
{
    auto* note = new QLabel(text);
    note->setObjectName(objectName);
    note->setWordWrap(true);
    return note;
}

// A radio button with an object name, laid out by its caller.
QRadioButton* makeOption(const QString& objectName, const QString& text)
{
    auto* opt = new QRadioButton(text);
    opt->setObjectName(objectName);
    return opt;
}

} // namespace

// The two web formats: the same [Type] key as the format page's buttons, which keep their
// texts and places; picking one here leaves none on there, and the other way round.
QWidget* ExtensionsPage::makeOutputFrame(FieldBinder& binder)
{
    QGroupBox* frame = makeFrame(QStringLiteral("fraNewFormats"), tr("Web 向けの出力形式"));
    auto* v = new QVBoxLayout(frame);
    m_optNewFormat = { makeOption(QStringLiteral("optFormatWebp"), tr("WebP (.webp)")),
        makeOption(QStringLiteral("optFormatAvif"), tr("AVIF (.avif)")),
        makeOption(QStringLiteral("optFormatJxl"), tr("JPEG XL (.jxl)")) };
    auto* row = new QHBoxLayout;
    for (QRadioButton* opt : m_optNewFormat)
        row->addWidget(opt);
    row->addStretch(1);
    v->addLayout(row);
    v->addWidget(makeNote(QStringLiteral("lblNewFormatsNote"),
        tr("※選ぶと「出力画像形式」ページの形式の代わりにこの形式で保存します。品質は JPEG の圧縮品質係数、"
           "色差の間引きは JPEG の設定に従います (AVIF は 4:4:4 以外を 4:2:0 にします)。")));
    m_chkWebpLossless = new QCheckBox(tr("WebP をロスレス (劣化なし) で保存する"));
    m_chkWebpLossless->setObjectName(QStringLiteral("chkWebpLossless"));
    v->addWidget(m_chkWebpLossless);
    m_numAvifSpeed = new SpinField(QStringLiteral("numAvifSpeed"), tr("AVIF の速さ (0 小さい～9 速い)"));
    v->addLayout(withCaption(m_numAvifSpeed));
    m_numJxlEffort
        = new SpinField(QStringLiteral("numJxlEffort"), tr("JPEG XL の圧縮の手間 (1 速い～9 小さい)"));
    v->addLayout(withCaption(m_numJxlEffort));
    m_chkJxlLossless = new QCheckBox(tr("JPEG XL をロスレス (劣化なし) で保存する"));
    m_chkJxlLossless->setObjectName(QStringLiteral("chkJxlLossless"));
    v->addWidget(m_chkJxlLossless);
    m_chkJxlRecompressJpeg = new QCheckBox(tr("JPEG は元のﾃﾞｰﾀのまま JPEG XL にする (無劣化変換)"));
    m_chkJxlRecompressJpeg->setObjectName(QStringLiteral("chkJxlRecompressJpeg"));
    v->addWidget(m_chkJxlRecompressJpeg);
    // Starts empty; showJxlRecompressNote sets its text once the bindings exist.
    m_lblJxlRecompressNote = makeNote(QStringLiteral("lblJxlRecompressNote"), QString());
    v->addWidget(m_lblJxlRecompressNote);

    // Starting at Webp, the buttons stand for Webp and the two values after it; the group covers
    // only part of Type's range, so for any other value the binder turns all three off.
    binder.choice(m_optNewFormat, SettingKey::Type, static_cast<int>(OutputFormat::Webp));
    binder.flag(m_chkWebpLossless, SettingKey::WebpLossless);
    binder.integer(m_numAvifSpeed, SettingKey::AvifSpeed);
    binder.integer(m_numJxlEffort, SettingKey::JxlEffort);
    binder.flag(m_chkJxlLossless, SettingKey::JxlLossless);
    binder.flag(m_chkJxlRecompressJpeg, SettingKey::JxlRecompressJpeg);
    // The stamp, frame and sharpening live on other pages: the note follows every change.
    connect(
        &binder, &FieldBinder::changed, this, [this, &binder] { showJxlRecompressNote(binder.record()); });
    // Rebuilds the note on the box's own toggle as well as on the binder's changes; both lambdas
    // reach the record through the binder they hold by reference.
    connect(m_chkJxlRecompressJpeg, &QCheckBox::toggled, this,
        [this, &binder] { showJxlRecompressNote(binder.record()); });
    // Kept for showEvent, which redraws the note from the same record when the page appears.
    m_record = &binder.record();
    // Fills the note once for the record as it stands now.
    showJxlRecompressNote(binder.record());
    return frame;
}

void ExtensionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_record stays null only until makeOutputFrame has run, and the constructor runs it, so the
    // note is rebuilt on each show.
    if (m_record)
        showJxlRecompressNote(*m_record);
}

void ExtensionsPage::showJxlRecompressNote(const Settings& s)
{
    // The base text is shown in every case; a line naming the blockers goes before it only in the
    // case below.
    QString text = tr(
        "※元の JPEG と同じ大きさで、日付・枠・輪郭強調・セーフゾーンのないときに使え、djxl で元と同じ JPEG "
        "に戻せます"
        " (Exif なども元のまま残ります)。使えないﾌｧｲﾙは画素から変換し、変換の終わりにその旨を表示します。");
    // Each switch counts as a blocker when it is non-zero; the safe zone counts only when it is on
    // and SafeZone is below 100, so a SafeZone of 100 does not block.
    const QString blockers = jpegRecompressionBlockers(s.timeStamp.IsTimeStamp != 0, s.frame.IsFrame != 0,
        s.other.IsSharp != 0, s.backImage.IsSafeZone != 0 && s.backImage.SafeZone < 100);
    // Prefixed only when recompression is chosen (value 1) and at least one blocker was found;
    // with blockers but the box off, the base text stands alone.
    if (s.mivora.JxlRecompressJpeg == 1 && !blockers.isEmpty())
        text = jpegRecompressionNote(tr("%1ため").arg(blockers)) + u'\n' + text;
    m_lblJxlRecompressNote->setText(text);
}

QWidget* ExtensionsPage::makeMetadataFrame(FieldBinder& binder)
{
    QGroupBox* frame = makeFrame(QStringLiteral("fraMetadata"), tr("撮影情報 (Exif)"));
    auto* v = new QVBoxLayout(frame);
    m_optMetadata = { makeOption(QStringLiteral("optMetadataNone"), tr("付けない")),
        makeOption(QStringLiteral("optMetadataNoLocation"), tr("撮影情報を残す（位置情報は削除）")),
        makeOption(QStringLiteral("optMetadataAll"), tr("すべて残す")) };
    for (QRadioButton* opt : m_optMetadata)
        v->addWidget(opt);
    v->addWidget(makeNote(QStringLiteral("lblMetadataNote"),
        tr("※撮影日時やカメラなど元写真の Exif を JPEG・PNG・TIFF・WebP・AVIF・JPEG XL に残します "
           "(BMP と GIF には付けられません)。向きは正立、画素数は出力の大きさに直し、サムネイルは除き、"
           "色は sRGB と記します。位置情報を削除すると GPS の項目はすべて除かれます。")));
    binder.choice(m_optMetadata, SettingKey::Metadata);
    return frame;
}

// Static, so the window can ask for the memo without a page; each entry names a source kind with
// its extensions.
QStringList ExtensionsPage::inputMemo(bool modernSources)
{
    // Without modern sources the memo has three entries; with them it has seven, adding HEIF,
    // WebP/PNG/TIFF, JPEG XL and RAW.
    if (!modernSources)
        return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
            QStringLiteral("Exif(..jpg/.jpeg)") };
    return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
        QStringLiteral("HEIF(.heic/.heif/.avif)"), QStringLiteral("WebP/PNG/TIFF"),
        QStringLiteral("JPEG XL(.jxl)"), QStringLiteral("RAW"), tr("Exif(BMP以外)") };
}
