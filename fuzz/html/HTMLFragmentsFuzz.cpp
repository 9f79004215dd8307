// HTML fragments of arbitrary bytes through the scene extraction and the part decomposition: a
// result or a Fail every time, never a crash, and the render gate free after each.
#include "FuzzHome.h"
#include "html/HTMLRenderer.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdlib>
#include <optional>

namespace {

template <class T>
bool await(const std::function<void(pictavo::HTMLRenderer::Completion<T>)> &start) {
    std::optional<pictavo::HTMLRenderer::Result<T>> result;
    QEventLoop loop;
    start([&](pictavo::HTMLRenderer::Result<T> r) {
        result.emplace(std::move(r));
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(50000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result.has_value();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    pictavo::fuzz::isolateHome("pictavo-html-fragments-fuzz");
    static QApplication app(*argc, *argv);
    // A finished run ends here: the renderer's page views cannot be closed from exit handlers,
    // where Qt's accessibility statics are already gone (the program closes them when it quits).
    pictavo::HTMLRenderer::shared();
    std::atexit([] { pictavo::fuzz::endNow(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 64 * 1024)
        return 0;
    using pictavo::HTMLRenderer;
    const QString html =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool parts = data[0] & 1;
    const double width = 40 + (data[0] >> 1) * 4;
    bool answered = false;
    if (parts) {
        answered = await<std::vector<HTMLRenderer::Part>>([&](auto done) {
            HTMLRenderer::shared().renderParts(html, width, 1, [done](auto r) {
                if (const auto *list = std::get_if<std::vector<HTMLRenderer::Part>>(&r))
                    for (const auto &p : *list)
                        if (p.url)
                            QFile::remove(p.url->toLocalFile());
                done(std::move(r));
            });
        });
    } else {
        answered = await<nlohmann::json>([&](auto done) {
            HTMLRenderer::shared().extractScene(html, width, 1, std::move(done));
        });
    }
    // Every fragment is answered, and the next one finds the gate free.
    if (!answered || HTMLRenderer::shared().gate().busy())
        std::abort();
    return 0;
}
