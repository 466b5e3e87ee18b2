#include "cli/CliOptions.h"

#include "platform/AppLanguage.h"

#include <QCoreApplication>

namespace
{

// Accepts both "--name value" and "--name=value".
bool takeValue(
    const QStringList& args, int& i, const QString& arg, const QString& name, QString& value, QString& error)
{
    if (arg.startsWith(name + u'=')) {
        value = arg.mid(name.size() + 1);
    } else if (i + 1 < args.size()) {
        value = args.at(++i);
    } else {
        error = QCoreApplication::translate("CliOptions", "オプション %1 には値が必要です。").arg(name);
        return false;
    }
    if (value.isEmpty()) {
        error = QCoreApplication::translate("CliOptions", "オプション %1 の値が空です。").arg(name);
        return false;
    }
    return true;
}

bool isOption(const QString& arg, const char* name)
{
    const QString n = QLatin1String(name);
    return arg == n || arg.startsWith(n + u'=');
}

} // namespace

bool parseCliOptions(const QStringList& args, CliOptions& options, QString& error)
{
    options = CliOptions();
    const qsizetype end = args.indexOf(QLatin1String("--"));
    const QStringList beforeEnd = end < 0 ? args : args.mid(0, end);
    if (beforeEnd.contains(QLatin1String("--help")) || beforeEnd.contains(QLatin1String("-h"))) {
        options.help = true;
        return true;
    }
    QStringList positional;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString arg = args.at(i);
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (isOption(arg, "--input")) {
            if (!takeValue(args, i, arg, QStringLiteral("--input"), options.inputFolder, error))
                return false;
        } else if (isOption(arg, "--output")) {
            if (!takeValue(args, i, arg, QStringLiteral("--output"), options.outputFolder, error))
                return false;
        } else if (isOption(arg, "--jobs")) {
            QString value;
            if (!takeValue(args, i, arg, QStringLiteral("--jobs"), value, error))
                return false;
            bool ok = false;
            const int jobs = value.toInt(&ok);
            if (!ok || jobs < 1 || jobs > 1024) {
                error = QCoreApplication::translate(
                    "CliOptions", "--jobs には 1 から 1024 までの整数を指定してください: %1")
                            .arg(value);
                return false;
            }
            options.jobs = jobs;
        } else if (isOption(arg, "--lang")) {
            // Chosen before parsing (messages already speak it); only checked here.
            QString value;
            if (!takeValue(args, i, arg, QStringLiteral("--lang"), value, error))
                return false;
            if (appLanguageCode(value).isEmpty()) {
                error
                    = QCoreApplication::translate("CliOptions", "--lang には ja か en を指定してください: %1")
                          .arg(value);
                return false;
            }
        } else if (arg == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            options.quiet = true;
        } else {
            error = QCoreApplication::translate("CliOptions", "不明なオプションです: %1").arg(arg);
            return false;
        }
    }
    if (positional.isEmpty()) {
        error = QCoreApplication::translate("CliOptions", "プリセットファイル(.pro)を指定してください。");
        return false;
    }
    if (positional.size() > 1) {
        error = QCoreApplication::translate("CliOptions", "プリセットファイルは1つだけ指定してください: %1")
                    .arg(positional.join(QLatin1String(" ")));
        return false;
    }
    options.presetPath = positional.first();
    return true;
}

QString cliHelpText()
{
    return QCoreApplication::translate("CliOptions",
        "使い方: mivora-cli [オプション] プリセット.pro\n"
        "\n"
        "プリセットの設定で、変換元ﾌｫﾙﾀﾞの JPEG/BMP ﾌｧｲﾙ (*.jpg, *.jpeg, *.bmp) をすべて変換し、\n"
        "変換先ﾌｫﾙﾀﾞに書き出します。画面版と同じ変換を行います。ﾌｫﾙﾀﾞは開きません。\n"
        "ﾌﾚｰﾑ画像はこのﾌﾟﾛｸﾞﾗﾑのﾌｫﾙﾀﾞにある Frame ﾌｫﾙﾀﾞから読みます。\n"
        "\n"
        "オプション:\n"
        "  --input DIR    変換元ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換元ﾌｫﾙﾀﾞの代わりに使います。\n"
        "  --output DIR   変換先ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換先ﾌｫﾙﾀﾞの代わりに使います。\n"
        "                 ﾌｫﾙﾀﾞは作りません。無いときはすべてのﾌｧｲﾙが失敗します。\n"
        "  --jobs N       同時に変換するﾌｧｲﾙ数 (1〜1024)。既定はこの機械のｺｱ数です。\n"
        "                 同じ出力名になるﾌｧｲﾙは常に一覧の順に処理するので、結果は N によらず同じです。\n"
        "  --dry-run      何も変換せず、各ﾌｧｲﾙの出力先と、上書き禁止で変換されないか、\n"
        "                 同名の後のﾌｧｲﾙに置き換えられるかを一覧表示します (--quiet でも表示します)。\n"
        "                 読み込めないﾌｧｲﾙは調べないので、すべて変換できるものとして表示します。\n"
        "  --quiet, -q    失敗したﾌｧｲﾙだけを表示します (進行状況と集計は表示しません)。\n"
        "  --lang ja|en   表示の言語。既定は環境変数 MIVORA_LANG、無ければロケール (ja* は日本語)。\n"
        "  --help, -h     この説明を表示します。\n"
        "  --             これより後はすべてプリセットファイル名として扱います (\"-\" で始まる名前用)。\n"
        "\n"
        "表示: 端末では進行状況バー (処理済み数/総数と処理中のﾌｧｲﾙ名)、それ以外では1ﾌｧｲﾙ1行。\n"
        "最後に、変換した数、上書き禁止で変換しなかった数、失敗した数と、失敗した各ﾌｧｲﾙの名前と理由を表示しま"
        "す。\n"
        "Ctrl+C を押すと、処理中のﾌｧｲﾙを書き終えてから止まります (もう一度押すと即座に終了します)。\n"
        "\n"
        "終了コード:\n"
        "  0    失敗したﾌｧｲﾙがない (変換対象ﾌｧｲﾙが無い場合も含む)\n"
        "  1    変換できなかったﾌｧｲﾙが1つ以上ある\n"
        "  2    コマンドラインの誤り、またはプリセットを読み込めない (エラーコードを表示します)\n"
        "  130  Ctrl+C で中断した\n"
        "\n"
        "例:\n"
        "  mivora-cli --input ~/写真/旅行 --output ~/写真/小さく 標準設定.pro\n");
}
