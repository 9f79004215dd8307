#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorButtons.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorToolPills.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/pills/HoverPill.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(AnnotationEditorProbe, Buttons) {
    QImage img(400, 300, QImage::Format_RGBA8888);
    img.fill(Qt::gray);
    auto *e = new AnnotationEditor(CapturedImage(img, QSizeF(400, 300)));
    QTest::qWait(300);
    for (auto &[tool, b] : e->toolPills().buttons()) {
        std::printf("tool %d geom %d,%d %dx%d visible %d img null %d\n", int(tool), b->x(), b->y(),
                    b->width(), b->height(), b->isVisible(), b->image().isNull());
    }
    e->closeForReal();
    QTest::qWait(50);
}
