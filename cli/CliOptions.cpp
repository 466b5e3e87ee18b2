/*
 * Turns the argument list into a CliOptions and builds the help text, with both the parser and the
 * help's option list made from one table of option rows. parseCliOptions resets the options and
 * loads every row into a QCommandLineParser. A help switch before "--" wins over any other fault;
 * after that, each value is range-checked and exactly one positional preset path is required. When
 * the parser rejects the line, parseError uses the same rows to name the fault in the help's
 * language. cliHelpText lays the rows out in two aligned columns between translated text.
 */
#include "cli/CliOptions.h"

#include "platform/AppLanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace
{

// One row per option: its names, its value's name (empty for a switch) and its help lines.
// The help's option list and the parser are both made from these rows.
struct OptionRow {
    // The names in the order the help writes them; a one-letter name is shown with one dash by
    // dashed().
    QStringList names;
    QString valueName;
    const char* help; // the source text; helpText() gives it in the chosen language
};

QString helpText(const OptionRow& row)
{
    // The context must match the one given to QT_TRANSLATE_NOOP in optionRows(), or the marked
    // text is not found and the source text is shown.
    return QCoreApplication::translate("CliOptions", row.help);
}

const QList<OptionRow>& optionRows()
{
    // A function-local static is built once on first use, so valueOptionNamed can hand out
    // pointers into it that stay valid.
    static const QList<OptionRow> rows = {
        { { QStringLiteral("input") }, QStringLiteral("DIR"),
            QT_TRANSLATE_NOOP(
                "CliOptions", "変換元ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換元ﾌｫﾙﾀﾞの代わりに使います。") },
        { { QStringLiteral("output") }, QStringLiteral("DIR"),
            QT_TRANSLATE_NOOP("CliOptions",
                "変換先ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換先ﾌｫﾙﾀﾞの代わりに使います。\n"
                "ﾌｫﾙﾀﾞは作りません。無いときは何も変換せずに終了します (終了コード 2)。") },
        { { QStringLiteral("jobs") }, QStringLiteral("N"),
            QT_TRANSLATE_NOOP("CliOptions",
                "同時に変換するﾌｧｲﾙ数 (1〜1024)。既定はこの機械のｺｱ数です。\n"
                "同じ出力名になるﾌｧｲﾙは常に一覧の順に処理するので、結果は N によらず同じです。") },
        { { QStringLiteral("shard") }, QStringLiteral("K/N"),
            QT_TRANSLATE_NOOP("CliOptions",
                "変換元の一覧を N 個に分けた K 番目 (1〜N) だけを変換します。分け方は出力名で決まり、\n"
                "同じ出力名になるﾌｧｲﾙは必ず同じ組に入るので、K=1〜N の実行を合わせると\n"
                "1回の実行と同じ結果になります (複数の機械や GNU parallel、Slurm で分担する用)。") },
        { { QStringLiteral("dry-run") }, QString(),
            QT_TRANSLATE_NOOP("CliOptions",
                "何も変換せず、各ﾌｧｲﾙの出力先と、上書き禁止で変換されないか、\n"
                "同名の後のﾌｧｲﾙに置き換えられるかを一覧表示します (--quiet でも表示します)。\n"
                "読み込めないﾌｧｲﾙは調べないので、すべて変換できるものとして表示します。") },
        { { QStringLiteral("quiet"), QStringLiteral("q") }, QString(),
            QT_TRANSLATE_NOOP(
                "CliOptions", "失敗したﾌｧｲﾙだけを表示します (進行状況と集計は表示しません)。") },
        { { QStringLiteral("lang") }, QStringLiteral("ja|en"),
            QT_TRANSLATE_NOOP(
                "CliOptions", "表示の言語。既定は環境変数 MIVORA_LANG、無ければロケール (ja* は日本語)。") },
        { { QStringLiteral("help"), QStringLiteral("h") }, QString(),
            QT_TRANSLATE_NOOP("CliOptions", "この説明を表示します。") },
    };
    return rows;
}

QString dashed(const QString& name)
{
    // "q" becomes "-q", "dry-run" becomes "--dry-run".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "--input DIR", "--quiet, -q": the option as the help and the messages write it.
QString optionTitle(const OptionRow& row)
{
    QStringList names;
    for (const QString& n : row.names)
        names << dashed(n);
    QString title = names.join(QStringLiteral(", "));
    // A switch has an empty valueName, so its title is just its names, e.g. "--dry-run"; "--shard
    // K/N" keeps the value's name.
    if (!row.valueName.isEmpty())
        title += u' ' + row.valueName;
    return title;
}

// The row whose option takes a value and is written exactly as arg ("--jobs"), if any.
const OptionRow* valueOptionNamed(const QString& arg)
{
    for (const OptionRow& row : optionRows())
        if (!row.valueName.isEmpty() && row.names.contains(arg.mid(2)) && arg.startsWith(QLatin1String("--")))
            return &row;
    return nullptr;
}

// The parser's own messages are English; ours name the same faults in the help's language.
QString parseError(const QCommandLineParser& parser, const QStringList& args)
{
    // The parser gives unknown names without dashes; only the first is reported, with dashes
    // chosen by its length.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QCoreApplication::translate("CliOptions", "不明なオプションです: %1")
            .arg(dashed(unknown.first()));
    // An option that takes a value ends the line.
    if (!args.isEmpty() && valueOptionNamed(args.last()))
        return QCoreApplication::translate("CliOptions", "オプション %1 には値が必要です。").arg(args.last());
    // A switch given a value ("--dry-run=1").
    for (const QString& arg : args) {
        const qsizetype equals = arg.indexOf(u'=');
        // An equals sign before index 3 would leave an empty name. For "--dry-run=1" the sign is
        // at 9, mid(2, 7) gives "dry-run", and left(9) gives "--dry-run".
        if (!arg.startsWith(QLatin1String("--")) || equals < 3)
            continue;
        for (const OptionRow& row : optionRows())
            if (row.valueName.isEmpty() && row.names.contains(arg.mid(2, equals - 2)))
                return QCoreApplication::translate("CliOptions", "オプション %1 は値をとりません: %2")
                    .arg(arg.left(equals), arg);
    }
    // Any other fault falls back to the parser's own English text.
    return parser.errorText();
}

} // namespace

bool parseCliOptions(const QStringList& args, CliOptions& options, QString& error)
{
    // Reset first, so nothing the caller held survives into the result, on failure as well.
    options = CliOptions();
    QCommandLineParser parser;
    // A single-dash word such as "-input" is read as "--input", not as the letters i, n, p, u, t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow& row : optionRows())
        parser.addOption(QCommandLineOption(row.names, helpText(row), row.valueName));

    // The first argument is taken as the program's name.
    const bool parsed = parser.parse(QStringList { QStringLiteral("mivora-cli") } + args);
    // --help wins over every mistake on the line, so that it always answers. Only what stands
    // before "--" counts: after it every word is a preset name.
    const qsizetype end = args.indexOf(QLatin1String("--"));
    // The raw words are searched rather than the parser, since the parse may have failed.
    const QStringList beforeEnd = end < 0 ? args : args.mid(0, end);
    if (beforeEnd.contains(QLatin1String("--help")) || beforeEnd.contains(QLatin1String("-h"))) {
        options.help = true;
        return true;
    }
    // A parse failure is reported only once help has been ruled out.
    if (!parsed) {
        error = parseError(parser, beforeEnd);
        return false;
    }
    for (const QString& name : { QStringLiteral("input"), QStringLiteral("output"), QStringLiteral("jobs"),
             QStringLiteral("shard") }) {
        // "--input=" parses as set with an empty value; refused here, as an empty folder would
        // otherwise fall back to the preset's silently.
        if (parser.isSet(name) && parser.value(name).isEmpty()) {
            error = QCoreApplication::translate("CliOptions", "オプション --%1 の値が空です。").arg(name);
            return false;
        }
    }
    options.inputFolder = parser.value(QStringLiteral("input"));
    options.outputFolder = parser.value(QStringLiteral("output"));
    if (parser.isSet(QStringLiteral("jobs"))) {
        const QString value = parser.value(QStringLiteral("jobs"));
        bool ok = false;
        const int jobs = value.toInt(&ok);
        // toInt fails on text and on overflow. "8" gives 8 workers; "0", "2000" and "eight" are
        // refused.
        if (!ok || jobs < 1 || jobs > 1024) {
            error = QCoreApplication::translate(
                "CliOptions", "--jobs には 1 から 1024 までの整数を指定してください: %1")
                        .arg(value);
            return false;
        }
        options.jobs = jobs;
    }
    if (parser.isSet(QStringLiteral("shard"))) {
        const QString value = parser.value(QStringLiteral("shard"));
        // "3/8" splits to ["3","8"], so K=3 and N=8 are accepted; "8/3" fails K ≤ N, while "3" or
        // "1/2/3" leave parts not of size 2, so okK stays false.
        const QStringList parts = value.split(u'/');
        bool okK = false, okN = false;
        const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
        const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
        if (!okK || !okN || n < 1 || n > 100000 || k < 1 || k > n) {
            error = QCoreApplication::translate(
                "CliOptions", "--shard には K/N (1 ≦ K ≦ N ≦ 100000 の整数) を指定してください: %1")
                        .arg(value);
            return false;
        }
        // K stays 1-based here; main compares shareOf's result with shard - 1.
        options.shard = k;
        options.shards = n;
    }
    // The language was chosen before parsing (messages already speak it); only checked here.
    if (parser.isSet(QStringLiteral("lang"))
        && appLanguageCode(parser.value(QStringLiteral("lang"))).isEmpty()) {
        error = QCoreApplication::translate("CliOptions", "--lang には ja か en を指定してください: %1")
                    .arg(parser.value(QStringLiteral("lang")));
        return false;
    }
    options.dryRun = parser.isSet(QStringLiteral("dry-run"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));

    // Everything after "--" counts as positional, so a preset whose name begins with "-" can be
    // given there.
    const QStringList positional = parser.positionalArguments();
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
    // The option list is laid out from the parser's rows; the help lines of a row continue
    // under its first one.
    constexpr int kTitleWidth = 15;
    // Two spaces of margin plus the 15-column title put each help line at column 17; continuation
    // lines get the same indent to align under the first.
    const QString indent(2 + kTitleWidth, u' ');
    QString list;
    for (const OptionRow& row : optionRows()) {
        const QStringList lines = helpText(row).split(u'\n');
        // leftJustified pads "--input DIR" (11 characters) to 14 and does not cut a longer title,
        // which only pushes its text right.
        list += QStringLiteral("  ") + optionTitle(row).leftJustified(kTitleWidth - 1) + u' ' + lines.first()
            + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            list += indent + lines.at(i) + u'\n';
    }
    // The "--" line is not a row, so the tail writes it by hand, padded to the same column as the
    // list.
    return QCoreApplication::translate("CliOptions",
               "使い方: mivora-cli [オプション] プリセット.pro\n"
               "\n"
               "プリセットの設定で、変換元ﾌｫﾙﾀﾞの JPEG・BMP ﾌｧｲﾙ (*.jpg, *.jpeg, *.bmp) "
               "と、新しい形式も読む\n"
               "プリセット (ModernSources=1、標準設定.pro) では HEIC・HEIF・AVIF・WebP・PNG・TIFF・"
               "JPEG XL・RAW もすべて変換し、\n"
               "変換先ﾌｫﾙﾀﾞにプリセットの形式 (JPEG、プログレッシブJPEG、BMP、TIFF、GIF、PNG、WebP、AVIF、"
               "JPEG XL) で\n"
               "書き出します。画面版と同じ変換を行います。ﾌｫﾙﾀﾞは開きません。\n"
               "ﾌﾚｰﾑ画像はこのﾌﾟﾛｸﾞﾗﾑのﾌｫﾙﾀﾞにある Frame ﾌｫﾙﾀﾞから読みます。\n"
               "\n"
               "オプション:\n")
        + list
        + QCoreApplication::translate("CliOptions",
            "  --             これより後はすべてプリセットファイル名として扱います (\"-\" で始まる名前用)。\n"
            "\n"
            "表示: 端末では進行状況バー (処理済み数/総数と処理中のﾌｧｲﾙ名)、それ以外では1ﾌｧｲﾙ1行。\n"
            "最後に、変換した数、上書き禁止で変換しなかった数、失敗した数と、失敗した各ﾌｧｲﾙの名前と理由を表示"
            "します。\n"
            "Ctrl+C を押すと、処理中のﾌｧｲﾙを書き終えてから止まります (もう一度押すと即座に終了します)。\n"
            "SIGTERM (timeout, Slurm, systemd) でも同じように止まります。\n"
            "\n"
            "終了コード:\n"
            "  0    失敗したﾌｧｲﾙがない (変換対象ﾌｧｲﾙが無い場合も含む)\n"
            "  1    変換できなかったﾌｧｲﾙが1つ以上ある\n"
            "  2    コマンドラインの誤り、プリセットを読み込めない (エラーコードを表示します)、\n"
            "       または変換元・変換先ﾌｫﾙﾀﾞが無い\n"
            "  130  Ctrl+C で中断した\n"
            "  143  SIGTERM で中断した\n"
            "\n"
            "例:\n"
            "  mivora-cli --input ~/写真/旅行 --output ~/写真/小さく 標準設定.pro\n");
}
