// The dialogs in English: the translation built into the program is found and used, and the
// longer English captions still fit their controls. Japanese stays the source text.
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "platform/AppLanguage.h"
#include "platform/NoRegistry.h"
#include "platform/ProgramFolder.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/dialogs/frmSelectFolder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The fake services and the registry last for the whole run, and each dialog gets them through an
// AppContext.
class tst_DialogLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captions_data();
    void captions();
    void englishCaptionsFit();

private:
    static void useLanguage(AppLanguage language);

    QTemporaryDir m_tree;
    FakeUiServices m_ui;
    FakeShell m_shell;
    NoRegistry m_registry;
};

void tst_DialogLanguage::initTestCase()
{
    QVERIFY(m_tree.isValid());
    setProgramFolder(m_tree.path()); // window positions go here
}

void tst_DialogLanguage::cleanupTestCase()
{
    // The Japanese setting is put back before the program folder is cleared, so nothing after this
    // case keeps the English translator.
    useLanguage(AppLanguage::Japanese);
    setProgramFolder(QString());
}

// Replaces whatever translators an earlier case installed.
void tst_DialogLanguage::useLanguage(AppLanguage language)
{
    // Only translators that are children of qApp are found. Each one is removed before it is
    // deleted, so the application never holds a pointer to a destroyed translator.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    installAppLanguage(*qApp, language);
}

void tst_DialogLanguage::captions_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("folderTitle");
    QTest::addColumn<QString>("createButton");
    QTest::addColumn<QString>("progressTitle");
    // The Japanese row expects the source text exactly as written, half-width katakana included.
    QTest::newRow("ja") << false << "フォルダ選択..."
                        << "新しくﾌｫﾙﾀﾞを作成する"
                        << "変換中です...";
    QTest::newRow("en") << true << "Select Folder..."
                        << "New folder"
                        << "Converting...";
}

void tst_DialogLanguage::captions()
{
    QFETCH(bool, english);
    QFETCH(QString, folderTitle);
    QFETCH(QString, createButton);
    QFETCH(QString, progressTitle);
    useLanguage(english ? AppLanguage::English : AppLanguage::Japanese);

    // The dialogs are built after useLanguage, so their captions are translated at construction.
    const AppContext ctx { &m_ui, &m_shell, &m_registry };
    frmSelectFolder folder(ctx);
    QCOMPARE(folder.windowTitle(), folderTitle);
    QCOMPARE(folder.findChild<QAbstractButton*>("cmdCreate")->text(), createButton);
    frmProgress progress(ctx, Settings());
    QCOMPARE(progress.windowTitle(), progressTitle);
}

void tst_DialogLanguage::englishCaptionsFit()
{
    useLanguage(AppLanguage::English);
    const AppContext ctx { &m_ui, &m_shell, &m_registry };
    frmSelectFolder folder(ctx);
    frmAbout about(ctx);
    // Each window is shown and waited on until exposed, so the buttons have their real laid-out
    // widths before they are measured.
    for (QWidget* w : { static_cast<QWidget*>(&folder), static_cast<QWidget*>(&about) }) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            // Hidden buttons are skipped, since they have no laid-out width to compare.
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text() + " is cut off"));
        }
        w->hide();
    }
}

QTEST_MAIN(tst_DialogLanguage)
#include "tst_DialogLanguage.moc"
