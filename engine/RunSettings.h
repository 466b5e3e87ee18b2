#pragma once
// The run settings: the values every file of one batch uses, computed once from the settings
// record (rounding, clamping, format key, colours, frame path, opacity byte). A plain value,
// safe to share read-only between worker threads.
#include "engine/DateStamp.h"
#include "engine/OutputWriter.h"
#include "engine/basPictureResize.h"
#include "settings/Settings.h"

#include <QString>

struct RunSettings {
    QString formatKey; // "JPEG1" .. "PNG" from Type 0..6; empty for another Type
    int width = 0; // W, pixels
    int height = 0; // H, pixels
    bool keep = true;
    bool trim = true;
    int jpegQuality = 100; // 0..100, unchanged
    int downSampCode = 2; // JpegDownSamp 0 -> 2 (4:4:4), 1 -> 1 (4:2:2), 2 -> 0 (4:2:0)
    int backRed = 255; // background colour from BackColor
    int backGreen = 255;
    int backBlue = 255;
    bool isSafeZone = false;
    int safeZone = 100; // percent, clamped to 50..100

    bool isTimeStamp = false;
    StampSettings stamp; // font size in whole points (halves to even)

    bool isFrame = false;
    bool frameSize = false; // output takes the frame bitmap's size
    QString framePath; // programFolder + "/Frame/" + Frame + ".bmp"
    int opacity = 255; // Trans x 255 / 100, halves to even
    int keyRed = 255; // transparent colour of the frame bitmap
    int keyGreen = 255;
    int keyBlue = 255;

    bool isHokan = true; // interpolate when scaling
    bool isSharp = false;
    int sharp = 10; // 0..100

    QString inportFolder;
    QString exportFolder;
    bool overWrite = false; // OverWrite ticked (state exactly 1)
    bool modernSources = false; // [Mivora] ModernSources: more source kinds, colour profiles honoured

    static RunSettings fromSettings(const Settings& settings, const QString& programFolder);

    // The resize arguments of the photo (W x H; the frame-size mode replaces them).
    ResizeSettings resize() const;
    // The output writer's arguments.
    OutputOptions output() const;
};
