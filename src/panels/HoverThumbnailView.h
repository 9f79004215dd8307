#pragma once

#include "panels/QuickAccessOverlayAction.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

class QDrag;

namespace pictavo {

class QAPanelButton;

// The whole face of a quick-access card: dark glass, the capture's thumbnail in a rounded box
// with close and pin buttons on it, and the bar of annotate, copy, save, share and upload below.
// It turns presses, a click on the thumbnail and a drag of it out of the card into actions and
// drag callbacks; it knows nothing of captures, files or windows.
class HoverThumbnailView : public QWidget {
public:
    using Action = QuickAccessOverlayAction;

    HoverThumbnailView(const QSize &size, const QImage &image, QWidget *parent = nullptr);

    // Set once by the card right after construction.
    std::function<void(Action)> onAction;
    std::function<std::optional<std::filesystem::path>()> onDragFile;
    std::function<void()> onDragBegan;
    std::function<void()> onDragCancelled;
    // Runs a prepared drag to its end and answers the drop's action (IgnoreAction when nothing
    // took it). Default: the desktop's drag and drop, copy only.
    std::function<Qt::DropAction(QDrag &)> runDrag;

    // The action of a button's tag; a tag of no button does nothing.
    void buttonPressed(int tag);

    QWidget *thumbBox() const { return thumbBox_; }
    QAPanelButton *button(int tag) const;
    const QImage &thumbnail() const { return thumbnail_; }
    bool isDragging() const { return isDragging_; }
    QPointF mouseDownPoint() const { return mouseDownPoint_; }

    // The thumbnail-sized copy of a capture, made without walking every source pixel through a
    // smooth filter (a 5K capture would take far longer than the card has to appear).
    static QImage thumbnailOf(const QImage &image, QSize box, double dpr);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    void beginDragOut(const std::filesystem::path &file);

    QWidget *thumbBox_ = nullptr;
    QImage thumbnail_;
    QPointF mouseDownPoint_;
    bool isDragging_ = false;
    int clickCount_ = 0;
    bool pressSpent_ = false; // the press ended in a drag out
    std::map<int, Action> actionMap_;
};

} // namespace pictavo
