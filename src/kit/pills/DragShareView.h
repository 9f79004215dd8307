#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// The drag handle in the editor's header: dragged more than 5 points, it drags the current
// capture file out to any application (as "text/uri-list").
class DragShareView : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QImage image;
        QUrl url;
    };
    explicit DragShareView(QWidget *parent = nullptr);

    std::function<std::optional<Item>()> imageProvider;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QPointF downPoint_;
};

} // namespace pictavo
