/*
 * Runs the main window's preset commands around one current path, m_path, from which showCaption
 * builds the window title. open and saveAs go through a CFileDialog prepared by setUpPresetDialog.
 * open hands the chosen file to openFile, which loads into a copy, replaces m_s only on success,
 * and then replays every non-constant field to the window through the context's per-key update.
 * Failures become message boxes built by the static text helpers around an error number grouped in
 * thousands.
 */
#include "ui/main/PresetCommands.h"

#include "common/FileTitle.h"
#include "platform/ProgramFolder.h"
#include "settings/basIO.h"
#include "ui/UiServices.h"
#include "ui/dialogs/CFileDialog.h"

#include <QWidget>

namespace
{
// The filter is in description|pattern form; it is marked for translation here and translated when
// a dialog is set up.
const char* const kFilter = QT_TRANSLATE_NOOP("PresetCommands", "設定ﾃﾞｰﾀ(*.pro)|*.pro");
const char* const kContact = QT_TRANSLATE_NOOP(
    "PresetCommands", "お問い合わせの際は，上記ｴﾗｰﾒｯｾｰｼﾞおよびｴﾗｰｺｰﾄﾞをお知らせください。");

// What the open and save-as dialogs share; each then sets its folder or file name.
void setUpPresetDialog(CFileDialog& dlg, QWidget* window, const QString& title, qint32 flags)
{
    dlg.setHWndParent(window);
    dlg.setDialogTitle(title);
    dlg.setDefaultExt(QStringLiteral(".pro"));
    dlg.setFilter(PresetCommands::tr(kFilter));
    dlg.setFlags(flags);
    dlg.setFilterIndex(1);
    dlg.setMaxFileSize(255);
}
} // namespace

PresetCommands::PresetCommands(Settings& settings, const AppContext& ctx, QWidget* window,
    std::function<PresetLoadContext()> loadContext)
    : m_s(settings)
    , m_ctx(ctx)
    , m_window(window)
    , m_loadContext(std::move(loadContext))
{
}

void PresetCommands::showCaption(bool named)
{
    const QString product = QString::fromLatin1(kProductName);
    m_window->setWindowTitle(named ? product + QStringLiteral(" - ") + GetFileTitle(m_path) : product);
}

bool PresetCommands::loadCurrent()
{
    // Loads straight into m_s with the full context, including its per-key update, and unlike
    // openFile shows no message on failure.
    int code = 0;
    const bool ok = LoadPreset(m_s, m_path, code, m_loadContext());
    showCaption(ok);
    return ok;
}

bool PresetCommands::saveCurrent()
{
    int code = 0;
    if (SavePreset(m_s, m_path, code))
        return true;
    reportSaveFailure(code);
    return false;
}

void PresetCommands::open()
{
    CFileDialog dlg(m_ctx);
    setUpPresetDialog(dlg, m_window, tr("設定値の読込..."), 0x1804);
    dlg.setInitialDir(programFolder());
    dlg.setFileName(QString());
    if (!dlg.Show(true))
        return;
    openFile(dlg.FileName());
}

void PresetCommands::openFile(const QString& path)
{
    int code = 0;
    bool ok = false;
    PresetLoadFailure failure;
    // Into a copy, applied only when every key loaded: a preset that stops half way must leave
    // the window (and what closing it would save) exactly as it was.
    Settings loaded = m_s;
    PresetLoadContext lc = m_loadContext();
    // The per-key update is taken out so that loading into the copy does not push values into the
    // window; it is replayed for each non-constant field once the copy has been taken.
    const std::function<void(const SettingsField&)> show = std::move(lc.applied);
    lc.applied = nullptr;
    // Only the last three characters are checked, case-insensitively, so "a.PRO" passes; any other
    // name is not loaded and reports error number 0.
    if (path.right(3).toUpper() == QLatin1String("PRO"))
        ok = LoadPreset(loaded, path, code, lc, &failure);
    if (ok) {
        m_s = loaded;
        if (show) {
            for (const SettingsField& f : settingsFields())
                if (f.kind != FieldKind::Constant)
                    show(f);
        }
        m_path = path;
        showCaption(true);
        if (afterOpen)
            afterOpen();
        return;
    }
    QString where;
    // The file, key and value lines are added only when the load named a field.
    if (failure.field)
        where = loadFailureText(path, failure);
    m_ctx.ui->messageBox(
        m_window, openFailedText(code, where), tr("設定ﾃﾞｰﾀ読み込みｴﾗｰ"), MsgIcon::Stop, MsgButtons::Ok);
}

QString PresetCommands::argumentPreset(const QStringList& arguments)
{
    // Index 0 is the program itself. Before "--", a "--lang" also swallows its value and any other
    // "--" argument is skipped; after it, every argument counts. {prog, --lang, ja, a.pro} gives
    // a.pro, and {prog, --, --b.pro} gives --b.pro.
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && a == QLatin1String("--lang")) {
            ++i;
        } else if (!options || !a.startsWith(QLatin1String("--"))) {
            return a;
        }
    }
    return QString();
}

QString PresetCommands::loadFailureText(const QString& path, const PresetLoadFailure& failure)
{
    // Expects failure.field to be set; openFile calls this only then.
    const QString key = QStringLiteral("[%1] %2").arg(
        QString::fromLatin1(failure.field->section), QString::fromLatin1(failure.field->key));
    //: %1 the preset file, %2 the section and key, %3 the value as stored
    return failure.missing ? tr("ﾌｧｲﾙ：%1\nｷｰ：%2 (ありません)").arg(path, key)
                           : tr("ﾌｧｲﾙ：%1\nｷｰ：%2\n値：「%3」").arg(path, key, failure.value);
}

void PresetCommands::saveAs()
{
    CFileDialog dlg(m_ctx);
    setUpPresetDialog(dlg, m_window, tr("設定値の保存..."), 0x1806);
    // The dialog starts on the current preset; m_path and the caption change only after the save
    // has succeeded.
    dlg.setFileName(m_path);
    if (!dlg.Show(false))
        return;

    const QString path = dlg.FileName();
    int code = 0;
    if (!SavePreset(m_s, path, code)) {
        reportSaveFailure(code);
        return;
    }
    m_path = path;
    showCaption(true);
}

void PresetCommands::reportSaveFailure(int code)
{
    // A reason line is added only when the record and the code point to a character that could not
    // be stored.
    const std::optional<UnstorableCharacter> c = unstorableCharacter(m_s, code);
    m_ctx.ui->messageBox(m_window, saveFailedText(code, c ? unstorableText(*c) : QString()),
        tr("設定ﾃﾞｰﾀ書き込みｴﾗｰ"), MsgIcon::Stop, MsgButtons::Ok);
}

QString PresetCommands::formatErrorNumber(int code)
{
    // Widened to qint64 before qAbs so the lowest int still has a positive value. Commas go in
    // from the right every three digits, and the sign is added afterwards so it is not counted:
    // -1234567 gives "-1,234,567）".
    QString digits = QString::number(qAbs(qint64(code)));
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    //: the error number in the messages below, with the bracket that closes them
    return tr("%1）").arg((code < 0 ? QStringLiteral("-") : QString()) + digits);
}

QString PresetCommands::openFailedText(int code, const QString& where)
{
    //: %1 is the error number with its closing bracket
    return tr("指定された設定ﾃﾞｰﾀの読み込みができませんでした。（ｴﾗｰｺｰﾄﾞ ： %1").arg(formatErrorNumber(code))
        + (where.isEmpty() ? QString() : u'\n' + where) + QStringLiteral("\n\n") + tr(kContact);
}

QString PresetCommands::saveFailedText(int code, const QString& reason)
{
    //: %1 is the error number with its closing bracket
    return tr("設定ﾃﾞｰﾀﾌｧｲﾙを作成することができませんでした。（ｴﾗｰｺｰﾄﾞ ： %1").arg(formatErrorNumber(code))
        + (reason.isEmpty() ? QString() : u'\n' + reason) + QStringLiteral("\n\n") + tr(kContact);
}

QString PresetCommands::unstorableText(const UnstorableCharacter& c)
{
    // 「〜」(U+301C); a control character by its code alone.
    const auto name = [](const QString& ch) {
        // toUcs4 joins a surrogate pair, so a character outside the basic plane shows its full
        // code, padded to at least four upper-case hex digits; a tab gives U+0009 alone, since it
        // is not printable.
        const QString code
            = QStringLiteral("U+%1").arg(ch.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
        return ch.at(0).isPrint() || ch.at(0).isSurrogate() ? tr("「%1」(%2)").arg(ch, code) : code;
    };
    // A line break gets a message of its own instead of a code.
    if (c.character == QLatin1String("\n") || c.character == QLatin1String("\r"))
        return tr("改行は設定ﾃﾞｰﾀに保存できません。");
    // An empty readsBackAs means the character cannot be stored at all; otherwise the message
    // names both the character and what it turns into.
    if (c.readsBackAs.isEmpty())
        return tr("%1 は設定ﾃﾞｰﾀに保存できない文字です。").arg(name(c.character));
    return tr("%1 は設定ﾃﾞｰﾀに保存すると %2 に変わります。").arg(name(c.character), name(c.readsBackAs));
}
