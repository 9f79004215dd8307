#pragma once

#include "platform/Dispatch.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasView;

// The busy work of the background removal, matting and upscaling: the sheet over the canvas's
// window, the pixel work on a worker with copies of the bytes, and the result back on the main
// thread through a weak pointer to the canvas.
namespace MattingWork {

// Runs `work` on a background worker (mattingServices().runInBackground, else the global pool).
void inBackground(std::function<void()> work);

// The busy sheet over the canvas's window titled `title` (already localised); its end. Nothing
// is shown without the services' sheet.
std::function<void()> beginSheet(CanvasView &view, const QString &title);
std::function<void()> beginBackgroundCard(CanvasView &view, const QString &title);

// Shows the sheet, runs `work` on a worker and then, on the main thread, closes the sheet and
// hands the result to `apply` while the canvas lives.
template <class R>
void run(CanvasView &view, const QString &title, std::function<std::optional<R>()> work,
         std::function<void(CanvasView &, std::optional<R>)> apply) {
    std::function<void()> end = beginSheet(view, title);
    QPointer<CanvasView> weak(&view);
    inBackground([work = std::move(work), apply = std::move(apply), end, weak] {
        std::optional<R> result = work();
        Dispatch::onMain([result = std::move(result), apply, end, weak] {
            end();
            if (weak)
                apply(*weak, result);
        });
    });
}

// The failure alert on the canvas's window, with an empty detail.
void showFailure(CanvasView &view, const QString &title);

// The card's pixels from before its first cut-out; none when it has none.
std::optional<QByteArray> cardOriginalBasePNG(const CanvasView &view);
// Whether the card is still the picture whose PNG was `mark` (and not a blank canvas).
bool cardUnchanged(const CanvasView &view, const QByteArray &mark);

} // namespace MattingWork
} // namespace pictavo
