#pragma once
// A HEIC whose primary image is a plain grid of HEVC tiles (what phones write), decoded tile by
// tile: the tiles of a row on several cores at once, each row reduced as it is joined, so a
// panorama fitted to a small output never exists at full size, and libheif's canvas of the
// whole picture is never made. libheif 1.15 has no tile API: the grid is read with our own
// item reader (HeifItemScan) and each tile, with its own hvcC, ispe and colr, is handed to
// libheif as a one-image file of its own, so its colour conversion is libheif's.
#include "HeifItemScan.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <atomic>
#include <optional>

struct heif_image;

struct HeifGrid {
    int rows = 0, columns = 0;
    int width = 0, height = 0; // the grid's output, before irot
    int tileWidth = 0, tileHeight = 0;
    int orientation = 1; // irot as the EXIF value that turns the stored picture upright
    std::vector<std::uint32_t> tiles; // row by row
};

// The primary item as a grid this path decodes, or nothing (no grid, tiles not all HEVC of one
// size, a transform other than irot, alpha or other auxiliary images of the grid, tiles that do
// not cover the output): such files stay with libheif's own decode.
std::optional<HeifGrid> plainHeifGrid(const HeifLayout& layout, const uchar* data);

struct HeifGridRequest {
    QSize target; // the stored-frame size to reduce to; invalid: the full size
    int threads = 1; // tiles decoded at once
    qint64 maxBytes = 0; // what the decode may hold at once
    QRect
        needed; // the part of the stored picture the caller reads; empty: all; tiles apart from it stay grey
};

struct HeifGridResult {
    QImage stored; // RGB32, the stored frame (irot not applied), reduced to the target
    QString error;
};

HeifGridResult decodeHeifGrid(
    const HeifLayout& layout, const uchar* data, const HeifGrid& grid, const HeifGridRequest& request);

// Tiles decoded by this process so far (each test counts the difference).
extern std::atomic<long> heifGridTilesDecoded;

// Planar 8-bit RGB from libheif as the kit's RGB32; null when the planes are not w x h.
QImage heifPlanesToImage(const heif_image* img, int w, int h);
