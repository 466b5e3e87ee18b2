#include "ui/main/OtherPage.h"

#include "settings/Settings.h"
#include "settings/SettingsFields.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
QLabel* note(int index, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("Label1_%1").arg(index));
    l->setWordWrap(true);
    return l;
}

QLayout* indented(QWidget* w)
{
    auto* row = new QHBoxLayout;
    row->addSpacing(24);
    row->addWidget(w, 1);
    return row;
}
} // namespace

OtherPage::OtherPage(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
{
    setObjectName(QStringLiteral("pageOther"));
    QGroupBox* fraOther = makeFrame(QStringLiteral("fraOther"), QStringLiteral("その他の処理"));
    auto* v = new QVBoxLayout(fraOther);
    m_chkZoomMode = new QCheckBox(QStringLiteral("画像の拡大縮小時に補間処理を行う"));
    m_chkZoomMode->setObjectName(QStringLiteral("chkZoomMode"));
    m_chkSharp = new QCheckBox(QStringLiteral("拡大縮小後の画像に対して「輪郭強調」処理を行う"));
    m_chkSharp->setObjectName(QStringLiteral("chkSharp"));
    m_numSharp
        = new SpinField(QStringLiteral("numSharp"), QStringLiteral("輪郭強調の度合い（0～100）"), 0, 100);
    v->addWidget(m_chkZoomMode);
    v->addLayout(
        indented(note(0, QStringLiteral("※補間処理を有効にすると，拡大時は線形補間，縮小時は平均化する"))));
    v->addSpacing(12);
    v->addWidget(m_chkSharp);
    auto* sharpRow = new QHBoxLayout;
    sharpRow->addSpacing(24);
    sharpRow->addLayout(withCaption(m_numSharp));
    v->addLayout(sharpRow);
    v->addSpacing(8);
    v->addLayout(
        indented(note(3, QStringLiteral("【輪郭強調の度合いを強くした出力画像についての補足説明】"))));
    v->addLayout(indented(note(1, QStringLiteral("1.画像縮小時のボヤけた感じを軽減する効果があります"))));
    v->addLayout(indented(note(2,
        QStringLiteral(
            "2.TV出力用に使用する場合，ちらつき（インターラインフリッカ現象）が発生しやすくなります"))));
    auto* page = new QVBoxLayout(this);
    page->addWidget(fraOther);
    page->addStretch(1);

    setTabOrder(m_chkZoomMode, m_chkSharp);
    setTabOrder(m_chkSharp, m_numSharp);

    m_chkZoomMode->setChecked(m_s.other.IsHokan != 0);
    m_chkSharp->setChecked(m_s.other.IsSharp != 0);
    m_numSharp->setValue(m_s.other.Sharp);

    connect(m_chkZoomMode, &QCheckBox::stateChanged, this,
        [this] { m_s.other.IsHokan = m_chkZoomMode->isChecked() ? 1 : 0; });
    connect(m_chkSharp, &QCheckBox::stateChanged, this, [this] {
        m_s.other.IsSharp = m_chkSharp->isChecked() ? 1 : 0;
        updateSharpAvailability();
    });
    connect(m_numSharp, &QSpinBox::valueChanged, this, [this](int v) { m_s.other.Sharp = v; });
}

bool OtherPage::applyField(const SettingsField& f)
{
    if (isField(f, "Other", "IsHokan"))
        m_chkZoomMode->setChecked(m_s.other.IsHokan != 0);
    else if (isField(f, "Other", "IsSharp"))
        m_chkSharp->setChecked(m_s.other.IsSharp != 0);
    else if (isField(f, "Other", "Sharp"))
        m_numSharp->setValue(m_s.other.Sharp);
    else
        return false;
    return true;
}

void OtherPage::updateSharpAvailability()
{
    m_numSharp->setEnabled(m_chkSharp->isChecked());
}
