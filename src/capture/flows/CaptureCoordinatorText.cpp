// The coordinator's text and scrolling captures: the selected area's text onto the clipboard,
// or the content under it scrolled and stitched.
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/RecognizedTextMessage.h"
#include "capture/flows/ScrollCapture.h"
#include "capture/flows/WaylandScroll.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "platform/Session.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace pictavo {

namespace {

// The common end of failed captures and failed recognition: the detail goes to the log, while the
// user sees one general message.
void textCaptureFailed(const std::string &description) {
    DebugLog::log("ocr: failed: " + description);
    CaptureFlowHooks::showToast(LE(QStringLiteral("OCR に失敗しました")), 2.0);
}

} // namespace

void CaptureCoordinator::captureOCR() {
    // Said before the area is chosen, not after: without the recogniser no area would do.
    if (QString why; !LazyLibrary::ensure(LazyLibrary::Group::ocr, &why))
        return CaptureFlowHooks::showToast(LE(why), 2.0);
    beginSelection(SelectionSession::Mode::area, std::nullopt,
                   [this](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area)
                           return;
                       const QRectF rect = outcome.rect;
                       CaptureFlowHooks::runLater(settleMs, [this, rect] { recognizeArea(rect); });
                   });
}

// The stop has to be tried before the selection opens; otherwise the second command would ask for
// a new area while the first scroll is still running.
void CaptureCoordinator::scrollCapture() {
    // Chosen again while the user scrolls by hand, it is the stop.
    if (ScrollCapture::stopByHand())
        return;
    beginSelection(SelectionSession::Mode::area, std::nullopt,
                   [](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area)
                           return;
                       const QRectF rect = outcome.rect;
                       // Only the rectangle is captured, so the delayed call depends neither on
                       // the outcome nor on the coordinator.
                       CaptureFlowHooks::runLater(settleMs, [rect] {
                           if (Session::isWayland())
                               WaylandScroll::run(rect);
                           else
                               ScrollCapture::run(rect);
                       });
                   });
}

// Captures on the calling thread, recognises on a pool thread and returns to the main thread to
// deliver.
void CaptureCoordinator::recognizeArea(const QRectF &screenRect) {
    QImage pixels;
    try {
        pixels = engine_.captureRect(screenRect);
    } catch (const std::exception &e) {
        textCaptureFailed(e.what());
        return;
    }
    // A capture can fail without throwing, so a null image is checked as well as the exception.
    if (pixels.isNull()) {
        textCaptureFailed("the capture produced no image");
        return;
    }
    // Read before the job is queued, so the worker does not touch the settings.
    const std::vector<std::string> languages = Settings::shared().ocrLanguageCodes();
    // The recogniser gets its image and languages by value and answers on the main thread.
    QThreadPool::globalInstance()->start(
        [this, pixels, languages, recognize = engine_.recognizeText] {
            // Unset means that the recogniser threw. An empty string is a successful run that
            // found nothing, and goes on to deliverRecognizedText for its own toast.
            std::optional<QString> text;
            std::string failure;
            // An exception must not escape into the thread pool, so its text travels on instead.
            try {
                text = recognize(pixels, languages);
            } catch (const std::exception &e) {
                failure = e.what();
            }
            // Queued onto the application object, whose thread is the main one: the clipboard and
            // the toasts are used there, not on the pool thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, text, failure] {
                    if (text)
                        deliverRecognizedText(*text);
                    else
                        textCaptureFailed(failure);
                },
                Qt::QueuedConnection);
        });
}

void CaptureCoordinator::deliverRecognizedText(const QString &recognized) {
    const Settings &settings = Settings::shared();
    const QString text = RecognizedTextMessage::clipboardText(
        recognized, settings.bool_(SettingsKeys::ocrKeepLineBreaks));
    // Tested on the prepared text, not the raw one. When nothing is left, the clipboard keeps what
    // it held.
    if (text.isEmpty()) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("テキストが見つかりませんでした")), 2.0);
        return;
    }
    // Sets the ordinary clipboard, not the X11 primary selection.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    // The message is built from the text that was copied, so it describes what a paste will give.
    CaptureFlowHooks::showToast(
        RecognizedTextMessage::toast(text, settings.bool_(SettingsKeys::ocrDetectLinks)), 2.0);
}

} // namespace pictavo
