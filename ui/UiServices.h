#pragma once
// Everything modal or audible that a window asks of the desktop goes through this one
// injected interface, so tests answer it without a person. main() passes DesktopUiServices;
// tests pass a fake (tests/ui/FakeUiServices.h).
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class MsgIcon { Information, Stop, Warning, Question, None };
enum class MsgButtons { Ok, YesNoCancel, YesNo, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// What a file dialog is asked (the CFileDialog properties, already parsed).
struct FileDialogRequest {
    QString title;
    QString initialDir;
    QString fileName; // initial file name or full path
    QString defaultExt; // ".pro"
    QStringList nameFilters; // Qt form, e.g. "設定ﾃﾞｰﾀ(*.pro)" or "全て (*.*)"
    int filterIndex = 1; // 1-based
    bool save = false;
    bool fileMustExist = false;
    bool overwritePrompt = false;
};

class UiServices
{
public:
    virtual ~UiServices() = default;
    virtual MsgAnswer messageBox(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
        MsgButtons buttons, MsgAnswer defaultButton = MsgAnswer::Ok)
        = 0;
    virtual void beep() = 0;
    // The chosen full path, or nothing when cancelled.
    virtual std::optional<QString> fileDialog(QWidget* parent, const FileDialogRequest& req) = 0;
    // The chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> colorDialog(QWidget* parent, const QColor& initial) = 0;
    // The chosen font, or nothing when cancelled.
    virtual std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial) = 0;
    // Text prompt: the typed text, or the empty text when cancelled.
    virtual QString inputBox(
        QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText)
        = 0;
};
