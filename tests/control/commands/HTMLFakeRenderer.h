/*
 * Swaps the four operations of the HTML commands' renderer for fakes that log their arguments,
 * write small files and answer from the event loop. A test sets the public fields first (failures,
 * parts, padding, scene), starts a command, then reads `calls` and `written`. The operations are
 * shared by the whole process, so the constructor keeps the former set and the destructor puts it
 * back. The helper at the end turns a command's callback into a plain return value by running a
 * local event loop.
 */
#pragma once

#include "control/commands/HTMLAsyncCommands.h"

#include <QBuffer>
#include <QColor>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo::test {

// The HTML object commands' renderer replaced for a test: each operation answers on a later turn
// of the main loop, as the real one does, with a picture or a movie file of its own in a
// temporary folder. `beforeAnswer` runs just before an answer: the canvas may change there as it
// can while the real renderer works. Installed for the fake's life.
class HTMLFakeRenderer {
public:
    using json = nlohmann::json;
    using Fail = HTMLRenderer::Fail;

    // One logged request. The operations fill it by position, so the order of the fields must
    // stay; what an operation does not take keeps its default.
    struct Call {
        std::string op;
        QString html;
        double width = 0;
        std::optional<double> height;
        double scale = 0, duration = 0, fps = 0;
    };

    // The former operations are copied in the initializer list, before the body overwrites them.
    // The new ones hold `this`, which is why the fake cannot be copied and must outlive the
    // commands it serves.
    HTMLFakeRenderer() : saved_(HTMLAsyncCommands::renderer()) {
        auto &r = HTMLAsyncCommands::renderer();
        r.render = [this](const QString &html, double width, std::optional<double> height,
                          double scale,
                          HTMLAsyncCommands::Renderer::Done<HTMLRenderer::Rendered> done) {
            calls.push_back({"render", html, width, height, scale});
            // Without a height the page counts as 73 high, or whatever the test put in
            // `measuredHeight`.
            const double h = height.value_or(measuredHeight);
            // The call is logged before this point, so failed requests appear in `calls` too. The
            // message is read when the answer runs, so `renderFail` must still be set then.
            if (renderFail)
                return later([=, this] { done(Fail(*renderFail)); });
            // The file is written at once and only the answer waits, so it already exists when
            // `beforeAnswer` runs.
            const QString path = write(QStringLiteral(".png"), picture(width, h, scale));
            later([=, this] { done(HTMLRenderer::Rendered{QUrl::fromLocalFile(path), width, h}); });
        };
        r.renderParts =
            [this](const QString &html, double width, double scale,
                   HTMLAsyncCommands::Renderer::Done<std::vector<HTMLRenderer::Part>> done) {
                calls.push_back({"renderParts", html, width, std::nullopt, scale});
                // `parts` starts empty, so splitting fails until a test supplies at least two.
                if (parts.size() < 2)
                    return later(
                        [=, this] { done(Fail(QStringLiteral("分解結果が2要素未満でした"))); });
                // Works on a copy: each call gets fresh files and the test's own list keeps its
                // URLs. A part without a URL stays without one.
                std::vector<HTMLRenderer::Part> out = parts;
                for (HTMLRenderer::Part &p : out)
                    if (p.url)
                        p.url = QUrl::fromLocalFile(
                            write(QStringLiteral(".png"), picture(p.w, p.h, scale)));
                later([=, this] { done(out); });
            };
        r.renderAnimation =
            [this](const QString &html, double width, std::optional<double> height, double duration,
                   double fps, double scale,
                   HTMLAsyncCommands::Renderer::Done<HTMLRenderer::Animation> done) {
                calls.push_back({"renderAnimation", html, width, height, scale, duration, fps});
                if (renderFail)
                    return later([=, this] { done(Fail(*renderFail)); });
                // The content is no real movie; it serves code that moves or stores the file, not
                // a decoder.
                const QString path = write(QStringLiteral(".mov"), "movie");
                const double h = height.value_or(measuredHeight);
                // Padding is added on both sides: a width of 200 with padX 30 answers 260.
                later([=, this] {
                    done(HTMLRenderer::Animation{QUrl::fromLocalFile(path), width + 2 * padX,
                                                 h + 2 * padY, padX, padY, endless});
                });
            };
        r.extractScene = [this](const QString &html, double width, double scale,
                                HTMLAsyncCommands::Renderer::Done<json> done) {
            calls.push_back({"extractScene", html, width, std::nullopt, scale});
            // Has a failure of its own, so a test can refuse the scene while rendering still
            // works.
            if (sceneFail)
                return later([=, this] { done(Fail(*sceneFail)); });
            later([=, this] { done(scene); });
        };
    }
    ~HTMLFakeRenderer() { HTMLAsyncCommands::renderer() = saved_; }
    HTMLFakeRenderer(const HTMLFakeRenderer &) = delete;
    HTMLFakeRenderer &operator=(const HTMLFakeRenderer &) = delete;

    // A transparent picture of the CSS size at the scale, opaque red in its middle.
    static QByteArray picture(double w, double h, double scale) {
        // Rounded up, so a fraction of a pixel gets a whole one: 73 high at scale 1.5 is 109.5 and
        // gives 110 rows.
        QImage image(int(std::ceil(w * scale)), int(std::ceil(h * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the part outside the red middle has to be
        // cleared.
        image.fill(Qt::transparent);
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                image.setPixelColor(x, y, QColor(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    // The running number keeps the names apart (r1.png, r2.mov), so a later render never
    // overwrites an earlier one.
    QString write(const QString &suffix, const QByteArray &bytes) {
        const QString path = dir.filePath(QString("r%1%2").arg(++files).arg(suffix));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        written.push_back(path);
        return path;
    }

    // Answers on a later turn of the loop, after `beforeAnswer`.
    void later(std::function<void()> answer) {
        // The timer has no context object that would cancel it, so let the loop deliver a pending
        // answer before the fake goes away.
        QTimer::singleShot(0, [this, answer = std::move(answer)] {
            if (beforeAnswer)
                beforeAnswer();
            answer();
        });
    }

    // Removes itself and the files in it with the fake; a path from `written` is good only until
    // then.
    QTemporaryDir dir;
    int files = 0;
    std::vector<QString> written;
    std::vector<Call> calls;
    double measuredHeight = 73;
    std::optional<QString> renderFail, sceneFail;
    std::vector<HTMLRenderer::Part> parts;
    int padX = 0, padY = 0;
    bool endless = false;
    json scene = json::object();
    std::function<void()> beforeAnswer;

private:
    HTMLAsyncCommands::Renderer saved_;
};

// Starts one of the HTML commands on `editor` and runs the main loop until it answers (a null
// reply after 10 s without one).
inline nlohmann::json runHTMLCommand(CommandEditor &editor, const nlohmann::json &request) {
    nlohmann::json reply;
    bool answered = false;
    QEventLoop loop;
    HTMLAsyncCommands::start(request.at("cmd").get<std::string>(), request, &editor,
                             [&](nlohmann::json r) {
                                 EXPECT_FALSE(answered) << "answered twice";
                                 reply = std::move(r);
                                 answered = true;
                                 loop.quit();
                             });
    // A refusal may come inside start() itself. quit() on a loop that is not yet running has no
    // effect, so exec() would then wait out the full ten seconds.
    if (!answered) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return reply;
}

} // namespace pictavo::test
