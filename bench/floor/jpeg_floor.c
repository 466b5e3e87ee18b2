/* The libjpeg-turbo floor: about the least work a "fit W x H letterboxed on white, JPEG Q90
 * 4:2:0" conversion can do. Decode at the smallest power-of-two DCT scale that still covers
 * the picture, area-average rows as they arrive, and stream the canvas into the encoder, so a
 * worker holds a few rows, never a whole image. Exact area averaging in single precision.
 *
 *   jpeg_floor [--jobs N] [--min-factor F] W H OUTDIR FILE...
 *
 * --min-factor F decodes at a scale covering F times the picture (2 = "twice the needed
 * scale"), to measure the quality/speed trade-off. Outputs are OUTDIR/<title>.jpg. */
#include "../tools/benchgeom.h"

#include <stdio.h> /* before jpeglib.h, which uses FILE */

#include <jpeglib.h>
#include <pthread.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    struct jpeg_error_mgr pub;
    jmp_buf *jump; /* the decoder and the encoder of one file share one */
} ErrMgr;

static void onError(j_common_ptr c)
{
    longjmp(*((ErrMgr *)c->err)->jump, 1);
}

static void quiet(j_common_ptr c, int level)
{
    (void)c;
    (void)level;
}

typedef struct {
    int *first, *count;
    float *w; /* count[i] weights from offset[i] */
    int *offset;
} FWeights;

static FWeights toFloat(AreaWeights a, int m)
{
    FWeights f;
    int i, total = a.offset[m - 1] + a.count[m - 1];
    f.first = a.first;
    f.count = a.count;
    f.offset = a.offset;
    f.w = malloc(sizeof(float) * total);
    for (i = 0; i < total; ++i)
        f.w[i] = (float)a.w[i];
    free(a.w);
    return f;
}

static void freeF(FWeights *f)
{
    free(f->first);
    free(f->count);
    free(f->offset);
    free(f->w);
}

static int W, H, nFiles;
static double minFactor = 1.0;
static const char *outDir;
static char **files;
static int nextFile;
static int failures;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

/* Everything touched after setjmp lives here, so no non-volatile local is read after a jump. */
typedef struct {
    struct jpeg_decompress_struct d;
    struct jpeg_compress_struct c;
    ErrMgr de, ce;
    jmp_buf jump;
    FILE *in, *out;
    JSAMPLE *row, *canvasRow;
    float *acc; /* one decoded row's worth, vertically averaged */
    FWeights hw, vw;
} Job;

/* acc (a vertically averaged source row) reduced horizontally into the canvas row at x. */
static void reduceRow(Job *j, int newW, int x)
{
    int i, t;
    JSAMPLE *out = j->canvasRow + x * 3;
    for (i = 0; i < newW; ++i) {
        const float *p = j->acc + j->hw.first[i] * 3;
        const float *wi = j->hw.w + j->hw.offset[i];
        float r = 0.5f, g = 0.5f, b = 0.5f; /* rounds on truncation */
        for (t = 0; t < j->hw.count[i]; ++t, p += 3) {
            r += wi[t] * p[0];
            g += wi[t] * p[1];
            b += wi[t] * p[2];
        }
        out[i * 3] = r >= 255.f ? 255 : r <= 0.f ? 0 : (JSAMPLE)r;
        out[i * 3 + 1] = g >= 255.f ? 255 : g <= 0.f ? 0 : (JSAMPLE)g;
        out[i * 3 + 2] = b >= 255.f ? 255 : b <= 0.f ? 0 : (JSAMPLE)b;
    }
}

static int runJobBody(Job *j, const char *outPath)
{
    FitGeom g;
    int k, i, have = -1;
    jpeg_create_decompress(&j->d);
    jpeg_create_compress(&j->c);
    jpeg_stdio_src(&j->d, j->in);
    jpeg_read_header(&j->d, TRUE);
    g = fitGeometry(j->d.image_width, j->d.image_height, W, H);
    j->d.scale_num = chooseScaleNum(j->d.image_width, j->d.image_height, g.newW, g.newH, minFactor);
    j->d.scale_denom = 8;
    j->d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&j->d);
    if ((int)j->d.output_width < g.newW || (int)j->d.output_height < g.newH)
        return 0; /* enlargement is not part of the floor */
    j->hw = toFloat(areaWeights(j->d.output_width, g.newW), g.newW);
    j->vw = toFloat(areaWeights(j->d.output_height, g.newH), g.newH);
    j->row = malloc((size_t)j->d.output_width * 3);
    j->acc = malloc(sizeof(float) * j->d.output_width * 3);
    j->canvasRow = malloc((size_t)W * 3);

    j->out = fopen(outPath, "wb");
    if (!j->out)
        return 0;
    jpeg_stdio_dest(&j->c, j->out);
    j->c.image_width = W;
    j->c.image_height = H;
    j->c.input_components = 3;
    j->c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&j->c);
    jpeg_set_quality(&j->c, 90, TRUE); /* the defaults are 4:2:0 */
    jpeg_start_compress(&j->c, TRUE);

    memset(j->canvasRow, 255, (size_t)W * 3);
    for (k = 0; k < g.y; ++k)
        jpeg_write_scanlines(&j->c, &j->canvasRow, 1);
    /* Vertical pass first, over whole decoded rows (one scalar weight, vectorises), then one
     * horizontal pass per output row: fewer passes than reducing every decoded row. */
    for (k = 0; k < g.newH; ++k) {
        const float *wk = j->vw.w + j->vw.offset[k];
        const int n = (int)j->d.output_width * 3;
        int t;
        for (t = 0; t < j->vw.count[k]; ++t) {
            int src = j->vw.first[k] + t;
            float wv = wk[t];
            while (have < src) { /* a row shared with the previous output row is still here */
                jpeg_read_scanlines(&j->d, &j->row, 1);
                ++have;
            }
            if (t == 0)
                for (i = 0; i < n; ++i)
                    j->acc[i] = wv * j->row[i];
            else
                for (i = 0; i < n; ++i)
                    j->acc[i] += wv * j->row[i];
        }
        reduceRow(j, g.newW, g.x);
        jpeg_write_scanlines(&j->c, &j->canvasRow, 1);
    }
    memset(j->canvasRow, 255, (size_t)W * 3);
    for (k = g.y + g.newH; k < H; ++k)
        jpeg_write_scanlines(&j->c, &j->canvasRow, 1);
    jpeg_finish_compress(&j->c);
    jpeg_abort_decompress(&j->d); /* rows below the last one needed are never decoded */
    return 1;
}

/* libjpeg reports errors by calling onError, which jumps back here. */
static int runJob(Job *j, const char *outPath)
{
    if (setjmp(j->jump))
        return 0;
    return runJobBody(j, outPath);
}

static int convertOne(const char *path)
{
    char title[512], outPath[1024];
    Job *j = calloc(1, sizeof(Job));
    int ok = 0;
    titleOf(path, title, sizeof title);
    snprintf(outPath, sizeof outPath, "%s/%s.jpg", outDir, title);
    j->d.err = jpeg_std_error(&j->de.pub);
    j->de.pub.error_exit = onError;
    j->de.pub.emit_message = quiet;
    j->de.jump = j->ce.jump = &j->jump;
    j->c.err = jpeg_std_error(&j->ce.pub);
    j->ce.pub.error_exit = onError;
    j->in = fopen(path, "rb");
    if (j->in)
        ok = runJob(j, outPath);
    jpeg_destroy_decompress(&j->d);
    jpeg_destroy_compress(&j->c);
    if (j->out && fclose(j->out) != 0)
        ok = 0;
    if (j->in)
        fclose(j->in);
    if (j->hw.first)
        freeF(&j->hw);
    if (j->vw.first)
        freeF(&j->vw);
    free(j->row);
    free(j->acc);
    free(j->canvasRow);
    free(j);
    return ok;
}

static void *worker(void *arg)
{
    (void)arg;
    for (;;) {
        int i;
        pthread_mutex_lock(&lock);
        i = nextFile++;
        pthread_mutex_unlock(&lock);
        if (i >= nFiles)
            return NULL;
        if (!convertOne(files[i])) {
            pthread_mutex_lock(&lock);
            ++failures;
            pthread_mutex_unlock(&lock);
            fprintf(stderr, "jpeg_floor: failed: %s\n", files[i]);
        }
    }
}

int main(int argc, char **argv)
{
    int jobs = 1, a = 1, i;
    pthread_t *threads;
    while (a < argc && strncmp(argv[a], "--", 2) == 0) {
        if (!strcmp(argv[a], "--jobs") && a + 1 < argc)
            jobs = atoi(argv[a + 1]), a += 2;
        else if (!strcmp(argv[a], "--min-factor") && a + 1 < argc)
            minFactor = atof(argv[a + 1]), a += 2;
        else
            break;
    }
    if (argc - a < 4 || jobs < 1) {
        fprintf(stderr, "usage: jpeg_floor [--jobs N] [--min-factor F] W H OUTDIR FILE...\n");
        return 2;
    }
    W = atoi(argv[a]);
    H = atoi(argv[a + 1]);
    outDir = argv[a + 2];
    files = argv + a + 3;
    nFiles = argc - a - 3;
    threads = malloc(sizeof(pthread_t) * jobs);
    for (i = 0; i < jobs; ++i)
        pthread_create(&threads[i], NULL, worker, NULL);
    for (i = 0; i < jobs; ++i)
        pthread_join(threads[i], NULL);
    free(threads);
    return failures ? 1 : 0;
}
