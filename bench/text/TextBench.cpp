// Glyph outline extraction of 1,000 characters and layout of a 2,000-character paragraph, with
// HarfBuzz shaping (and drawing) the same text in the same font file side by side. The plain
// figures repeat one text, as redrawing an annotation does; the "FirstTime" ones lay out a text
// never seen before on every iteration.
#include "document/Annotation.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <hb.h>
#include <vector>

using namespace pictavo;

namespace {

const char *fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString sampleText(int characters) {
    const QString words = "The quick brown fox jumps over the lazy dog while waves of AVATAR "
                          "typography roll past 0123456789 ";
    QString s;
    while (s.size() < characters)
        s += words;
    return s.left(characters);
}

Annotation textOf(const QString &text, double wrap) {
    Annotation a(Tool::text, {0, 0}, {100, 100}, Color::rgba(0, 0, 0, 1));
    a.text = text;
    a.fontFamily = QString("DejaVu Sans");
    a.fontWeight = 0;
    a.fontSize = 24;
    a.textWrapWidth = wrap;
    return a;
}

struct HarfBuzzFont {
    hb_blob_t *blob = hb_blob_create_from_file(fontFile);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_font_t *font = hb_font_create(face);
    HarfBuzzFont() { hb_font_set_scale(font, 24 * 64, 24 * 64); }
    ~HarfBuzzFont() {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

hb_buffer_t *shape(hb_font_t *font, const QByteArray &utf8) {
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.constData(), int(utf8.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    return buffer;
}

void countPoint(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float, float, void *) {
    ++*static_cast<long *>(data);
}
void countQuad(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float, float, float, float,
               void *) {
    ++*static_cast<long *>(data);
}
void countCubic(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float, float, float, float, float,
                float, void *) {
    ++*static_cast<long *>(data);
}

void OutlinesOurs(benchmark::State &state) {
    const Annotation a = textOf(sampleText(1000), 0);
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextGlyphOutlines::textGlyphPath(a, {0, 0}, m).elementCount());
}

void OutlinesHarfBuzz(benchmark::State &state) {
    HarfBuzzFont hb;
    const QByteArray utf8 = sampleText(1000).toUtf8();
    hb_draw_funcs_t *funcs = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(funcs, countPoint, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(funcs, countPoint, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(funcs, countQuad, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(funcs, countCubic, nullptr, nullptr);
    for (auto _ : state) {
        hb_buffer_t *buffer = shape(hb.font, utf8);
        unsigned count = 0;
        hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        long elements = 0;
        for (unsigned i = 0; i < count; ++i)
            hb_font_get_glyph_shape(hb.font, info[i].codepoint, funcs, &elements);
        benchmark::DoNotOptimize(elements);
        hb_buffer_destroy(buffer);
    }
    hb_draw_funcs_destroy(funcs);
}

void LayoutOurs(benchmark::State &state) {
    const Annotation a = textOf(sampleText(2000), 480);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::computeTextMetrics(a).lines.size());
}

// The first layout of a text: a text never laid out before on every iteration, so no shaped
// line is reused (the faces stay open).
// The sample text of that many characters, its last ten the serial number.
QString freshText(int characters, std::int64_t serial) {
    return sampleText(characters - 10) +
           QString::number(serial).rightJustified(10, QLatin1Char('0'));
}

// Fresh texts made before the clock starts (pausing the clock on every iteration costs more
// than a short layout under a loaded machine): so many that the shaping cache, which holds
// about a million UTF-16 units, has forgotten each one before it comes round again.
std::vector<QString> freshTexts(int characters) {
    const std::size_t count = std::max<std::size_t>(64, (std::size_t(8) << 20) / characters);
    std::vector<QString> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(freshText(characters, std::int64_t(i)));
    return texts;
}

// Where the fresh texts go on from: the library runs a benchmark several times (its trial runs,
// then the timed ones), and a run starting again from the first text would find the texts the
// runs before it left in the caches.
std::size_t nextFreshText = 0;

void LayoutOursFirstTime(benchmark::State &state) {
    Annotation a = textOf(QString(), 480);
    const std::vector<QString> texts = freshTexts(int(state.range(0)));
    std::size_t &next = nextFreshText;
    for (auto _ : state) {
        a.text = texts[next++ % texts.size()];
        benchmark::DoNotOptimize(TextLayout::computeTextMetrics(a).lines.size());
    }
}

void OutlinesOursFirstTime(benchmark::State &state) {
    Annotation a = textOf(QString(), 0);
    const std::vector<QString> texts = freshTexts(1000);
    std::size_t &next = nextFreshText;
    for (auto _ : state) {
        a.text = texts[next++ % texts.size()];
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        benchmark::DoNotOptimize(TextGlyphOutlines::textGlyphPath(a, {0, 0}, m).elementCount());
    }
}

void ShapeHarfBuzz(benchmark::State &state) {
    HarfBuzzFont hb;
    const QByteArray utf8 = sampleText(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        hb_buffer_t *buffer = shape(hb.font, utf8);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
        hb_buffer_destroy(buffer);
    }
}

} // namespace

BENCHMARK(OutlinesOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(OutlinesOursFirstTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(OutlinesHarfBuzz)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutOursFirstTime)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(8000);
BENCHMARK(ShapeHarfBuzz)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(8000);

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
