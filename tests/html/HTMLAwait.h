#pragma once

#include "html/HTMLRenderer.h"

#include "EventuallyTrue.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo::test {

// Runs the main loop until `start`'s completion arrives (or `seconds` pass: then nothing).
template <class T>
std::optional<HTMLRenderer::Result<T>>
awaitHTML(const std::function<void(HTMLRenderer::Completion<T>)> &start, double seconds = 60) {
    std::optional<HTMLRenderer::Result<T>> result;
    QEventLoop loop;
    start([&](HTMLRenderer::Result<T> r) {
        result.emplace(std::move(r));
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

// The Fail text of a result, or "" for a value.
template <class T> QString failText(const HTMLRenderer::Result<T> &r) {
    const auto *fail = std::get_if<HTMLRenderer::Fail>(&r);
    return fail ? fail->m : QString();
}

// A render of `html` run to its end; a completion that never came reads as a Fail.
inline HTMLRenderer::Result<HTMLRenderer::Rendered>
renderNow(const QString &html, double width = 100, double scale = 1) {
    auto r = awaitHTML<HTMLRenderer::Rendered>(
        [&](auto done) { HTMLRenderer::shared().render(html, width, scale, std::move(done)); });
    return r ? *r : HTMLRenderer::Fail(QStringLiteral("test: no completion"));
}

// Removes the PNG of a successful render.
inline void removeRendered(const HTMLRenderer::Result<HTMLRenderer::Rendered> &r) {
    if (const auto *rendered = std::get_if<HTMLRenderer::Rendered>(&r))
        QFile::remove(rendered->url.toLocalFile());
}

} // namespace pictavo::test
