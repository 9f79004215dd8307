#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

class NotchTabPanelController;

// A capture's thumbnail in the notch tab, rounded, the picture fitted inside: a click opens the
// file, a drag of more than 5 pixels carries it out as a file (copy only) while the panel stays
// open, and the drag's end goes to the panel.
class NotchThumbView : public QWidget {
public:
    static constexpr double dragDistance = 5;

    NotchThumbView(bool big, NotchTabPanelController &controller, QWidget *parent = nullptr);

    void setFile(std::optional<std::filesystem::path> file, QImage image);
    const std::optional<std::filesystem::path> &file() const { return file_; }
    const QImage &image() const { return image_; }
    std::function<void(const std::filesystem::path &)> onClick;

    // Whether a move from `from` to `to` starts a drag.
    static bool startsDrag(QPointF from, QPointF to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void startDrag();

    NotchTabPanelController &controller_;
    double radius_;
    std::optional<std::filesystem::path> file_;
    QImage image_;
    QPointF downPoint_;
    bool dragged_ = false;
};

} // namespace pictavo
