#pragma once
// The decoded photos of the preview, kept between jobs: a change that leaves the decode as it
// was (size, background of an opaque photo, stamp, frame, format, quality...) runs only the steps
// after the decode, which on a large photo are a small part of the time. Thread-safe; a photo
// stays alive while any job still holds it.
#include "engine/ConvertFile.h"
#include "engine/RunSettings.h"
#include "engine/kit/ImageKit.h"

#include <QList>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class PreviewSourceCache
{
public:
    // One decode: the kit's handle (released with the last holder), the photo's upright size and
    // the pixels held (smaller after a reducing decode).
    struct Photo {
        Photo(ImageKit& kit, ImageHandle handle);
        ~Photo();
        Photo(const Photo&) = delete;
        Photo& operator=(const Photo&) = delete;
        ImageKit& kit;
        ImageHandle handle;
        QSize full;
        QSize held;
    };
    using PhotoPtr = std::shared_ptr<const Photo>;

    static constexpr int kKept = 2; // the photo shown and the one before, for a quick way back

    // sourceName's decode for these settings: a kept one when its pixels cover what the run
    // would decode (DecodeHintFor) and the file is unchanged, else a new decode at least that
    // large and at least `display` (fitted). On failure nullptr and *failure says why.
    // *reused (optional) tells which.
    PhotoPtr get(const RunSettings& settings, const QString& sourceName, ImageKit& kit, QSize display,
        FileResult* failure, bool* reused = nullptr);

    int decodes() const { return m_decodes; } // how many times get() has decoded

private:
    struct Entry {
        QString key;
        PhotoPtr photo;
    };
    std::mutex m_lock;
    QList<Entry> m_entries; // newest first
    std::atomic<int> m_decodes { 0 };
};
