// One key press in the in-canvas text editor: a 2,000-character wrapped text being edited among
// the 200 annotations of the mixed document. Each timed step types a character into the
// editor's text view (the canvas lays the text out again, the editor refits itself) and then
// repaints the text's area of the canvas at 2 pixels per point; the counters give the mean and
// the 95th percentile in milliseconds, the frame budget being 8 ms. The peer is HarfBuzz's
// hb_shape over the same text in the same font, the shaping alone.
#include "MeanAndP95.h"
#include "MixedDocument.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/painters/GlyphPathFill.h"
#include "canvas/painters/TextPainter.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <hb.h>
#include <vector>

using namespace pictavo;

namespace {

const char *fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double fontSize = 22;

QString longText() {
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the editor keeps its caret on the "
        "glyphs the canvas draws. ");
    QString text;
    while (text.size() < 2000)
        text += words;
    return text.left(2000);
}

// The mixed document with the long wrapped text among its annotations (at index 100), on a
// 1440 by 900 canvas.
void placeLongText(CanvasView &view, const CanvasDocument &mixed) {
    std::vector<Annotation> list = mixed.annotations();
    Annotation text(Tool::text, {80, 60}, {80, 60}, Color::rgba(0.1, 0.1, 0.1));
    text.text = longText();
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontWeight = 0;
    text.fontSize = fontSize;
    text.textWrapWidth = 640;
    list.insert(list.begin() + 100, text);
    view.document().setAnnotations(list);
    view.resize(1440, 900);
    view.applyWorkspaceFrame();
}

void BM_KeystrokeToRepaintedText(benchmark::State &state) {
    const CanvasDocument mixed = bench::mixedDocument();
    CanvasView view(mixed.image());
    view.document().framing = mixed.framing;
    placeLongText(view, mixed);
    if (!view.textEditor().session().beginTextEditing(100)) {
        state.SkipWithError("the text did not open for editing");
        return;
    }
    DecoTextView *deco = view.textEditor().textView();
    QImage frame(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> ms;
    QElapsedTimer timer;
    int typed = 0;
    const std::int64_t drawnBefore = view.annotationsDrawn();
    for (auto _ : state) {
        timer.start();
        const QString ch(QChar(u'a' + typed++ % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, ch);
        QApplication::sendEvent(deco, &press);
        // The area the canvas repaints: the text's chrome rectangle, on the canvas and the
        // editor's own marks above it.
        const auto area = view.textEditor().session().editingChromeRect();
        const QRect region = view.canvasToWidget()
                                 .mapRect(area.value_or(QRectF()))
                                 .toAlignedRect()
                                 .adjusted(-8, -8, 8, 8);
        view.render(&frame, region.topLeft(), QRegion(region), QWidget::DrawChildren);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (deco->committedText().size() < 2000) {
        state.SkipWithError("typing did not reach the editor");
        return;
    }
    bench::reportMeanAndP95(state, ms);
    // What the repaints drew beside the text: annotations under it per key.
    state.counters["annotations_per_key"] =
        double(view.annotationsDrawn() - drawnBefore) / double(std::max(typed, 1));
    state.SetLabel("key press to repainted text area, 2,000 characters, 200 annotations");
}
BENCHMARK(BM_KeystrokeToRepaintedText)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same key press on a shown canvas, repainting just what the editor asked for: the lines
// the key changed and the caret's old and new places (the widget's own paint events, on the
// offscreen platform's backing store). The benchmark above repaints the text's whole area, as
// every key did before the editor narrowed its requests to the changed lines.
void BM_KeystrokeToRepaintedLines(benchmark::State &state) {
    const CanvasDocument mixed = bench::mixedDocument();
    CanvasView view(mixed.image());
    view.document().framing = mixed.framing;
    placeLongText(view, mixed);
    view.show();
    if (!view.textEditor().session().beginTextEditing(100)) {
        state.SkipWithError("the text did not open for editing");
        return;
    }
    DecoTextView *deco = view.textEditor().textView();
    // Typing in the middle of the text, as a correction would.
    deco->setSelection(1000, 1000);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    std::vector<double> ms;
    QElapsedTimer timer;
    int typed = 0;
    for (auto _ : state) {
        timer.start();
        const QString ch(QChar(u'a' + typed++ % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, ch);
        QApplication::sendEvent(deco, &press);
        QApplication::processEvents(); // the repaint the key asked for
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (deco->committedText().size() < 2000) {
        state.SkipWithError("typing did not reach the editor");
        return;
    }
    bench::reportMeanAndP95(state, ms);
    state.SetLabel("key press to repainted lines, shown canvas at 1x");
}
BENCHMARK(BM_KeystrokeToRepaintedLines)->Iterations(300)->Unit(benchmark::kMillisecond);

// The share of a key press that is the canvas painting the typed text itself (layout, glyph
// outlines and their fill at 2 pixels per point), with nothing else on the canvas.
void BM_PaintTypedText(benchmark::State &state) {
    const CanvasDocument document{CapturedImage{QImage(), QSizeF(1440, 900), true}};
    Annotation text(Tool::text, {80, 60}, {80, 60}, Color::rgba(0.1, 0.1, 0.1));
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontWeight = 0;
    text.fontSize = fontSize;
    text.textWrapWidth = 640;
    QImage frame(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    QElapsedTimer timer;
    int typed = 0;
    for (auto _ : state) {
        text.text = longText() + QString(QChar(u'a' + typed++ % 26));
        timer.start();
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        TextPainter::drawText(p, text, 1, std::nullopt, &document, nullptr);
        p.end();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::reportMeanAndP95(state, ms);
    state.SetLabel("the text painter alone, 2,000 characters at 2x");
}
BENCHMARK(BM_PaintTypedText)->Iterations(100)->Unit(benchmark::kMillisecond);

// Where the painter's time goes: the glyph outlines of the same text filled at 2 pixels per
// point as one path (range 0), the same outlines filled one line band at a time (range 1), and
// cut into pieces that share no pixel of at most range(1) elements (range 2; the painter's own
// budget is GlyphPathFill::pieceElements), the cutting timed with the fill.
void BM_FillGlyphOutlines(benchmark::State &state) {
    Annotation text(Tool::text, {80, 60}, {80, 60}, Color::rgba(0.1, 0.1, 0.1));
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontWeight = 0;
    text.fontSize = fontSize;
    text.textWrapWidth = 640;
    text.text = longText();
    const TextMetrics m = TextLayout::computeTextMetrics(text);
    QPainterPath glyphs = TextGlyphOutlines::textGlyphPath(text, text.start, m);
    glyphs.setFillRule(Qt::WindingFill);
    // The outlines of each line of text in a path of their own.
    std::vector<QPainterPath> bands(state.range(0) == 1 ? m.lines.size() : 0);
    for (QPainterPath &band : bands)
        band.setFillRule(Qt::WindingFill);
    QPainterPath contour;
    const auto flush = [&] {
        if (bands.empty() || contour.isEmpty())
            return;
        const double y = contour.boundingRect().center().y() - text.start.y();
        const std::size_t line =
            std::min(bands.size() - 1, std::size_t(std::max(0.0, y / std::max(m.lineH, 1.0))));
        bands[line].addPath(contour);
        contour = QPainterPath();
    };
    for (int i = 0; i < glyphs.elementCount() && !bands.empty(); ++i) {
        const QPainterPath::Element e = glyphs.elementAt(i);
        if (e.isMoveTo()) {
            flush();
            contour.moveTo(e);
        } else if (e.isLineTo()) {
            contour.lineTo(e);
        } else if (e.isCurveTo()) {
            contour.cubicTo(e, glyphs.elementAt(i + 1), glyphs.elementAt(i + 2));
            i += 2;
        }
    }
    flush();
    QImage frame(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        if (state.range(0) == 2) {
            const auto pieces = GlyphPathFill::pixelDisjointPieces(glyphs, p.deviceTransform(),
                                                                   int(state.range(1)));
            for (const QPainterPath &piece : pieces)
                p.fillPath(piece, QColor(20, 20, 20));
            state.counters["pieces"] = double(pieces.size());
        } else if (bands.empty()) {
            p.fillPath(glyphs, QColor(20, 20, 20));
        }
        for (const QPainterPath &band : bands)
            p.fillPath(band, QColor(20, 20, 20));
        p.end();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::reportMeanAndP95(state, ms);
    state.counters["elements"] = glyphs.elementCount();
}
BENCHMARK(BM_FillGlyphOutlines)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 64})
    ->Args({2, 256})
    ->Args({2, 1024})
    ->Args({2, 4096})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

void BM_HarfBuzzShape_Peer(benchmark::State &state) {
    hb_blob_t *blob = hb_blob_create_from_file(fontFile);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_font_t *font = hb_font_create(face);
    hb_font_set_scale(font, int(fontSize * 64), int(fontSize * 64));
    const QByteArray utf8 = longText().toUtf8();
    std::vector<double> ms;
    QElapsedTimer timer;
    unsigned glyphs = 0;
    for (auto _ : state) {
        timer.start();
        hb_buffer_t *buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, utf8.constData(), int(utf8.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        glyphs = hb_buffer_get_length(buffer);
        hb_buffer_destroy(buffer);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    bench::reportMeanAndP95(state, ms);
    state.counters["glyphs"] = glyphs;
    state.SetLabel("hb_shape of the same 2,000 characters");
}
BENCHMARK(BM_HarfBuzzShape_Peer)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // The editor's text view is a widget.
        },
});
