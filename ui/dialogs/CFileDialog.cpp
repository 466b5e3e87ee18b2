#include "ui/dialogs/CFileDialog.h"

#include "ui/UiServices.h"

#include <QFileInfo>

CFileDialog::CFileDialog(const AppContext& ctx)
    : m_ctx(ctx)
{
}

QStringList CFileDialog::nameFilters(const QString& filter)
{
    QStringList out;
    if (filter.isEmpty())
        return out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The pair list ends at the first empty entry, as a NUL-separated list would.
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already ends in its patterns ("設定ﾃﾞｰﾀ(*.pro)", the usual form of
        // these filters) is one Qt reads as it is; adding them again would show them twice.
        QString described = parts[i].trimmed();
        described.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (described.endsWith(QStringLiteral("(%1)").arg(patterns))
            && described.size() > patterns.size() + 2)
            out << described; // Qt splits patterns at spaces only
        else
            out << (parts[i].isEmpty() ? QStringLiteral("(%1)").arg(patterns)
                                       : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return out;
}

std::optional<FileDialogRequest> CFileDialog::request(bool fOpen) const
{
    if (m_fileName.size() > kMaxPath || m_fileTitle.size() > kMaxPath || m_filter.size() > kMaxFilter)
        return std::nullopt;
    FileDialogRequest r;
    r.title = m_dialogTitle;
    r.initialDir = m_initialDir;
    r.fileName = m_fileName;
    r.defaultExt = m_defaultExt;
    r.nameFilters = nameFilters(m_filter);
    r.filterIndex = m_filterIndex;
    r.save = !fOpen;
    r.fileMustExist = (m_flags & kFileMustExist) != 0;
    r.overwritePrompt = (m_flags & kOverwritePrompt) != 0;
    return r;
}

bool CFileDialog::Show(bool fOpen)
{
    const auto req = request(fOpen);
    if (!req || !m_ctx.ui)
        return false;
    const std::optional<QString> chosen = m_ctx.ui->fileDialog(m_parent, *req);
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = *chosen;
    m_fileTitle = QFileInfo(*chosen).fileName();
    return true;
}
