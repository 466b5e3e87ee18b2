/*
 * Keeps one help window per owner and finds it again by object name among the owner's direct
 * children. showPage reuses or creates the window, loads a local file into its text browser and
 * brings it to the front. No delete-on-close attribute is set, so closing it only hides it, and
 * the next showPage shows the same window again.
 */
#include "ui/dialogs/frmHelp.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

frmHelp::frmHelp(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(tr("ﾍﾙﾌﾟ - Mivora"));
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // A page's width of text, and most of a small screen's height.
    QSize size(760, 620);
    // Capped at nine tenths of the owner's available screen: an 800×560 area gives 720×504, so the
    // window becomes 720×504.
    if (const QScreen* s = owner ? owner->screen() : nullptr)
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

frmHelp* frmHelp::showPage(QWidget* owner, const QString& page)
{
    // owner must not be null; it is dereferenced here.
    auto* help = owner->findChild<frmHelp*>(QStringLiteral("frmHelp"), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new frmHelp(owner);
    help->m_browser->setSource(QUrl::fromLocalFile(page));
    help->show();
    // raise() and activateWindow() bring an already open window back to the front.
    help->raise();
    help->activateWindow();
    return help;
}

QString frmHelp::page() const
{
    // After a link is followed, this is the page now shown, not the one passed to showPage.
    return m_browser->source().toLocalFile();
}
