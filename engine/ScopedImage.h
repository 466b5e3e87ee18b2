#pragma once
// Owns one image handle of a kit and releases it with FreeImage when it goes out of scope,
// so every early return of a pipeline step leaves the kit's live count where it was.
#include "engine/kit/ImageKit.h"

class ScopedImage
{
public:
    explicit ScopedImage(ImageKit& kit, ImageHandle h = 0)
        : kit_(kit)
        , h_(h)
    {
    }
    ~ScopedImage() { FreeImage(kit_, h_); }
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;

    ImageHandle get() const { return h_; }
    explicit operator bool() const { return h_ > 0; }

    // Gives up ownership without releasing.
    ImageHandle release()
    {
        const ImageHandle h = h_;
        h_ = 0;
        return h;
    }
    // Releases the held image (if any) and takes h.
    void reset(ImageHandle h = 0)
    {
        if (h == h_)
            return;
        FreeImage(kit_, h_);
        h_ = h;
    }

private:
    ImageKit& kit_;
    ImageHandle h_;
};
