// The folder dialog and the about box at their default size: every caption fits its control
// and every control lies inside the window. With MIVORA_SCREENSHOT_DIR set, the two windows
// are also saved there as PNG files (scripts/screenshot_dialogs.sh runs this under Xvfb).
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "platform/NoRegistry.h"
#include "platform/ProgramFolder.h"
#include "ui/dialogs/FolderListBox.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmSelectFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// The members live for the whole run; initTestCase fills m_tree with the folders the folder dialog
// lists.
class tst_DialogLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectFolder();
    void about();

private:
    static void checkNothingCutOff(QWidget* w);
    static void save(QWidget* w, const QString& name);

    QTemporaryDir m_tree;
    FakeUiServices m_ui;
    FakeShell m_shell;
    NoRegistry m_registry;
};

void tst_DialogLayout::initTestCase()
{
    QVERIFY(m_tree.isValid());
    // The names mix kanji, full-width and half-width katakana and a space, so the list holds text
    // of different widths.
    for (const char* d : { "写真/2026年 旅行", "写真/家族", "写真/運動会", "写真/ｻﾝﾌﾟﾙ", "写真/変換後" })
        QVERIFY(QDir().mkpath(m_tree.filePath(QString::fromUtf8(d))));
    setProgramFolder(m_tree.path()); // the position file goes here, not beside the test
}

void tst_DialogLayout::cleanupTestCase()
{
    setProgramFolder(QString());
}

void tst_DialogLayout::checkNothingCutOff(QWidget* w)
{
    const QRect inside = w->rect();
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // Only children that are visible and have an object name are checked.
        if (!c->isVisible() || c->objectName().isEmpty())
            continue;
        // The child's rectangle is mapped into window coordinates, so nested children are checked
        // against the window itself.
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        QVERIFY2(inside.contains(r), qPrintable(c->objectName() + " lies outside the window"));
        // Word-wrapped labels are left out of the width check, since their text can reflow onto
        // more lines.
        if (qobject_cast<QAbstractButton*>(c)
            || (qobject_cast<QLabel*>(c) && !static_cast<QLabel*>(c)->wordWrap())) {
            QVERIFY2(c->width() >= c->sizeHint().width() && c->height() >= c->minimumSizeHint().height(),
                qPrintable(c->objectName() + " is too small for its text"));
        }
    }
}

void tst_DialogLayout::save(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("MIVORA_SCREENSHOT_DIR");
    // Without the variable nothing is saved, and the case still passes.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(QDir(dir).filePath(name)));
}

void tst_DialogLayout::selectFolder()
{
    frmSelectFolder dlg(AppContext { &m_ui, &m_shell, &m_registry });
    dlg.setUsrCaption(QStringLiteral("変換元ﾌｫﾙﾀﾞ参照..."));
    dlg.setUsrTitle(QStringLiteral("変換元となる画像が保存されているﾌｫﾙﾀﾞを指定して下さい。"));
    dlg.setUsrFolderName(m_tree.filePath(QStringLiteral("写真")));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The second entry is highlighted, so the check and the screenshot include a selected row.
    dlg.findChild<FolderListBox*>("dlstFolder")->setListIndex(1);
    checkNothingCutOff(&dlg);
    save(&dlg, QStringLiteral("select-folder.png"));
    dlg.reject();
}

void tst_DialogLayout::about()
{
    frmAbout box(AppContext { &m_ui, &m_shell, &m_registry });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    checkNothingCutOff(&box);
    save(&box, QStringLiteral("about.png"));
    box.accept();
}

QTEST_MAIN(tst_DialogLayout)
#include "tst_DialogLayout.moc"
