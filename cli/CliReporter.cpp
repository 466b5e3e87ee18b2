/*
 * Writes progress, the closing summary and the dry-run list to one stream as UTF-8. On a terminal,
 * fileStarted and fileFinished redraw one status row holding a bar, the finished count and the
 * current name; otherwise each finished file gets its own line. summary erases any bar before
 * printing counts, failures, notes and the export folder, and under --quiet it keeps only the
 * failures, each marked with its own prefix. reasonText supplies a default wording per outcome
 * when a step gives no reason.
 */
#include "cli/CliReporter.h"

#include <QCoreApplication>

namespace
{

constexpr int kBarWidth = 30;

// The name shown beside the bar is cut so that the line stays on one terminal row.
QString shortName(const QString& name)
{
    constexpr int kMax = 40;
    // A 50-character name becomes "…" plus its last 39 characters, 40 in all, keeping the end
    // where the extension is.
    return name.size() <= kMax ? name : QStringLiteral("…") + name.right(kMax - 1);
}

} // namespace

CliReporter::CliReporter(std::FILE* out, bool terminal, bool quiet)
    : m_out(out)
    , m_terminal(terminal)
    , m_quiet(quiet)
{
}

void CliReporter::print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), m_out);
    // The bar row ends without a newline, so without the flush it could stay in the buffer and not
    // be seen.
    std::fflush(m_out);
}

QString CliReporter::reasonText(FileOutcome outcome, const QString& reason)
{
    // A step's own reason wins; the default wording is used only when it is empty, and Converted
    // has none.
    if (!reason.isEmpty())
        return reason;
    switch (outcome) {
    case FileOutcome::Unreadable:
        return QCoreApplication::translate("CliReporter", "読み込めません");
    case FileOutcome::NotComposed:
        return QCoreApplication::translate("CliReporter", "画像を作成できません");
    case FileOutcome::NotWritten:
        return QCoreApplication::translate("CliReporter", "書き込めません");
    case FileOutcome::RefusedByGuard:
        return QCoreApplication::translate("CliReporter", "同名のﾌｧｲﾙがあります");
    case FileOutcome::Converted:
        break;
    }
    return QString();
}

void CliReporter::drawBar()
{
    // Integer arithmetic: 7 of 20 done gives 7*30/20 = 10 '#' and 20 '-'. A total of 0 gives an
    // empty bar and no division by zero.
    const int filled = m_total > 0 ? m_done * kBarWidth / m_total : 0;
    const QString bar = QString(filled, u'#') + QString(kBarWidth - filled, u'-');
    // \r and "erase to end of line" redraw the one status row in place.
    print(
        QStringLiteral("\r\x1b[K[%1] %2/%3 %4").arg(bar).arg(m_done).arg(m_total).arg(shortName(m_current)));
    m_barShown = true;
}

void CliReporter::clearBar()
{
    // Only a row that was drawn is erased, so output that never showed a bar gets no stray escape
    // codes.
    if (m_barShown)
        print(QStringLiteral("\r\x1b[K"));
    m_barShown = false;
}

void CliReporter::fileStarted(const BatchProgress& p)
{
    // m_done is left as it is, so the bar counts finished files while the name shows the one just
    // started.
    m_total = p.total;
    m_current = p.sourceName;
    if (!m_quiet && m_terminal)
        drawBar();
}

void CliReporter::fileFinished(const BatchFileReport& r)
{
    m_done = r.finished;
    m_total = r.total;
    if (m_quiet)
        return;
    if (m_terminal) {
        // On a terminal no per-file line is printed; failures are listed by summary after the bar
        // is cleared.
        drawBar();
        return;
    }
    const QString head = QStringLiteral("[%1/%2] %3").arg(r.finished).arg(r.total).arg(r.sourceName);
    switch (r.result.outcome) {
    case FileOutcome::Converted:
        print(head + QStringLiteral(" -> %1").arg(r.result.outputPath)
            + (r.result.note.isEmpty() ? QString() : QStringLiteral("  [%1]").arg(r.result.note)) + u'\n');
        break;
    case FileOutcome::RefusedByGuard:
        print(head
            + QCoreApplication::translate("CliReporter", ": 上書き禁止のため変換しませんでした (%1)\n")
                  .arg(reasonText(r.result.outcome, r.result.reason)));
        break;
    // Every outcome other than Converted and RefusedByGuard is printed as a failure.
    default:
        print(head
            + QCoreApplication::translate("CliReporter", ": 失敗 (%1)\n")
                  .arg(reasonText(r.result.outcome, r.result.reason)));
        break;
    }
}

void CliReporter::noFiles()
{
    if (!m_quiet)
        print(BatchNoFilesText() + u'\n');
}

void CliReporter::summary(const BatchSummary& s, const QString& exportFolder)
{
    clearBar();
    QString text;
    if (!m_quiet) {
        if (s.cancelled) {
            text += QCoreApplication::translate(
                "CliReporter", "中断しました: %1 ﾌｧｲﾙ中 %2 ﾌｧｲﾙを処理しました。\n")
                        .arg(s.total)
                        .arg(s.converted + s.refusedByGuard + s.failed.size());
        }
        text += QCoreApplication::translate("CliReporter", "変換: %1 ﾌｧｲﾙ\n").arg(s.converted);
        text += QCoreApplication::translate("CliReporter", "上書き禁止で変換せず: %1 ﾌｧｲﾙ\n")
                    .arg(s.refusedByGuard);
        text += QCoreApplication::translate("CliReporter", "失敗: %1 ﾌｧｲﾙ\n").arg(s.failed.size());
    }
    // Under --quiet no heading counts the failures, so each line carries a translated failure
    // prefix; otherwise an indent puts them under the failed count.
    const QString prefix
        = m_quiet ? QCoreApplication::translate("CliReporter", "失敗: ") : QStringLiteral("  ");
    for (const BatchFailure& f : s.failed)
        text += prefix + f.sourceName + QStringLiteral(": ") + reasonText(f.outcome, f.reason) + u'\n';
    if (!m_quiet)
        for (const auto& [note, files] : s.notes)
            text += QCoreApplication::translate("CliReporter", "%1 (%2 ﾌｧｲﾙ)\n").arg(note).arg(files);
    // The folder is named only when at least one file was written there.
    if (!m_quiet && s.converted > 0)
        text += QCoreApplication::translate("CliReporter", "出力先: %1\n").arg(exportFolder);
    print(text);
}

void CliReporter::dryRun(const QList<PlannedFile>& plan, const QString& exportFolder,
    const QStringList& kinds, const QList<UnlistedEntry>& unlisted)
{
    // The list is what --dry-run was asked for, so --quiet does not hide it.
    QString text = QCoreApplication::translate("CliReporter", "変換はしません (--dry-run)。出力先: %1\n")
                       .arg(exportFolder);
    if (!kinds.isEmpty())
        text += QCoreApplication::translate("CliReporter", "読み込む種類: %1\n").arg(kinds.join(u' '));
    // Only Write entries count, so of two sources with the same title, one replaced by the other,
    // one output remains.
    int writes = 0;
    for (const PlannedFile& f : plan) {
        text += f.sourceName;
        if (!f.outputPath.isEmpty())
            text += QStringLiteral(" -> ") + f.outputPath;
        switch (f.action) {
        case PlannedAction::Write:
            ++writes;
            // A Write naming another source means an earlier one of the same title wrote first;
            // that message replaces the one about an existing file.
            if (!f.other.isEmpty())
                text += QCoreApplication::translate("CliReporter", "  (先の %1 の出力を置き換えます)")
                            .arg(f.other);
            else if (f.replacesExisting)
                text += QCoreApplication::translate("CliReporter", "  (既存のﾌｧｲﾙを置き換えます)");
            break;
        case PlannedAction::RefusedByGuard:
            text += f.other.isEmpty()
                ? QCoreApplication::translate("CliReporter", "  [上書き禁止: 既にあるため変換しません]")
                : QCoreApplication::translate(
                    "CliReporter", "  [上書き禁止: 先の %1 が書き出すため変換しません]")
                      .arg(f.other);
            break;
        case PlannedAction::ReplacedByLater:
            text += QCoreApplication::translate("CliReporter", "  [後の %1 に置き換えられます]").arg(f.other);
            break;
        case PlannedAction::Clash:
            text += QStringLiteral("  [%1]").arg(f.reason);
            break;
        case PlannedAction::UnknownFormat:
            text += QCoreApplication::translate("CliReporter", "  [出力形式が不明なため書き出せません]");
            break;
        }
        text += u'\n';
    }
    for (const UnlistedEntry& e : unlisted)
        text += e.shownName + QStringLiteral("  [%1]\n").arg(BatchUnlistedReason(e));
    // The total counts unlisted entries too, as the run fails them.
    text += QCoreApplication::translate("CliReporter", "%1 ﾌｧｲﾙ中 %2 ﾌｧｲﾙが出力として残ります。\n")
                .arg(plan.size() + unlisted.size())
                .arg(writes);
    print(text);
}
