#include "editor/html/HTMLEditPreviewPages.h"

#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "editor/html/HTMLEditPage.h"
#include "platform/WebRenderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace pictavo::HTMLEditPreviewPages {

namespace {

struct Kept {
    QPointer<QWebEnginePage> page;
    QString blankPath; // the blank document, written once per process
    bool releaseOnQuit = false;
    bool warming = false;

    ~Kept() {
        // After the application object (and with it the profile) a page cannot be deleted
        // safely; the process is ending anyway.
        if (QCoreApplication::instance())
            delete page.data();
        if (!blankPath.isEmpty())
            QFile::remove(blankPath);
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

QWebEnginePage *newPage() {
    auto *page = new QWebEnginePage(WebRenderer::sharedProfile());
    QWebEngineScript editable;
    editable.setName(QStringLiteral("pv-html-edit"));
    editable.setInjectionPoint(QWebEngineScript::DocumentReady);
    editable.setWorldId(QWebEngineScript::MainWorld);
    editable.setRunsOnSubFrames(false);
    editable.setSourceCode(HTMLEditPage::editableScript());
    page->scripts().insert(editable);
    return page;
}

void keep(QWebEnginePage *page) {
    releaseOnQuit();
    page->setParent(nullptr);
    kept().page = page;
    page->load(blankUrl());
}

} // namespace

QWebEnginePage *take() {
    Kept &k = kept();
    if (QWebEnginePage *page = k.page.data()) {
        k.page.clear();
        return page;
    }
    return newPage();
}

void giveBack(QWebEnginePage *page) {
    if (!page)
        return;
    if (kept().page || !QCoreApplication::instance()) {
        delete page;
        return;
    }
    // The sheet's page may have been left playing or mid-edit: the blank document ends all that.
    page->setZoomFactor(1);
    keep(page);
}

void warm() {
    Kept &k = kept();
    if (k.page || k.warming || !QCoreApplication::instance())
        return;
    k.warming = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        Kept &k = kept();
        k.warming = false;
        if (!k.page)
            keep(newPage());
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
    return !kept().page.isNull();
}

void release() {
    Kept &k = kept();
    delete k.page.data();
    k.page.clear();
}

} // namespace pictavo::HTMLEditPreviewPages
