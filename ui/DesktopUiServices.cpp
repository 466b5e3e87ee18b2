#include "ui/DesktopUiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QTreeView>

namespace
{
QMessageBox::StandardButton toButton(MsgAnswer a)
{
    switch (a) {
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A typed name without extension gets the default one, as the system dialogs do.
QString withDefaultExt(QString path, const FileDialogRequest& req)
{
    if (req.defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString ext = req.defaultExt;
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return path + ext;
}
} // namespace

MsgAnswer DesktopUiServices::messageBox(QWidget* parent, const QString& text, const QString& title,
    MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton)
{
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), parent);
    const QMessageBox::StandardButton def = toButton(defaultButton);
    if (box.standardButtons() & def)
        box.setDefaultButton(def);
    // Escape and the close box answer Cancel where there is one, else the only button.
    if (buttons == MsgButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        break;
    }
    return MsgAnswer::Ok;
}

void DesktopUiServices::beep()
{
    QApplication::beep();
}

std::optional<QString> DesktopUiServices::fileDialog(QWidget* parent, const FileDialogRequest& req)
{
    QFileDialog dlg(parent, req.title);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog always accepts a new name, whatever the file-must-exist bit says: saving a
    // preset under a new name is the point of it. The overwrite prompt guards existing files.
    dlg.setFileMode(req.save || !req.fileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.overwritePrompt);
    if (!req.nameFilters.isEmpty()) {
        dlg.setNameFilters(req.nameFilters);
        const int i
            = req.filterIndex >= 1 && req.filterIndex <= req.nameFilters.size() ? req.filterIndex - 1 : 0;
        dlg.selectNameFilter(req.nameFilters.at(i));
    }
    if (!req.defaultExt.isEmpty()) {
        QString ext = req.defaultExt;
        dlg.setDefaultSuffix(ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext);
    }
    QFileInfo proposed(req.fileName);
    if (!req.initialDir.isEmpty())
        dlg.setDirectory(req.initialDir);
    else if (proposed.isAbsolute())
        dlg.setDirectory(proposed.absolutePath());
    if (!req.fileName.isEmpty())
        dlg.selectFile(proposed.isAbsolute() ? proposed.absoluteFilePath() : req.fileName);
    // Qt's default size cuts the size, type and date columns short ("746...tes"): the columns
    // fit their contents and the name takes what is left, in a dialog wide enough for all four.
    if (auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dlg.resize(dlg.sizeHint().expandedTo(QSize(760, 460)));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = withDefaultExt(dlg.selectedFiles().constFirst(), req);
    if (!req.save && req.fileMustExist && !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QColor> DesktopUiServices::colorDialog(QWidget* parent, const QColor& initial)
{
    // Custom colours are global in Qt: clear them so no use sees another's.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    QColorDialog dlg(initial, parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.selectedColor();
}

std::optional<QFont> DesktopUiServices::fontDialog(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::DontUseNativeDialog);
    if (!ok)
        return std::nullopt;
    return f;
}

QString DesktopUiServices::inputBox(
    QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString s = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? s : QString();
}
