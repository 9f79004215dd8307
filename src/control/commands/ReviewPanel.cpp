#include "control/commands/ReviewPanel.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "control/commands/CommandHost.h"
#include "control/commands/SceneBuilder.h"

#include <cmath>

namespace pictavo::ReviewPanel {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

bool startsNoLine(char32_t c) {
    static const std::u32string marks =
        U"。、．，」』）｝〉》！？：；…%％)]｡､ーっゃゅょんぁぃぅぇぉ";
    return marks.find(c) != std::u32string::npos;
}

// Adds a text at `at`, styles it and moves it so that its drawn top lies at `at.y()`; the
// index and the drawn height (`fallbackH` when the rectangle does not say).
std::pair<std::int64_t, double> placeText(CanvasView &view, QPointF at, const QString &text,
                                          double size, const json &color, double weight,
                                          double fallbackH) {
    const std::int64_t index = CreationOps::debugAddText(view, at, text, 0, size, std::nullopt);
    BulkConfig::debugConfigAnnoAudited(view, index, {{"color", color}, {"fontWeight", weight}});
    const json rect = Probes::debugAnnoRect(view, index);
    const json *y = A::find(rect, "y");
    const json *h = A::find(rect, "h");
    const double top = y && y->is_number() ? y->get<double>() : at.y();
    const double height = h && h->is_number() ? h->get<double>() : fallbackH;
    if (std::fabs(top - at.y()) > 0.5)
        BulkConfig::debugConfigAnnoAudited(view, index, {{"y", at.y() + (at.y() - top)}});
    return {index, height};
}

} // namespace

json col(const json &request, const char *key, json fallback) {
    const json *v = A::find(request, key);
    if (!v || !v->is_array())
        return fallback;
    for (const json &c : *v)
        if (!A::boundedNumber(c))
            return fallback;
    return *v;
}

QString headingLabel(int n) {
    if (n >= 1 && n <= 15)
        return QString(QChar(char16_t(0x2460 + n - 1))) + QLatin1Char(' ');
    return QString::number(n) + QStringLiteral(". ");
}

QString wrap(const QString &text, double width, double fontSize) {
    QString out;
    double s = 0;
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '\n') {
            out += QLatin1Char('\n');
            s = 0;
            continue;
        }
        const double w = c < 0x80 ? 0.55 * fontSize : 1.02 * fontSize;
        if (s + w > width && !startsNoLine(c)) {
            out += QLatin1Char('\n');
            s = 0;
        }
        out += QString::fromUcs4(&c, 1);
        s += w;
    }
    return out;
}

json buildReviewPanel(CommandEditor &editor, const json &items, const json &request) {
    CanvasView &view = editor.canvas();
    const QSizeF image = view.document().image().pointSize;
    const double W = image.width(), H = image.height();
    if (!(W > 0) || !(H > 0))
        return {{"ok", false}, {"error", "no image"}};
    const json accent = col(request, "accent", {0.85, 0.27, 0.09});
    const json panelColor = col(request, "panelColor", {1.0, 1.0, 1.0});
    const json ink = col(request, "inkColor", {0.13, 0.13, 0.16});
    const json *given = A::find(request, "panelWidth");
    const auto givenP = given ? A::boundedNumber(*given) : std::nullopt;
    const double P = givenP ? *givenP : std::max(420.0, 0.24 * W);
    const double k = P / 460, pad = 36 * k;
    editor.debugFixCanvas(W + P, H, 0, 0);

    const auto panelRect = [&](double w, const json &fill) {
        SceneBuilder::sceneAddObject(editor, {{"type", "rect"},
                                              {"x", W},
                                              {"y", 0},
                                              {"w", w},
                                              {"h", H},
                                              {"filled", true},
                                              {"fillColor", fill},
                                              {"strokeEnabled", false}});
    };
    panelRect(P, panelColor);
    panelRect(5 * k, accent);

    const QString title =
        QString::fromStdString(A::string(request, "title", "\xE6\x94\xB9\xE5\x96\x84\xE7\x82\xB9"));
    const auto [titleIndex, titleH] =
        placeText(view, QPointF(W + pad, pad), title, 30 * k, ink, 0.62, 30 * k * 1.4);
    (void)titleIndex;
    double y = pad + 34 * k + titleH;

    json results = json::array();
    int n = 0;
    for (const json &item : items) {
        ++n;
        json result{{"n", n}};
        const json *x = A::find(item, "x");
        const json *iy = A::find(item, "y");
        if (x && iy && A::boundedNumber(*x) && A::boundedNumber(*iy)) {
            const auto [index, extra] =
                SceneBuilder::sceneAddObject(editor, {{"type", "counter"},
                                                      {"x", *x},
                                                      {"y", *iy},
                                                      {"g", 0},
                                                      {"color", accent},
                                                      {"counterScale", std::max(W / 1100, 1.0)}});
            result["counterIndex"] = index;
            if (index >= 0)
                result["counterId"] = editor.objectIds().debugUID(index);
        }
        const QString heading =
            headingLabel(n) + QString::fromStdString(A::string(item, "heading", ""));
        const auto [headingIndex, headingH] =
            placeText(view, QPointF(W + pad, y), heading, 22 * k, accent, 0.62, 22 * k * 1.4);
        result["headingIndex"] = headingIndex;
        if (headingIndex >= 0)
            result["headingId"] = editor.objectIds().debugUID(headingIndex);
        y += 10 * k + headingH;
        const std::string body = A::string(item, "body", "");
        if (!body.empty()) {
            const double size = 17.5 * k;
            const auto [bodyIndex, bodyH] = placeText(
                view, QPointF(W + pad, y), wrap(QString::fromStdString(body), P - 2 * pad, size),
                size, ink, 0.36, size * 1.4);
            result["bodyIndex"] = bodyIndex;
            if (bodyIndex >= 0)
                result["bodyId"] = editor.objectIds().debugUID(bodyIndex);
            y += 30 * k + bodyH;
        } else {
            y += 30 * k;
        }
        results.push_back(std::move(result));
    }
    const double total = pad + y;
    if (total > H)
        editor.debugFixCanvas(W + P, total, 0, 0);
    return {{"ok", true},
            {"panelX", W},
            {"panelWidth", P},
            {"canvasW", W + P},
            {"canvasH", std::max(H, total)},
            {"items", std::move(results)}};
}

} // namespace pictavo::ReviewPanel
