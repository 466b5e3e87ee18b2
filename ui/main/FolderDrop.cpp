#include "ui/main/FolderDrop.h"

#include "engine/SourceFileList.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace
{

bool isPhoto(const QFileInfo& file)
{
    // Every kind a run may read, whether or not the newer kinds are switched on: the folder
    // is still the one meant.
    const QString suffix = QStringLiteral("*.") + file.suffix().toLower();
    return SourceFileList::patterns(true).contains(suffix);
}

// A drop only ever links or copies: a move would let the file manager delete what it gave.
bool acceptable(QDropEvent* e)
{
    if (!FolderDrop::folderOf(e->mimeData()))
        return false;
    if (e->possibleActions() & Qt::LinkAction)
        e->setDropAction(Qt::LinkAction);
    else if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else
        return false;
    e->accept();
    return true;
}

} // namespace

FolderDrop::FolderDrop(QWidget* window, QLineEdit* sourceField, QLineEdit* targetField)
    : QObject(window)
    , m_window(window)
    , m_source(sourceField)
    , m_target(targetField)
{
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
    for (QLineEdit* field : { m_source, m_target }) {
        field->setAcceptDrops(true);
        field->installEventFilter(this);
    }
}

std::optional<FolderDrop::Dropped> FolderDrop::folderOf(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    std::optional<Dropped> photoFolder;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo item(url.toLocalFile());
        if (item.isDir())
            return Dropped { QDir::toNativeSeparators(QDir::cleanPath(item.absoluteFilePath())), false };
        if (!photoFolder && item.isFile() && isPhoto(item))
            photoFolder = Dropped { QDir::toNativeSeparators(item.absolutePath()), true };
    }
    return photoFolder;
}

void FolderDrop::take(QLineEdit* field, const QString& folder)
{
    // As typed over the whole text: one undo step, and the usual change signals.
    field->selectAll();
    field->insert(folder);
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* e)
{
    QLineEdit* field = watched == m_source ? m_source : watched == m_target ? m_target : nullptr;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Anything else (text) a field handles as usual.
        return acceptable(static_cast<QDropEvent*>(e));
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(e);
        if (!acceptable(drop))
            return false;
        const Dropped dropped = *folderOf(drop->mimeData());
        take(field && !dropped.ofPhotos ? field : m_source, dropped.folder);
        return true;
    }
    case QEvent::KeyPress:
        if (field && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
            if (const std::optional<Dropped> copied = folderOf(QGuiApplication::clipboard()->mimeData())) {
                field->insert(copied->folder);
                return true;
            }
            // A path copied from a terminal or a text ends in a line break nobody could type.
            const QString text = QGuiApplication::clipboard()->text();
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
                const QStringList lines
                    = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
                field->insert(lines.value(0));
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
