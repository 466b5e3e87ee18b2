/* Fit geometry and exact area-average weights shared by the bench's floor and reference.
 * The geometry is Mivora's fit rule (safe zone off): every size and position comes from the
 * source's full size, so a shrink-on-load decode changes pixel values, never the layout. */
#ifndef BENCHGEOM_H
#define BENCHGEOM_H

#include <math.h>
#include <stdlib.h>

typedef struct {
    int newW, newH; /* picture size */
    int x, y;       /* its top-left corner on the W x H canvas */
} FitGeom;

/* nearbyint() rounds halves to even in the default rounding mode, as the program does. */
static inline FitGeom fitGeometry(int sw, int sh, int W, int H)
{
    FitGeom g;
    double sx = (double)W / sw, sy = (double)H / sh;
    double s = sx < sy ? sx : sy;
    g.newW = (int)nearbyint(sw * s);
    g.newH = (int)nearbyint(sh * s);
    g.x = (W - g.newW) / 2;
    g.y = (H - g.newH) / 2;
    return g;
}

/* The smallest libjpeg scale M/8 (M = 1, 2, 4 or 8) whose decoded size still covers
 * minFactor times the picture in both axes. */
static inline int chooseScaleNum(int sw, int sh, int needW, int needH, double minFactor)
{
    static const int nums[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        int m = nums[i];
        int dw = (int)(((long)sw * m + 7) / 8), dh = (int)(((long)sh * m + 7) / 8);
        if (dw >= needW * minFactor && dh >= needH * minFactor)
            return m;
    }
    return 8;
}

/* Area average of n source samples onto m <= n outputs: output i covers [i*n/m, (i+1)*n/m),
 * each source sample weighs by the part of it that lies inside, normalised to sum 1. */
typedef struct {
    int *first;   /* m: first source index */
    int *count;   /* m: number of source samples */
    int *offset;  /* m: start of its weights in w */
    double *w;
} AreaWeights;

static inline AreaWeights areaWeights(int n, int m)
{
    AreaWeights a;
    double scale = (double)n / m;
    int maxTaps = (int)ceil(scale) + 2, i, j, k = 0;
    a.first = malloc(sizeof(int) * m);
    a.count = malloc(sizeof(int) * m);
    a.offset = malloc(sizeof(int) * m);
    a.w = malloc(sizeof(double) * (size_t)m * maxTaps);
    for (i = 0; i < m; ++i) {
        double lo = i * scale, hi = (i + 1) * scale;
        int j0 = (int)floor(lo), j1 = (int)ceil(hi) - 1;
        if (j1 > n - 1)
            j1 = n - 1;
        a.first[i] = j0;
        a.offset[i] = k;
        for (j = j0; j <= j1; ++j) {
            double l = lo > j ? lo : j, h = hi < j + 1 ? hi : j + 1;
            a.w[k++] = (h - l) / scale;
        }
        a.count[i] = j1 - j0 + 1;
    }
    return a;
}

static inline void freeAreaWeights(AreaWeights *a)
{
    free(a->first);
    free(a->count);
    free(a->offset);
    free(a->w);
}

static inline const char *baseNameOf(const char *path)
{
    const char *s = path, *p;
    for (p = path; *p; ++p)
        if (*p == '/')
            s = p + 1;
    return s;
}

/* The output title: the file name cut before its first dot, as the program names outputs. */
static inline void titleOf(const char *path, char *out, size_t size)
{
    const char *b = baseNameOf(path);
    size_t i = 0;
    while (b[i] && b[i] != '.' && i + 1 < size) {
        out[i] = b[i];
        ++i;
    }
    out[i] = 0;
}

#endif
