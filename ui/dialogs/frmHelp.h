#pragma once
// The help page in a window of our own, for a desktop where no web browser can be started:
// Qt's text browser reads the page's HTML (its links within the page and between pages work;
// external addresses go to the shell). Non-modal, one per owner, closed with Escape.
#include <QWidget>

class QTextBrowser;

class frmHelp : public QWidget
{
    Q_OBJECT
public:
    // Shows `page` (a local HTML file) in the owner's help window, made on first use.
    static frmHelp* showPage(QWidget* owner, const QString& page);

    QString page() const;

private:
    explicit frmHelp(QWidget* owner);
    QTextBrowser* m_browser;
};
