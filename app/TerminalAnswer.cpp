/*
 * Answers help and version requests from the raw arguments before any window exists. It first
 * scans argv, and only on a match builds a core application to install the chosen language and
 * print the text to stdout.
 */
#include "TerminalAnswer.h"

#include "Version.h"
#include "platform/AppLanguage.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace
{

enum class Asked { Nothing, Help, Version };

Asked asked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // Everything after "--" is left to the window, so a file named --help placed after it is
        // not read as a request.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        // The first match wins, so "-h --version" prints the help.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Asked::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Asked::Version;
    }
    return Asked::Nothing;
}

QString helpText()
{
    return QCoreApplication::translate("TerminalAnswer",
        "使い方: mivora [--lang ja|en] [ﾌﾟﾘｾｯﾄ.pro]\n"
        "\n"
        "写真をﾌｫﾙﾀﾞごと一括変換するウィンドウを開きます (画面が必要です)。\n"
        "ﾌﾟﾘｾｯﾄを指定すると、標準設定の代わりにそれを開きます。\n"
        "画面なしで変換するには mivora-cli を使います (mivora-cli --help)。\n"
        "\n"
        "オプション:\n"
        "  --lang ja|en   表示の言語。既定は環境変数 MIVORA_LANG、無ければロケール (ja* は日本語)。\n"
        "  --help, -h     この説明を表示します。\n"
        "  --version      版を表示します。\n");
}

} // namespace

int answerOnTerminal(int argc, char** argv)
{
    const Asked what = asked(argc, argv);
    // -1 tells the caller to go on building the window; no Qt application has been made yet.
    if (what == Asked::Nothing)
        return -1;
    // A core application only: translations and arguments, no platform plug-in.
    QCoreApplication app(argc, argv);
    // The language must be installed before helpText runs, or translate returns the source text.
    installAppLanguage(app, systemAppLanguage(app.arguments()));
    const QString text = what == Asked::Help ? helpText()
                                             : QStringLiteral("%1 %2.%3.%4\n")
                                                   .arg(QStringLiteral(MIVORA_PRODUCT_NAME))
                                                   .arg(MIVORA_VERSION_MAJOR)
                                                   .arg(MIVORA_VERSION_MINOR)
                                                   .arg(MIVORA_VERSION_PATCH);
    std::fputs(text.toLocal8Bit().constData(), stdout);
    // The status is 1 when stdout cannot be flushed, even though the text was formatted.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
