#pragma once

#include "LookGrab.h"
#include "video/timeline/TrackHeaderRow.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace pictavo::test {

inline QString timelineGalleryDir() {
    return test::lookGrabFolderOrScratch(QStringLiteral("Timeline"));
}

// What the widget paints itself (no window background) into a clear image `scale` pixels per
// point, as it is laid out now.
inline QImage renderWidget(QWidget *w, double scale = 1) {
    QImage img((QSizeF(w->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Runs xdotool with `args`; false when it could not run or failed.
inline bool xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(15000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool onRealXServer() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// A parent that records every key its child passes on.
struct KeyParent : QWidget {
    QStringList passedOn;
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control) // the modifiers' own keys
            passedOn << QString::number(e->key());
    }
};

inline TrackHeaderRow headerRow(bool isAudio, int index, const QString &label, double rowH = 30,
                                bool inSet = false) {
    TrackHeaderRow r;
    r.isAudio = isAudio;
    r.index = index;
    r.kind = isAudio ? 4 : (index == -1 ? 0 : 1);
    r.label = label;
    r.rowH = rowH;
    r.inSet = inSet;
    r.renamable = !isAudio || !inSet;
    r.reorderable = !isAudio;
    return r;
}

// Channels within `tolerance` of each other, alpha ignored.
inline bool sameRgb(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace pictavo::test
