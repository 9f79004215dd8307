#include "editor/html/HTMLEditPreviewPages.h"

#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "editor/html/HTMLEditPage.h"
#include "html/HTMLTempFiles.h"
#include "platform/WebEngineModule.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

namespace pictavo::HTMLEditPreviewPages {

namespace {

struct Kept {
    std::unique_ptr<WebEnginePreview> page;
    QString blankPath; // the blank document, written once per process
    bool releaseOnQuit = false;
    bool warming = false;

    ~Kept() {
        // After the application object (and with it the profile) a page cannot be deleted
        // safely; the process is ending anyway.
        if (!QCoreApplication::instance())
            (void)page.release();
        if (!blankPath.isEmpty())
            HTMLTempFiles::remove(blankPath);
    }
};

Kept &kept() {
    static Kept k;
    return k;
}

// A local page with nothing on it: loading it starts the page's render process for local files,
// the process every preview file is then shown in.
QUrl blankUrl() {
    Kept &k = kept();
    if (k.blankPath.isEmpty())
        k.blankPath = HTMLEditPage::writeTemporary(
                          QStringLiteral("pv-html-edit-blank-"),
                          QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                         "</head><body></body></html>"))
                          .value_or(QString());
    return k.blankPath.isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                 : QUrl::fromLocalFile(k.blankPath);
}

void releaseOnQuit() {
    Kept &k = kept();
    if (k.releaseOnQuit || !QCoreApplication::instance())
        return;
    k.releaseOnQuit = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), [] { release(); });
}

std::unique_ptr<WebEnginePreview> newPage() {
    WebEngineModule *engine = WebEngineModule::get();
    if (!engine)
        return nullptr;
    return engine->newPreview(QStringLiteral("pv-html-edit"), HTMLEditPage::editableScript());
}

void keep(std::unique_ptr<WebEnginePreview> page) {
    releaseOnQuit();
    page->load(blankUrl());
    kept().page = std::move(page);
}

} // namespace

std::unique_ptr<WebEnginePreview> take() {
    Kept &k = kept();
    if (k.page)
        return std::move(k.page);
    return newPage();
}

void giveBack(std::unique_ptr<WebEnginePreview> page) {
    if (!page || kept().page || !QCoreApplication::instance())
        return;
    // The sheet's page may have been left playing or mid-edit: the blank document ends all that.
    page->setZoom(1);
    keep(std::move(page));
}

void warm() {
    Kept &k = kept();
    if (k.page || k.warming || !QCoreApplication::instance())
        return;
    k.warming = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        Kept &k = kept();
        k.warming = false;
        if (k.page)
            return;
        if (auto page = newPage())
            keep(std::move(page));
    });
}

bool selectionHoldsHTMLObject(const CanvasDocument &doc) {
    const auto &list = doc.annotations();
    for (const std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size() && list[std::size_t(i)].tool == Tool::object &&
            !list[std::size_t(i)].htmlSource.isEmpty())
            return true;
    return false;
}

bool hasKeptPage() {
    return kept().page != nullptr;
}

void release() {
    kept().page.reset();
}

} // namespace pictavo::HTMLEditPreviewPages
