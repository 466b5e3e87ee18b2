/*
 * Builds the "other" page: one group holding the interpolation switch, the sharpening switch with
 * its strength field, and wrapped notes indented under them. The binder ties the two switches and
 * the strength to their keys. The strength field's enabled state follows only the sharpening
 * switch's stateChanged or an explicit call to updateSharpAvailability.
 */
#include "ui/main/OtherPage.h"

#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
// Object names run Label1_0 to Label1_3 by index, not by place: note 3 is shown above notes 1 and
// 2.
QLabel* note(int index, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("Label1_%1").arg(index));
    l->setWordWrap(true);
    return l;
}

// Uses the same 24-pixel indent as the strength row; stretch 1 gives a wrapped note the rest of
// the row.
QLayout* indented(QWidget* w)
{
    auto* row = new QHBoxLayout;
    row->addSpacing(24);
    row->addWidget(w, 1);
    return row;
}
} // namespace

OtherPage::OtherPage(FieldBinder& binder, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageOther"));
    QGroupBox* fraOther = makeFrame(QStringLiteral("fraOther"), tr("その他の処理"));
    auto* v = new QVBoxLayout(fraOther);
    m_chkZoomMode = new QCheckBox(tr("画像の拡大縮小時に補間処理を行う"));
    m_chkZoomMode->setObjectName(QStringLiteral("chkZoomMode"));
    m_chkSharp = new QCheckBox(tr("拡大縮小後の画像に対して「輪郭強調」処理を行う"));
    m_chkSharp->setObjectName(QStringLiteral("chkSharp"));
    m_numSharp = new SpinField(QStringLiteral("numSharp"), tr("輪郭強調の度合い（0～100）"));
    v->addWidget(m_chkZoomMode);
    v->addLayout(indented(note(0, tr("※補間処理を有効にすると，拡大時は線形補間，縮小時は平均化する"))));
    v->addSpacing(12);
    v->addWidget(m_chkSharp);
    auto* sharpRow = new QHBoxLayout;
    sharpRow->addSpacing(24);
    sharpRow->addLayout(withCaption(m_numSharp));
    v->addLayout(sharpRow);
    v->addSpacing(8);
    v->addLayout(indented(note(3, tr("【輪郭強調の度合いを強くした出力画像についての補足説明】"))));
    v->addLayout(indented(note(1, tr("1.画像縮小時のボヤけた感じを軽減する効果があります"))));
    v->addLayout(indented(note(
        2, tr("2.TV出力用に使用する場合，ちらつき（インターラインフリッカ現象）が発生しやすくなります"))));
    auto* page = new QVBoxLayout(this);
    page->addWidget(fraOther);
    page->addStretch(1);

    setTabOrder(m_chkZoomMode, m_chkSharp);
    setTabOrder(m_chkSharp, m_numSharp);

    binder.flag(m_chkZoomMode, SettingKey::IsHokan);
    binder.flag(m_chkSharp, SettingKey::IsSharp);
    binder.integer(m_numSharp, SettingKey::Sharp);
    connect(m_chkSharp, &QCheckBox::stateChanged, this, &OtherPage::updateSharpAvailability);
}

void OtherPage::updateSharpAvailability()
{
    m_numSharp->setEnabled(m_chkSharp->isChecked());
}
