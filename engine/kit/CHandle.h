#pragma once
// Ownership of the C libraries' handles (libexif, libheif, libwebp, libtiff, lcms2, giflib,
// libimagequant, stdio): one deleter for all, named by the library's own free function, so a
// handle is released on every path without a hand-written deleter per type.
#include <memory>

template <auto Free> struct FreeWith {
    template <typename T> void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};

// CHandle<heif_context, heif_context_free> ctx(heif_context_alloc());
template <typename T, auto Free> using CHandle = std::unique_ptr<T, FreeWith<Free>>;
