/* The bench's quality yardstick.
 *
 *   refpsnr ref W H OUTDIR FILE...   full-size decode, exact area average (double precision) to
 *                                     the fit size, letterboxed on white, written losslessly as
 *                                     OUTDIR/<title>.png, with the picture's place in
 *                                     OUTDIR/<title>.rect ("x y w h")
 *   refpsnr ceiling REFDIR OUTDIR     each reference encoded as JPEG Q90 4:2:0 (no resampling
 *                                     error at all): what the output format alone costs
 *   refpsnr psnr REFDIR TESTDIR       PSNR (RGB, 8-bit peak) of TESTDIR/<title>.jpg against each
 *                                     reference, over the picture only: bars of background
 *                                     would flatter every converter alike. An output of the
 *                                     picture's size (a converter that does not letterbox) is
 *                                     compared whole; a letterboxed one at the best placement
 *                                     within one pixel. Prints one line per file, then
 *                                     "mean M min N files K missing J mismatch L shifted S".
 */
#include "benchgeom.h"

#include <dirent.h>
#include <stdio.h> /* before jpeglib.h, which uses FILE */
#include <string.h>

#include <jpeglib.h>
#include <png.h>

/* Decodes a whole JPEG into tightly packed RGB, 3 bytes a pixel, rows top to bottom; the caller
   frees the buffer. Returns NULL when the file cannot be opened. */
static unsigned char *decodeJpeg(const char *path, int *w, int *h)
{
    struct jpeg_decompress_struct d;
    struct jpeg_error_mgr err;
    FILE *f = fopen(path, "rb");
    unsigned char *pix;
    int y;
    if (!f)
        return NULL;
    d.err = jpeg_std_error(&err); /* the bench's own files: an error may end the program */
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    /* RGB output gives the 3-byte stride the loop below assumes, the same layout writePng, readPng
       and psnrAt use. */
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *w = d.output_width;
    *h = d.output_height;
    pix = malloc((size_t)*w * *h * 3);
    for (y = 0; y < *h; ++y) {
        JSAMPROW r = pix + (size_t)y * *w * 3;
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(f);
    return pix;
}

/* Writes 8-bit RGB without interlacing; the result is 1 only if the final fclose succeeds. */
static int writePng(const char *path, const unsigned char *pix, int w, int h)
{
    FILE *f = fopen(path, "wb");
    png_structp p;
    png_infop info;
    int y;
    if (!f)
        return 0;
    p = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    info = png_create_info_struct(p);
    png_init_io(p, f);
    /* PNG is lossless at any zlib level, so level 1 only trades file size for speed. */
    png_set_compression_level(p, 1);
    png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    for (y = 0; y < h; ++y)
        png_write_row(p, pix + (size_t)y * w * 3);
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return fclose(f) == 0;
}

static int writeJpeg(const char *path, const unsigned char *pix, int w, int h)
{
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    FILE *f = fopen(path, "wb");
    int y;
    if (!f)
        return 0;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    /* jpeg_set_defaults derives its settings from in_color_space and input_components, so those
       must be set before this call. */
    jpeg_set_defaults(&c); /* 4:2:0 */
    /* TRUE limits the quantisation tables to baseline values. */
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (y = 0; y < h; ++y) {
        JSAMPROW r = (JSAMPROW)pix + (size_t)y * w * 3;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return fclose(f) == 0;
}

/* Accepts only 8-bit RGB PNGs, the kind writePng produces; any other type gives NULL, which psnrOf
   reports as -1. */
static unsigned char *readPng(const char *path, int *w, int *h)
{
    FILE *f = fopen(path, "rb");
    png_structp p;
    png_infop info;
    unsigned char *pix;
    int y;
    if (!f)
        return NULL;
    p = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    info = png_create_info_struct(p);
    png_init_io(p, f);
    png_read_info(p, info);
    *w = png_get_image_width(p, info);
    *h = png_get_image_height(p, info);
    if (png_get_color_type(p, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(p, info) != 8) {
        png_destroy_read_struct(&p, &info, NULL);
        fclose(f);
        return NULL;
    }
    pix = malloc((size_t)*w * *h * 3);
    for (y = 0; y < *h; ++y)
        png_read_row(p, pix + (size_t)y * *w * 3, NULL);
    png_destroy_read_struct(&p, &info, NULL);
    fclose(f);
    return pix;
}

/* Builds one reference as a separable area average: a horizontal pass from the 8-bit source into
   doubles, then a vertical pass that writes straight onto a white W x H canvas at the fit's
   offset. Returns 1 only when both the PNG and the .rect file were written. */
static int makeReference(const char *path, int W, int H, const char *outDir)
{
    int sw, sh, x, y, c, t;
    unsigned char *src = decodeJpeg(path, &sw, &sh), *canvas;
    double *tmp;
    FitGeom g;
    AreaWeights hw, vw;
    char title[512], out[1024];
    FILE *rect;
    if (!src)
        return 0;
    g = fitGeometry(sw, sh, W, H);
    /* Area weights are only used here for reduction, so a fit larger than the source is refused
       rather than written. */
    if (g.newW > sw || g.newH > sh) {
        fprintf(stderr, "refpsnr: %s would be enlarged; the reference only reduces\n", path);
        free(src);
        return 0;
    }
    hw = areaWeights(sw, g.newW);
    vw = areaWeights(sh, g.newH);
    /* Holds newW x sh x 3 unrounded sums, so the reference is rounded only once, after the
       vertical pass. */
    tmp = malloc(sizeof(double) * (size_t)g.newW * sh * 3); /* horizontal pass */
    for (y = 0; y < sh; ++y) {
        const unsigned char *row = src + (size_t)y * sw * 3;
        for (x = 0; x < g.newW; ++x)
            for (c = 0; c < 3; ++c) {
                double s = 0;
                for (t = 0; t < hw.count[x]; ++t)
                    s += hw.w[hw.offset[x] + t] * row[(hw.first[x] + t) * 3 + c];
                tmp[((size_t)y * g.newW + x) * 3 + c] = s;
            }
    }
    free(src);
    canvas = malloc((size_t)W * H * 3);
    memset(canvas, 255, (size_t)W * H * 3);
    for (y = 0; y < g.newH; ++y)
        for (x = 0; x < g.newW * 3; ++x) {
            double s = 0;
            for (t = 0; t < vw.count[y]; ++t)
                s += vw.w[vw.offset[y] + t] * tmp[(size_t)(vw.first[y] + t) * g.newW * 3 + x];
            /* Clamps to 0..255 and rounds half up: 127.5 becomes 128, and -0.2 becomes 0. */
            canvas[((size_t)(g.y + y) * W + g.x) * 3 + x] = s >= 255 ? 255 : s <= 0 ? 0 : (unsigned char)(s + 0.5);
        }
    free(tmp);
    freeAreaWeights(&hw);
    freeAreaWeights(&vw);
    titleOf(path, title, sizeof title);
    snprintf(out, sizeof out, "%s/%s.png", outDir, title);
    if (!writePng(out, canvas, W, H)) {
        free(canvas);
        return 0;
    }
    free(canvas);
    snprintf(out, sizeof out, "%s/%s.rect", outDir, title);
    rect = fopen(out, "w");
    if (!rect)
        return 0;
    /* The four numbers are read back by psnrOf's fscanf in the same order. */
    fprintf(rect, "%d %d %d %d\n", g.x, g.y, g.newW, g.newH);
    return fclose(rect) == 0;
}

/* Compares a pw x ph block of the reference at (rx, ry) with the test at (ox, oy); rw and tw are
   row widths in pixels. The MSE is taken over pw * ph * 3 samples, so an MSE of 1 gives 10 *
   log10(65025) = 48.13 dB. Identical blocks give 99. */
static double psnrAt(const unsigned char *ref, int rw, int rx, int ry, const unsigned char *test,
                     int tw, int ox, int oy, int pw, int ph)
{
    double se = 0;
    int x, y;
    for (y = 0; y < ph; ++y)
        for (x = 0; x < pw * 3; ++x) {
            double d = (double)ref[((size_t)(ry + y) * rw + rx) * 3 + x] -
                       test[((size_t)(oy + y) * tw + ox) * 3 + x];
            se += d * d;
        }
    if (se == 0)
        return 99.0;
    return 10.0 * log10(255.0 * 255.0 / (se / ((double)pw * ph * 3)));
}

/* PSNR of the test picture against the reference's picture area: -1 when the sizes do not fit,
 * -2 when the test file is missing. A letterboxed output is also tried one pixel off in each
 * direction, since other converters centre odd leftovers the other way; *shifted tells when
 * that placement won, so a misplaced picture shows instead of only lowering the figure. */
static double psnrOf(const char *refPng, const char *rectPath, const char *testJpg, int *shifted)
{
    int rw, rh, tw, th, rx, ry, pw, ph, ox, oy, dx, dy;
    unsigned char *ref, *test;
    double best = -1;
    /* Cleared before any early return, so the caller never reads an unset flag. */
    FILE *rf = fopen(rectPath, "r");
    *shifted = 0;
    if (!rf)
        return -1;
    if (fscanf(rf, "%d %d %d %d", &rx, &ry, &pw, &ph) != 4) {
        fclose(rf);
        return -1;
    }
    fclose(rf);
    {
        /* Opening the test file separately tells a missing file (-2) apart from one that exists
           but cannot be compared (-1). */
        FILE *probe = fopen(testJpg, "rb");
        if (!probe)
            return -2;
        fclose(probe);
    }
    ref = readPng(refPng, &rw, &rh);
    test = decodeJpeg(testJpg, &tw, &th);
    if (!ref || !test) {
        free(ref);
        free(test);
        return -1;
    }
    /* An output the size of the picture alone is compared whole from its top-left corner. */
    if (tw == pw && th == ph) {
        best = psnrAt(ref, rw, rx, ry, test, tw, 0, 0, pw, ph);
    } else if (tw == rw && th == rh) {
        best = psnrAt(ref, rw, rx, ry, test, tw, rx, ry, pw, ph);
        for (dy = -1; dy <= 1; ++dy)
            for (dx = -1; dx <= 1; ++dx) {
                double p;
                ox = rx + dx;
                oy = ry + dy;
                /* Skips the centre, already scored, and any offset whose block would reach past
                   the test picture's edges. */
                if ((!dx && !dy) || ox < 0 || oy < 0 || ox + pw > tw || oy + ph > th)
                    continue;
                p = psnrAt(ref, rw, rx, ry, test, tw, ox, oy, pw, ph);
                /* The 0.01 dB margin keeps the centred placement on near ties, so shifted is set
                   only when a shift clearly scores better. */
                if (p > best + 0.01) {
                    best = p;
                    *shifted = 1;
                }
            }
    }
    free(ref);
    free(test);
    return best;
}

static int comparePaths(const void *a, const void *b);

static int ceilingFolder(const char *refDir, const char *outDir)
{
    DIR *dir = opendir(refDir);
    struct dirent *e;
    int bad = 0;
    if (!dir)
        return 1;
    while ((e = readdir(dir))) {
        size_t len = strlen(e->d_name);
        char in[1024], out[1024];
        unsigned char *pix;
        int w, h;
        /* Only names longer than ".png" that end in it are taken, so the .rect files are skipped. */
        if (len <= 4 || strcmp(e->d_name + len - 4, ".png"))
            continue;
        snprintf(in, sizeof in, "%s/%s", refDir, e->d_name);
        /* %.*s drops the ".png", giving <title>.jpg, the name that psnr mode looks for in a test
           folder. */
        snprintf(out, sizeof out, "%s/%.*s.jpg", outDir, (int)(len - 4), e->d_name);
        pix = readPng(in, &w, &h);
        if (!pix || !writeJpeg(out, pix, w, h))
            bad = 1;
        free(pix);
    }
    closedir(dir);
    return bad;
}

static int comparePaths(const void *a, const void *b)
{
    /* qsort passes pointers to the array elements, which are themselves char pointers. Sorting
       makes the printed order independent of readdir's order. */
    return strcmp(*(char *const *)a, *(char *const *)b);
}

static int psnrFolder(const char *refDir, const char *testDir)
{
    DIR *dir = opendir(refDir);
    struct dirent *e;
    char **names = NULL;
    int n = 0, cap = 0, i, counted = 0, missing = 0, badSize = 0, shiftedFiles = 0;
    double sum = 0, lo = 1e9;
    if (!dir)
        return 1;
    while ((e = readdir(dir))) {
        size_t len = strlen(e->d_name);
        if (len > 4 && !strcmp(e->d_name + len - 4, ".png")) {
            /* The capacity starts at 64 names and doubles each time it fills. */
            if (n == cap)
                names = realloc(names, sizeof(char *) * (cap = cap ? cap * 2 : 64));
            /* Stores the title without ".png"; the reference, .rect and test paths are all rebuilt
               from it below. */
            names[n++] = strndup(e->d_name, len - 4);
        }
    }
    closedir(dir);
    qsort(names, n, sizeof(char *), comparePaths);
    for (i = 0; i < n; ++i) {
        char ref[1024], rect[1024], test[1024];
        double p;
        int shifted;
        snprintf(ref, sizeof ref, "%s/%s.png", refDir, names[i]);
        snprintf(rect, sizeof rect, "%s/%s.rect", refDir, names[i]);
        snprintf(test, sizeof test, "%s/%s.jpg", testDir, names[i]);
        p = psnrOf(ref, rect, test, &shifted);
        /* -2 is counted as missing, and any other negative, including an unreadable .rect or an
           unmatched size, as a mismatch. */
        if (p == -2) {
            printf("%s missing\n", names[i]);
            ++missing;
        } else if (p < 0) {
            printf("%s size-mismatch\n", names[i]);
            ++badSize;
        } else {
            printf("%s %.2f%s\n", names[i], p, shifted ? " shifted" : "");
            shiftedFiles += shifted;
            sum += p;
            /* lo starts at 1e9, so the first counted file sets it. */
            lo = p < lo ? p : lo;
            ++counted;
        }
        free(names[i]);
    }
    free(names);
    /* With no file counted, "nan" is printed literally instead of dividing by zero. */
    if (counted)
        printf("mean %.2f min %.2f files %d missing %d mismatch %d shifted %d\n", sum / counted, lo,
               counted, missing, badSize, shiftedFiles);
    else
        printf("mean nan min nan files 0 missing %d mismatch %d shifted 0\n", missing, badSize);
    return 0;
}

int main(int argc, char **argv)
{
    /* ref mode needs at least one FILE after OUTDIR; it tries every file and exits 1 if any
       reference failed. */
    if (argc >= 6 && !strcmp(argv[1], "ref")) {
        int W = atoi(argv[2]), H = atoi(argv[3]), i, bad = 0;
        for (i = 5; i < argc; ++i)
            if (!makeReference(argv[i], W, H, argv[4])) {
                fprintf(stderr, "refpsnr: no reference for %s\n", argv[i]);
                bad = 1;
            }
        return bad;
    }
    if (argc == 4 && !strcmp(argv[1], "ceiling"))
        return ceilingFolder(argv[2], argv[3]);
    if (argc == 4 && !strcmp(argv[1], "psnr"))
        return psnrFolder(argv[2], argv[3]);
    fprintf(stderr, "usage: refpsnr ref W H OUTDIR FILE... | refpsnr ceiling REFDIR OUTDIR | "
                    "refpsnr psnr REFDIR TESTDIR\n");
    return 2;
}
