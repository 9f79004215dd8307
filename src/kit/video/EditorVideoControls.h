#pragma once

#include <QIcon>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace pictavo {

class EditorButton;

// One row of the video bar: its controls in one horizontal run with 12-point margins, scrolling
// sideways when they do not fit; or three groups with the middle one kept centred between two
// equally wide side boxes.
class EditorVideoControlRow : public QWidget {
public:
    EditorVideoControlRow(const std::vector<QWidget *> &views, int height,
                          QWidget *parent = nullptr);
    EditorVideoControlRow(const std::vector<QWidget *> &left, const std::vector<QWidget *> &middle,
                          const std::vector<QWidget *> &right, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return scroll_; }
    QWidget *document() const { return document_; }
    // The width the controls need with their 12-point margins; wider than the row, they scroll.
    int fittingWidth() const;
    // Lays the controls out again after their sizes or visibility changed.
    void refit();

    // The 16-point horseshoe magnet of the snapping toggle, as a template image.
    static QIcon magnetIcon();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void build(const std::vector<QWidget *> &views, int height);
    QScrollArea *scroll_ = nullptr;
    QWidget *document_ = nullptr;
    QWidget *stack_ = nullptr;
    int height_ = 0;
};

// A small card naming the selected track or clip with its start and length.
class EditorTrackSummary : public QWidget {
public:
    explicit EditorTrackSummary(int width, QWidget *parent = nullptr);
    std::function<void()> onSettings;

    void update(const QString &name, double start, double duration);
    using QWidget::update;

    // "開始 1.50s  ·  長さ 3.25s" in the interface language.
    static QString timingText(double start, double duration);
    QString timing() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *name_;
    QLabel *timing_;
    EditorButton *action_;
};

// A volume fader that calls onBegin before a click or an arrow key moves it, so its owner can
// record one undo step first.
class EditorMixerSlider : public QSlider {
public:
    using QSlider::QSlider;
    std::function<void()> onBegin;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
};

} // namespace pictavo
