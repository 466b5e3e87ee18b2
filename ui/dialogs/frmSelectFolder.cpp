/*
 * Implements the folder chooser. The constructor builds the path field, folder list, drive list
 * and buttons, and points both lists at the process's current folder. The first setVisible(true)
 * calls load(), which applies the caller's caption, title and help file and moves everything to
 * usrFolderName, or to the program folder when that is empty. Selecting in the list writes the
 * path field through pathChanged, and OK copies that field into the result. Create, delete and
 * rename act on the selected entry through FolderOps, then redraw the list. done() stores the
 * position and clears m_loaded, so the next show loads again.
 */
#include "ui/dialogs/frmSelectFolder.h"

#include "platform/ProgramFolder.h"
#include "ui/UiServices.h"
#include "ui/dialogs/CShellExecute.h"
#include "ui/dialogs/DriveListBox.h"
#include "ui/dialogs/FolderListBox.h"
#include "ui/dialogs/FolderOps.h"
#include "ui/dialogs/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// Shared by create and rename; QT_TRANSLATE_NOOP only marks it for translation, and tr()
// translates it where it is used.
const char* const kNamePrompt = QT_TRANSLATE_NOOP("frmSelectFolder", "新しいﾌｫﾙﾀﾞ名を入力して下さい。");

// parent + "/" + name, without doubling the separator of the root.
QString joinPath(const QString& parent, const QString& name)
{
    // For example, "/" and "photos" give "/photos", and "/home/a" and "photos" give
    // "/home/a/photos".
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not take over Enter, so Enter reaches the
    // default OK button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

frmSelectFolder::frmSelectFolder(const AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSelectFolder"));
    setWindowTitle(tr("フォルダ選択..."));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_lblTitle = new QLabel(tr("ﾌｫﾙﾀﾞを選択して下さい。"), this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setWordWrap(true);
    m_txtFolder = new QLineEdit(this);
    m_txtFolder->setObjectName(QStringLiteral("txtFolder"));
    m_folder = new FolderListBox(this);
    m_folder->setObjectName(QStringLiteral("dlstFolder"));
    m_folder->setMinimumSize(340, 260);
    m_drive = new DriveListBox(this);
    m_drive->setObjectName(QStringLiteral("dlstDrive"));

    auto* cmdOk = button(this, "cmdOk", QStringLiteral("OK(&O)"));
    cmdOk->setDefault(true);
    auto* cmdCancel = button(this, "cmdCancel", tr("ｷｬﾝｾﾙ(&C)"));
    m_cmdHelp = button(this, "cmdHelp", tr("ﾍﾙﾌﾟ(&H)"));
    auto* cmdCreate = button(this, "cmdCreate", tr("新しくﾌｫﾙﾀﾞを作成する"));
    cmdCreate->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    auto* cmdDelete = button(this, "cmdDelete", tr("ﾌｫﾙﾀﾞを削除する"));
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdDelete->setToolTip(tr("空のﾌｫﾙﾀﾞのみ削除できます"));
    auto* cmdRename = button(this, "cmdRename", tr("ﾌｫﾙﾀﾞ名を変更する"));
    cmdRename->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    auto* left = new QVBoxLayout;
    left->addWidget(m_lblTitle);
    left->addWidget(m_txtFolder);
    left->addWidget(m_folder, 1);
    left->addWidget(m_drive);
    auto* right = new QVBoxLayout;
    right->addWidget(cmdOk);
    right->addWidget(cmdCancel);
    right->addWidget(m_cmdHelp);
    right->addStretch(1);
    right->addWidget(cmdCreate);
    right->addWidget(cmdDelete);
    right->addWidget(cmdRename);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    connect(m_drive, &DriveListBox::driveChanged, this, &frmSelectFolder::onDriveChanged);
    // Only the list drives the field. Typing in the field does not move the list, and only onOk
    // reads the typed text.
    connect(m_folder, &FolderListBox::pathChanged, m_txtFolder, &QLineEdit::setText);
    connect(cmdOk, &QPushButton::clicked, this, &frmSelectFolder::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectFolder::onCancel);
    connect(m_cmdHelp, &QPushButton::clicked, this, &frmSelectFolder::onHelp);
    connect(cmdCreate, &QPushButton::clicked, this, &frmSelectFolder::onCreate);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSelectFolder::onDelete);
    connect(cmdRename, &QPushButton::clicked, this, &frmSelectFolder::onRename);

    // Until loaded, both lists show the process's current folder.
    const QString cwd = QDir::currentPath();
    // Blocked so that onDriveChanged does not run here and move the folder list somewhere other
    // than cwd.
    m_drive->blockSignals(true);
    m_drive->setDriveFromPath(cwd);
    m_drive->blockSignals(false);
    m_folder->setPath(cwd);
}

void frmSelectFolder::setVisible(bool visible)
{
    // Loaded before QDialog shows it, so the restored position is the frame's (see
    // WindowPlacement); from showEvent() it would place the client area and the window would
    // creep up by its title bar at each opening.
    if (visible && !m_loaded) {
        m_loaded = true;
        load();
    }
    QDialog::setVisible(visible);
}

void frmSelectFolder::load()
{
    // An empty caption or title keeps the text set in the constructor.
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_title.isEmpty())
        m_lblTitle->setText(m_title);

    adjustSize();
    WindowPlacement::restore(this, QString::fromLatin1(kSection));

    m_cmdHelp->setVisible(!m_helpFile.isEmpty());
    // Cleared at each load, so a close through the close box or Escape leaves the tag empty rather
    // than keeping an earlier "OK".
    m_tag.clear();
    if (m_folderName.isEmpty())
        m_folderName = programFolder();

    // If the drive switch emits driveChanged, the folder that onDriveChanged picks is replaced by
    // the setPath that follows.
    m_drive->setDriveFromPath(m_folderName);
    m_folder->setPath(m_folderName);
    m_txtFolder->setText(m_folderName);
}

void frmSelectFolder::done(int result)
{
    // Stored however the dialog closes; a lost position is not reported.
    WindowPlacement::store(this, QString::fromLatin1(kSection));
    // Reset so the next exec() applies the properties and the stored position again.
    m_loaded = false;
    QDialog::done(result);
}

void frmSelectFolder::keyPressEvent(QKeyEvent* e)
{
    // F1 opens help only when a help file is set; otherwise the key falls through to QDialog's
    // handling.
    if (e->key() == Qt::Key_F1 && !m_helpFile.isEmpty()) {
        onHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmSelectFolder::onDriveChanged(const QString& root)
{
    // This desktop keeps no current folder per drive: the process's own when it lies on the
    // drive, else the drive's root.
    const QString cwd = QDir::currentPath();
    // The second setPath overrides this one, so the program folder wins when both folders lie on
    // the chosen drive; the current folder is used only when the program folder lies elsewhere.
    m_folder->setPath(m_drive->driveOf(cwd) == root ? cwd : root);
    const QString program = programFolder();
    if (m_drive->driveOf(program) == root)
        m_folder->setPath(program);
}

void frmSelectFolder::onOk()
{
    // The typed text is taken as it stands; it is not checked against the disk.
    m_folderName = m_txtFolder->text();
    m_tag = QStringLiteral("OK");
    accept();
}

void frmSelectFolder::onCancel()
{
    // Escape and the close box reach reject() without passing here, which is why they leave the
    // tag empty.
    m_tag = QStringLiteral("ｷｬﾝｾﾙ");
    reject();
}

void frmSelectFolder::onHelp()
{
    // The desktop has no help topics; the help page opens at its start.
    CShellExecute(m_ctx).LaunchDocument(this, m_helpFile, QString(), 5);
}

void frmSelectFolder::onCreate()
{
    // Without UI services no name can be asked or failure shown, so the button does nothing.
    if (!m_ctx.ui)
        return;
    // The new folder is created inside the selected entry.
    const QString parent = m_folder->entryPath(m_folder->listIndex());
    const QString name
        = m_ctx.ui->inputBox(this, tr(kNamePrompt), tr("ﾌｫﾙﾀﾞの新規作成"), tr("新しいフォルダ"));
    // An empty answer is treated as a cancel.
    if (name.isEmpty())
        return;
    const QString newPath = joinPath(parent, name);
    if (!MakeFolder(newPath)) {
        m_ctx.ui->messageBox(this, tr("ﾌｫﾙﾀﾞの新規作成に失敗しました。"), tr("ﾌｫﾙﾀﾞの新規作成"),
            MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    // Reload the list under the parent and let pending events run before searching for the new
    // entry, so FindFolderIndex can select it.
    m_folder->setPath(parent);
    m_folder->refresh();
    QCoreApplication::processEvents();
    m_folder->setListIndex(FindFolderIndex(*m_folder, newPath));
}

void frmSelectFolder::onDelete()
{
    if (!m_ctx.ui)
        return;
    const int p = m_folder->listIndex();
    const QString path = m_folder->entryPath(p);
    if (!RemoveFolder(path)) {
        m_ctx.ui->messageBox(
            this, tr("このﾌｫﾙﾀﾞは削除できません。"), tr("ﾌｫﾙﾀﾞの削除"), MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    // A listed entry was removed: select the same position, or the new last entry. For example,
    // with 5 entries and p = 4 removed, last = 3 and entry 3 is selected.
    if (p >= 0) {
        m_folder->refresh();
        const int last = m_folder->listCount() - 1;
        m_folder->setListIndex(p <= last ? p : last);
        return;
    }
    // The open folder itself went: move to its parent, taken from the path field.
    const QString text = m_txtFolder->text();
    // For example, "/a/b" gives i = 2 and the parent "/a"; "/a" gives i = 0 and the root "/".
    const int i = text.lastIndexOf(QLatin1Char('/'));
    if (i >= 0)
        m_folder->setPath(i == 0 ? QStringLiteral("/") : text.left(i));
}

void frmSelectFolder::onRename()
{
    if (!m_ctx.ui)
        return;
    const int p = m_folder->listIndex();
    const QString oldPath = m_folder->entryPath(p);
    // The old name prefills the input box; a path with no separator gives an empty name.
    const int i = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString parent = i >= 0 ? oldPath.left(i) : QString();
    const QString name = i >= 0 ? oldPath.mid(i + 1) : QString();
    const QString answer = m_ctx.ui->inputBox(this, tr(kNamePrompt), tr("ﾌｫﾙﾀﾞ名変更"), name);
    if (answer.isEmpty())
        return;
    const QString newPath = parent + QLatin1Char('/') + answer;
    if (!RenameFolder(oldPath, newPath)) {
        m_ctx.ui->messageBox(this, tr("このﾌｫﾙﾀﾞの名前は変更できません。"), tr("ﾌｫﾙﾀﾞ名変更"),
            MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    if (p < 0) {
        // The open folder or one of its ancestors was renamed: follow it to its new place, so
        // the list and the path field never show a folder that no longer exists.
        const QString open = m_folder->path();
        // For example, with the open folder "/a/b/c", old path "/a/b" and new path "/a/x", the
        // list moves to "/a/x/c".
        m_folder->setPath(newPath + open.mid(oldPath.size()));
    } else {
        m_folder->refresh();
    }
    // The same position is selected again after the list is rebuilt.
    m_folder->setListIndex(p);
}
