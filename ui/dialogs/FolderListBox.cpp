/*
 * Shows one folder as a list: its ancestors from the root down, each indented one step further,
 * then its subfolders one step below it. Positions count the subfolders from 0 and the ancestors
 * backwards from -1, the shown folder itself; listIndexOfRow and rowOf translate between positions
 * and rows. setPath checks a folder and rebuilds the list, and activating an entry navigates to
 * its folder.
 */
#include "ui/dialogs/FolderListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QStyledItemDelegate>

namespace
{
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPx = 14;

// Indents each entry, icon included, by its depth below the root.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        // Moving the rect's left edge shifts icon and text together; sizeHint adds the same width
        // so the entry is not cut off.
        o.rect.adjust(index.data(kDepthRole).toInt() * kIndentPx, 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index)
            + QSize(index.data(kDepthRole).toInt() * kIndentPx, 0);
    }
};

QListWidgetItem* entry(const QIcon& icon, const QString& text, int depth)
{
    auto* item = new QListWidgetItem(icon, text);
    item->setData(kDepthRole, depth);
    return item;
}
} // namespace

FolderListBox::FolderListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { setPath(entryPath(listIndexOfRow(row(item)))); });
}

int FolderListBox::listIndex() const
{
    const int r = currentRow();
    return r < 0 ? -1 : listIndexOfRow(r);
}

int FolderListBox::listIndexOfRow(int r) const
{
    // At /home/user the rows are "/", "home", "user", then its subfolders; row 2 gives -1 and row
    // 3 gives 0.
    const int anc = m_ancestors.size();
    return r - anc;
}

int FolderListBox::rowOf(int position) const
{
    const int anc = m_ancestors.size();
    const int r = position + anc;
    return r >= 0 && r < count() ? r : -1;
}

void FolderListBox::setListIndex(int position)
{
    const int r = rowOf(position);
    if (r >= 0)
        setCurrentRow(r);
}

QString FolderListBox::entryPath(int position) const
{
    // Positions past either end give an empty path.
    if (position >= 0)
        return position < m_subfolders.size() ? m_subfolders.at(position) : QString();
    const int i = m_ancestors.size() + position;
    return i >= 0 ? m_ancestors.at(i) : QString();
}

bool FolderListBox::setPath(const QString& path)
{
    // A path with an embedded NUL is rejected before any file-system call.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo fi(path);
    if (!fi.isDir())
        return false;
    const QString clean = QDir::cleanPath(fi.absoluteFilePath());
    if (!rebuild(clean))
        return false;
    // The signal fires only for a new folder; opening the same one again rebuilds silently.
    const bool changed = clean != m_path;
    m_path = clean;
    if (changed)
        emit pathChanged(m_path);
    return true;
}

bool FolderListBox::refresh()
{
    return !m_path.isEmpty() && rebuild(m_path);
}

bool FolderListBox::rebuild(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    QStringList ancestors;
    // Walks up with cdUp until it fails or no longer changes the path at the root, prepending each
    // step so the list runs root first.
    for (QString p = folder;;) {
        ancestors.prepend(p);
        QDir up(p);
        if (!up.cdUp() || up.absolutePath() == p)
            break;
        p = up.absolutePath();
    }
    QStringList subs;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        subs << QDir::cleanPath(folder + QLatin1Char('/') + n);

    // Members and items change only after the folder proved readable, so a failed rebuild keeps
    // the old list.
    m_ancestors = ancestors;
    m_subfolders = subs;
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int i = 0; i < ancestors.size(); ++i) {
        const QString name = i == 0 ? ancestors.at(i) : QFileInfo(ancestors.at(i)).fileName();
        addItem(entry(open, name, i));
    }
    for (const QString& s : subs)
        addItem(entry(closed, QFileInfo(s).fileName(), ancestors.size()));
    // Selects the shown folder, position -1.
    setCurrentRow(ancestors.size() - 1);
    return true;
}
