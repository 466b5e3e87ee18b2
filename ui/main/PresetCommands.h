#pragma once
// Loading and saving presets from the main window: the current preset path, the caption that
// names it, the open and save-as commands with their messages.
#include "ui/AppContext.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>

struct Settings;
struct PresetLoadContext;
struct PresetLoadFailure;
struct UnstorableCharacter;
class QWidget;

inline constexpr const char* kProductName = "Mivora";

class PresetCommands
{
    Q_DECLARE_TR_FUNCTIONS(PresetCommands)

public:
    // window: owner of the dialogs and carrier of the caption; loadContext builds what a load
    // needs (program folder, frame titles, the window's per-key update).
    PresetCommands(Settings& settings, const AppContext& ctx, QWidget* window,
        std::function<PresetLoadContext()> loadContext);

    QString currentPath() const { return m_path; }
    void setCurrentPath(const QString& path) { m_path = path; }

    // Caption "Mivora", or "Mivora - " + the current preset's title.
    void showCaption(bool named);

    // Loads the current preset without a message (start-up); the caption follows the result.
    bool loadCurrent();
    // Saves into the current preset; on failure shows the save-failed message.
    bool saveCurrent();

    // cmdOpen and cmdSaveAs.
    void open();
    void saveAs();
    // Opens path as cmdOpen does once a file is chosen (a preset given to the program, a
    // double-clicked .pro); a failure shows the same message.
    void openFile(const QString& path);
    // The preset the program was started with: the first argument that is not an option
    // ("--lang ja", "--lang=ja"; everything after "--" is a file). Empty when there is none.
    static QString argumentPreset(const QStringList& arguments);

    // Runs after a successful open (the date-stamp page refreshes its sample).
    std::function<void()> afterOpen;

    // The error number as "##,##0）": 0 -> "0）", 12345 -> "12,345）".
    static QString formatErrorNumber(int code);
    // where, when given, is the text of loadFailureText, on its own lines after the error code.
    static QString openFailedText(int code, const QString& where = QString());
    // The file, the key and the value that stopped a load.
    static QString loadFailureText(const QString& path, const PresetLoadFailure& failure);
    // reason, when given, is a line of its own after the error code.
    static QString saveFailedText(int code, const QString& reason = QString());
    // Names the character that stopped a save: "「〜」(U+301C) は設定ﾃﾞｰﾀに保存すると ...".
    static QString unstorableText(const UnstorableCharacter& c);

private:
    void reportSaveFailure(int code);

    Settings& m_s;
    AppContext m_ctx;
    QWidget* m_window;
    std::function<PresetLoadContext()> m_loadContext;
    QString m_path;
};
