#pragma once

#include "html/HTMLRenderer.h"

#include <QElapsedTimer>
#include <QEventLoop>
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

} // namespace pictavo::test
