#include "ui/preview/PreviewSourceCache.h"

#include "engine/OutputWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{

// A JPEG has no transparency, so the background that shows through a transparent photo does
// not touch its decode; any other kind may have some.
bool isJpegFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\xFF\xD8", 2);
}

// What decides the decode apart from its size: the file as it is now, the reader, and the
// background for a photo that may be transparent.
QString decodeKey(const RunSettings& s, const QString& path)
{
    const QFileInfo info(path);
    QString key = path + QChar(0) + QString::number(info.size()) + QChar(0)
        + QString::number(info.lastModified().toMSecsSinceEpoch()) + QChar(0)
        + QString::number(s.modernSources);
    if (!isJpegFile(path))
        key += QChar(0) + QString::number(qRgb(s.resize.red, s.resize.green, s.resize.blue));
    return key;
}

// Whether `photo` holds at least the pixels the run would decode for these settings.
bool covers(const PreviewSourceCache::Photo& photo, const LoadHint& runHint)
{
    if (photo.held == photo.full)
        return true;
    if (!runHint.minSizeFor)
        return false; // the run decodes in full
    const QSize need = runHint.minSizeFor(photo.full.width(), photo.full.height());
    return need.isValid() && photo.held.width() >= need.width() && photo.held.height() >= need.height();
}

} // namespace

PreviewSourceCache::Photo::Photo(ImageKit& k, ImageHandle h)
    : kit(k)
    , handle(h)
{
    ImageInfo info;
    if (kit.IKGetImageType(handle, info)) {
        full = QSize(info.photo.width, info.photo.height);
        held = QSize(info.held.width, info.held.height);
    }
}

PreviewSourceCache::Photo::~Photo()
{
    FreeImage(kit, handle);
}

PreviewSourceCache::PhotoPtr PreviewSourceCache::get(const RunSettings& s, const QString& sourceName,
    ImageKit& kit, QSize display, FileResult* failure, bool* reused)
{
    const QString key = decodeKey(s, JoinFolderAndName(s.inportFolder, sourceName));
    const LoadHint runHint = DecodeHintFor(s);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const Entry& e : m_entries) {
            if (e.key == key && covers(*e.photo, runHint)) {
                if (reused)
                    *reused = true;
                return e.photo;
            }
        }
    }
    if (reused)
        *reused = false;

    // As small as the run's own decode allows (libjpeg's DCT scaling), but not reduced to the
    // exact size: the next change of size can then often use it as it is.
    LoadHint hint;
    if (runHint.minSizeFor) {
        hint.minSizeFor = [runHint, display](int w, int h) {
            const QSize need = runHint.minSizeFor(w, h);
            if (!need.isValid())
                return QSize();
            return need.expandedTo(QSize(w, h).scaled(display, Qt::KeepAspectRatio).boundedTo(QSize(w, h)));
        };
    }
    const ImageHandle handle = LoadSource(s, sourceName, kit, hint, failure);
    if (!handle)
        return nullptr;
    auto photo = std::make_shared<const Photo>(kit, handle);
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_decodes;
    // One entry per file: the new decode replaces a smaller or outdated one of it.
    const QString file = key.section(QChar(0), 0, 0);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry& e) { return e.key.section(QChar(0), 0, 0) == file; }),
        m_entries.end());
    m_entries.prepend({ key, photo });
    while (m_entries.size() > kKept)
        m_entries.removeLast();
    return photo;
}
