#pragma once
// Shrink-on-load decision for JPEG decoding, kept apart from pixels so it can be tested as a table.

// The numerator M of libjpeg's scale M/8 (1, 2, 4 or 8) to decode a stored fullW x fullH JPEG
// with: the smallest whose decoded size, ceil(full * M / 8) in each axis, is at least twice
// minW x minH, so the reduction that follows has detail to keep; when only the full size is
// that large, the smallest still at least minW x minH. The minimum is given in the upright frame, so for
// orientations 5..8 (which swap the axes) it is swapped before comparing. A minimum of 0 (or below) in both
// axes, or one the full size cannot reach (enlargement), gives 8: decode at full size.
int chooseJpegScaleNum(int fullW, int fullH, int orientation, int minW, int minH);

// Size of one axis decoded at scale M/8, as libjpeg computes it.
int jpegScaledSize(int full, int scaleNum);
