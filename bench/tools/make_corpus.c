/* Deterministic photo-like JPEGs for the bench: a sky-to-ground gradient, clouds of value noise
 * at three scales, soft and hard-edged shapes, fabric-like stripes near the pixel pitch, sensor
 * noise, an EXIF DateTimeOriginal. The same arguments always give the same bytes.
 *
 *   make_corpus [--count N] [--first I] [--width W] [--height H] [--seed S] [--quality Q] [--prefix P] OUTDIR
 *
 * Files are OUTDIR/<P><index>.jpg for index I (default 0) to N - 1, image i seeded with S * 1000003 + i, stored 4:2:0.
 *
 *   make_corpus --frame W H PATH
 *
 * writes a 24-bit W x H frame BMP: a patterned border, white (the transparent colour) inside. */
#include <math.h>
#include <stdint.h>
#include <stdio.h> /* before jpeglib.h, which uses FILE */
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* The generator's parameters. */
enum {
    kShapesMin = 12,
    kShapesMax = 35,
    kCoarseCell = 256, /* pixels per node of the cloud grid */
    kMidCell = 40,     /* foliage-like texture */
    kFineCell = 3,     /* grain of a few pixels */
    kFineTile = 1024,  /* the fine grid repeats every kFineTile * kFineCell pixels */
};
static const float kSensorNoise = 2.5f; /* luma noise, in 8-bit steps (sum of two uniforms) */
static const float kChromaNoise = 1.0f;

static uint64_t rngState;

static uint64_t next64(void) /* splitmix64 */
{
    uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static float unit(void) /* [0, 1) */
{
    return (float)((next64() >> 40) * (1.0 / 16777216.0));
}

static float range(float lo, float hi)
{
    return lo + (hi - lo) * unit();
}

typedef struct {
    int w, h; /* nodes */
    float *v;
} Grid;

static Grid makeGrid(int w, int h)
{
    Grid g;
    int i;
    g.w = w;
    g.h = h;
    g.v = malloc(sizeof(float) * (size_t)w * h);
    for (i = 0; i < w * h; ++i)
        g.v[i] = unit() * 2.f - 1.f;
    return g;
}

static float smooth(float t)
{
    return t * t * (3.f - 2.f * t);
}

/* Value noise at pixel (x, y) for a grid of `cell` pixels per node, wrapping at its edges. */
static float sample(const Grid *g, int cell, int x, int y)
{
    int gx = x / cell, gy = y / cell;
    float fx = smooth((float)(x % cell) / cell), fy = smooth((float)(y % cell) / cell);
    int x0 = gx % g->w, x1 = (gx + 1) % g->w, y0 = gy % g->h, y1 = (gy + 1) % g->h;
    float a = g->v[y0 * g->w + x0], b = g->v[y0 * g->w + x1];
    float c = g->v[y1 * g->w + x0], d = g->v[y1 * g->w + x1];
    float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

typedef struct {
    float cx, cy, rx, ry;
    float rgb[3];
    int rect;       /* rectangle instead of ellipse */
    float soft;     /* edge width in pixels: 1 is a sharp, anti-aliased edge */
    float stripeFx, stripeFy, stripeAmp; /* fabric: fine stripes, 0 amplitude for none */
    float texAmp;   /* how much the mid texture shows */
} Shape;

static unsigned char clamp8(float v)
{
    return v <= 0.f ? 0 : v >= 255.f ? 255 : (unsigned char)(v + 0.5f);
}

/* A minimal EXIF block: Orientation 1 and DateTimeOriginal, little-endian TIFF. */
static size_t exifBlock(unsigned char *b, const char *date)
{
    static const unsigned char head[] = {
        'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0,                                             /* IFD0: 2 entries */
        0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,         /* Orientation = 1 */
        0x69, 0x87, 4, 0, 1, 0, 0, 0, 38, 0, 0, 0,        /* Exif IFD at 38 */
        0, 0, 0, 0,                                       /* no IFD1 */
        1, 0,                                             /* Exif IFD: 1 entry */
        0x03, 0x90, 2, 0, 20, 0, 0, 0, 56, 0, 0, 0,       /* DateTimeOriginal at 56 */
        0, 0, 0, 0,
    };
    memcpy(b, head, sizeof head);
    memcpy(b + sizeof head, date, 20); /* 19 characters and the NUL */
    return sizeof head + 20;
}

static int writeImage(const char *path, int W, int H, int quality, uint64_t seed)
{
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    FILE *f = fopen(path, "wb");
    Grid coarse[3], mid, fine;
    Shape *shapes;
    int nShapes, i, x, y, ch;
    float sky[3], ground[3], horizon, tilt;
    unsigned char *row, exif[128];
    float *buf, *texRow, *grainRow;
    char date[80]; /* room for any int, so the compiler can prove no truncation */
    if (!f)
        return 0;
    rngState = seed;
    for (ch = 0; ch < 3; ++ch)
        coarse[ch] = makeGrid(W / kCoarseCell + 2, H / kCoarseCell + 2);
    mid = makeGrid(W / kMidCell + 2, H / kMidCell + 2);
    fine = makeGrid(kFineTile, kFineTile);
    for (ch = 0; ch < 3; ++ch) {
        sky[ch] = range(90.f, 230.f);
        ground[ch] = range(30.f, 160.f);
    }
    horizon = range(0.3f, 0.7f) * H;
    tilt = range(-0.15f, 0.15f);
    nShapes = kShapesMin + (int)(unit() * (kShapesMax - kShapesMin + 1));
    shapes = malloc(sizeof(Shape) * nShapes);
    for (i = 0; i < nShapes; ++i) {
        Shape *s = &shapes[i];
        float u = unit();
        float size = W * (0.004f + 0.09f * u * u * u); /* many small, a few large */
        s->cx = range(-0.05f, 1.05f) * W;
        s->cy = range(-0.05f, 1.05f) * H;
        s->rx = size * range(0.5f, 1.5f);
        s->ry = size * range(0.5f, 1.5f);
        { /* muted: a random hue pulled towards the scene's own colours */
            float pull = range(0.5f, 0.9f), light = range(0.4f, 1.3f);
            for (ch = 0; ch < 3; ++ch) {
                float own = range(10.f, 245.f), scene = (sky[ch] + ground[ch]) * 0.5f * light;
                s->rgb[ch] = own + (scene - own) * pull;
            }
        }
        s->rect = unit() < 0.35f;
        s->soft = unit() < 0.4f ? 1.f : range(3.f, 60.f);
        s->stripeAmp = unit() < 0.2f ? range(8.f, 25.f) : 0.f;
        s->stripeFx = range(0.4f, 2.6f); /* radians per pixel: up to near the pixel pitch */
        s->stripeFy = range(-1.5f, 1.5f);
        s->texAmp = range(2.f, 12.f);
    }
    snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", 2019 + (int)(unit() * 7),
             1 + (int)(unit() * 12), 1 + (int)(unit() * 28), (int)(unit() * 24),
             (int)(unit() * 60), (int)(unit() * 60));

    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c); /* 4:2:0 */
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif, (unsigned)exifBlock(exif, date));

    row = malloc((size_t)W * 3);
    buf = malloc(sizeof(float) * 3 * W);
    texRow = malloc(sizeof(float) * W);
    grainRow = malloc(sizeof(float) * W);
    for (y = 0; y < H; ++y) {
        for (x = 0; x < W; ++x) {
            float edge = horizon + tilt * (x - W / 2);
            float t = (y - edge) / (H * 0.04f);
            float g = t < -1.f ? 0.f : t > 1.f ? 1.f : smooth((t + 1.f) / 2.f);
            float tex = sample(&mid, kMidCell, x, y);
            float grain = sample(&fine, kFineCell, x, y);
            texRow[x] = tex;
            grainRow[x] = grain;
            for (ch = 0; ch < 3; ++ch) {
                float base = sky[ch] + (ground[ch] - sky[ch]) * g;
                float cloud = sample(&coarse[ch], kCoarseCell, x, y) * 35.f;
                buf[x * 3 + ch] = base + cloud + tex * (4.f + 8.f * g) + grain * (2.f + 4.f * g);
            }
        }
        /* shapes in order, each over its own span of the row */
        for (i = 0; i < nShapes; ++i) {
            const Shape *s = &shapes[i];
            float dy = (y - s->cy) / s->ry;
            int x0, x1;
            if (dy > 1.f || dy < -1.f)
                continue;
            x0 = (int)floorf(s->cx - s->rx);
            x1 = (int)ceilf(s->cx + s->rx);
            if (x0 < 0)
                x0 = 0;
            if (x1 > W - 1)
                x1 = W - 1;
            for (x = x0; x <= x1; ++x) {
                float dx = (x - s->cx) / s->rx, d, cover;
                if (s->rect) {
                    float ex = (1.f - fabsf(dx)) * s->rx, ey = (1.f - fabsf(dy)) * s->ry;
                    d = ex < ey ? ex : ey;
                } else {
                    float scale = s->rx < s->ry ? s->rx : s->ry;
                    d = (1.f - sqrtf(dx * dx + dy * dy)) * scale;
                }
                if (d <= 0.f)
                    continue;
                cover = d >= s->soft ? 1.f : d / s->soft;
                for (ch = 0; ch < 3; ++ch) {
                    float v = s->rgb[ch] + texRow[x] * s->texAmp + grainRow[x] * 4.f;
                    if (s->stripeAmp > 0.f)
                        v += s->stripeAmp * sinf(x * s->stripeFx + y * s->stripeFy);
                    buf[x * 3 + ch] += (v - buf[x * 3 + ch]) * cover;
                }
            }
        }
        for (x = 0; x < W; ++x) {
            float luma = (unit() + unit() - 1.f) * kSensorNoise * 1.7f;
            for (ch = 0; ch < 3; ++ch)
                row[x * 3 + ch] = clamp8(buf[x * 3 + ch] + luma + (unit() - 0.5f) * kChromaNoise * 3.4f);
        }
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    free(row);
    free(buf);
    free(texRow);
    free(grainRow);
    free(shapes);
    for (ch = 0; ch < 3; ++ch)
        free(coarse[ch].v);
    free(mid.v);
    free(fine.v);
    return fclose(f) == 0;
}

static void put16(unsigned char *p, unsigned v)
{
    p[0] = v & 255;
    p[1] = (v >> 8) & 255;
}

static void put32(unsigned char *p, unsigned v)
{
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}

static int writeFrame(int W, int H, const char *path)
{
    unsigned char head[54] = {'B', 'M'};
    int stride = (W * 3 + 3) & ~3, x, y, border = (W < H ? W : H) / 12;
    unsigned char *row = calloc(1, stride);
    FILE *f = fopen(path, "wb");
    if (!f || !row)
        return 0;
    put32(head + 2, 54 + stride * H);
    put32(head + 10, 54);
    put32(head + 14, 40);
    put32(head + 18, W);
    put32(head + 22, H); /* bottom-up */
    put16(head + 26, 1);
    put16(head + 28, 24);
    put32(head + 34, stride * H);
    fwrite(head, 1, sizeof head, f);
    for (y = H - 1; y >= 0; --y) {
        for (x = 0; x < W; ++x) {
            int d = x < y ? x : y, e;
            unsigned char *p = row + x * 3; /* B, G, R */
            e = W - 1 - x < H - 1 - y ? W - 1 - x : H - 1 - y;
            d = d < e ? d : e;
            if (d >= border) {
                p[0] = p[1] = p[2] = 255;
            } else { /* wood-like bands */
                int band = (int)(20 * sin((x + 2 * y) * 0.05) + 10 * sin(d * 0.7));
                p[0] = (unsigned char)(40 + band / 2);
                p[1] = (unsigned char)(80 + band);
                p[2] = (unsigned char)(140 + band);
            }
        }
        fwrite(row, 1, stride, f);
    }
    free(row);
    return fclose(f) == 0;
}

int main(int argc, char **argv)
{
    int count = 40, first = 0, W = 6000, H = 4000, quality = 92, a = 1, i;
    unsigned long long seed = 24;
    const char *prefix = "photo_";
    char path[4096];
    if (argc == 5 && !strcmp(argv[1], "--frame"))
        return writeFrame(atoi(argv[2]), atoi(argv[3]), argv[4]) ? 0 : 1;
    while (a < argc - 1 && strncmp(argv[a], "--", 2) == 0) {
        if (!strcmp(argv[a], "--count"))
            count = atoi(argv[a + 1]);
        else if (!strcmp(argv[a], "--first")) /* lets several generators share one corpus */
            first = atoi(argv[a + 1]);
        else if (!strcmp(argv[a], "--width"))
            W = atoi(argv[a + 1]);
        else if (!strcmp(argv[a], "--height"))
            H = atoi(argv[a + 1]);
        else if (!strcmp(argv[a], "--seed"))
            seed = strtoull(argv[a + 1], NULL, 10);
        else if (!strcmp(argv[a], "--quality"))
            quality = atoi(argv[a + 1]);
        else if (!strcmp(argv[a], "--prefix"))
            prefix = argv[a + 1];
        else
            break;
        a += 2;
    }
    if (a != argc - 1 || count < 0 || W < 16 || H < 16) {
        fprintf(stderr, "usage: make_corpus [--count N] [--first I] [--width W] [--height H] [--seed S] "
                        "[--quality Q] [--prefix P] OUTDIR\n");
        return 2;
    }
    for (i = first; i < count; ++i) {
        snprintf(path, sizeof path, "%s/%s%03d.jpg", argv[a], prefix, i);
        if (!writeImage(path, W, H, quality, seed * 1000003ull + i)) {
            fprintf(stderr, "make_corpus: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
