/*
 * Hands busy work to the hooks of mattingServices() and falls back when a hook is unset:
 * background work goes to Qt's global thread pool, while sheets and failure alerts simply do not
 * appear. The two card helpers read the view's document, so that a result can be matched against
 * the picture it was made from.
 */
#include "canvas/MattingWork.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/MattingServices.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace pictavo::MattingWork {

void inBackground(std::function<void()> work) {
    if (const auto &run = mattingServices().runInBackground) {
        run(std::move(work));
        return;
    }
    QThreadPool::globalInstance()->start(std::move(work));
}

std::function<void()> beginSheet(CanvasView &view, const QString &title) {
    // An empty end function from the hook also falls through to the no-op, so a caller can invoke
    // the returned function without testing it.
    if (const auto &begin = mattingServices().beginTask)
        if (auto end = begin(title, view.window()))
            return end;
    return [] {};
}

std::function<void()> beginBackgroundCard(CanvasView &view, const QString &title) {
    if (const auto &begin = mattingServices().beginBackgroundTask)
        if (auto end = begin(title, view.window()))
            return end;
    return [] {};
}

void showFailure(CanvasView &view, const QString &title) {
    if (const auto &show = mattingServices().showError)
        show(title, QString(), view.window());
}

std::optional<QByteArray> cardOriginalBasePNG(const CanvasView &view) {
    const auto &editable = view.document().image().editable;
    if (!editable || !editable->baseImageOriginalPNG || editable->baseImageOriginalPNG->isEmpty())
        return std::nullopt;
    return editable->baseImageOriginalPNG;
}

bool cardUnchanged(const CanvasView &view, const QByteArray &mark) {
    const CapturedImage &image = view.document().image();
    return !image.isBlankCanvas && image.data("png") == mark;
}

} // namespace pictavo::MattingWork
