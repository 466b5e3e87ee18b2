#pragma once
// The real dialogs, message boxes and beep of the desktop (Qt Widgets). main() creates one
// and passes it in AppContext.
#include "ui/UiServices.h"

class DesktopUiServices : public UiServices
{
public:
    MsgAnswer messageBox(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
        MsgButtons buttons, MsgAnswer defaultButton = MsgAnswer::Ok) override;
    void beep() override;
    std::optional<QString> fileDialog(QWidget* parent, const FileDialogRequest& req) override;
    std::optional<QColor> colorDialog(QWidget* parent, const QColor& initial) override;
    std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial) override;
    QString inputBox(
        QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText) override;
};
