#pragma once

#include "video/timeline/TrackHeaderLayout.h"
#include "video/timeline/TrackHeaderLine.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace pictavo {

// The column of track headers to the left of the video timeline: one header per timeline row,
// at the same heights, with icon, name, second line and toggle badges; a row and its own sound
// rows drawn as one card. It turns clicks into the editor's callbacks: badge toggles, selection,
// rename by double-click and reordering a card by its grip. It holds no model: the editor sets
// `rows` and keeps the column's scroll area level with the timeline. A "トラック" band stays at
// the top of the visible area while the rows scroll under it.
class TrackHeaderColumn : public QWidget {
public:
    using HRow = TrackHeaderRow;
    using LineBadge = TrackHeaderBadge;

    explicit TrackHeaderColumn(QWidget *parent = nullptr);
    ~TrackHeaderColumn() override;

    void setRows(std::vector<HRow> rows);
    const std::vector<HRow> &rows() const { return layout_.rows(); }
    const TrackHeaderLayout &layout() const { return layout_; }

    std::function<void(bool isAudio, int index)> onSelectRow;
    std::function<void(bool isAudio, int index)> onToggleLock;
    std::function<void(bool isAudio, int index)> onToggleHidden;
    std::function<void(int index)> onToggleMute;
    std::function<void(int index)> onToggleSolo;
    std::function<void(bool isAudio, int index, const QString &text)> onRename;
    std::function<void(int from, int to)> onReorder;

    QSize sizeHint() const override;
    std::optional<QRectF> anchorRect(bool isAudio, int index) const;
    nlohmann::json debugRows() const { return layout_.debugRows(); }

    // The open rename field, if any.
    QLineEdit *renameField() const { return renameField_; }
    // The row index of the card being dragged, and the insertion index, while a drag runs.
    std::optional<int> draggedRow() const { return hdrag_; }
    std::optional<int> reorderTo() const { return reorderTo_; }
    // The visible top in the enclosing scroll area (0 without one).
    double headerTop() const;

    // The named symbol drawn in one colour at `pointSize` in an image of `size` points (twice
    // the pixels), kept for the life of the process; a null pixmap for an unknown name.
    static QPixmap tintedSymbol(const QString &name, double pointSize, QSizeF size,
                                const QColor &colour);

    // How many rows' drawings are made at present.
    int madeLines() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void press(QPointF p, int clickCount);
    void drawCard(QPainter &p, int first, int end) const;
    // The drawing of row i, made when first drawn after a change of that row, of its place in
    // its card or of the width: a synchronisation that changes a few rows of hundreds, or none,
    // lays out the text of those few, and only of the ones scrolled into view.
    const TrackHeaderLine &line(int i) const;
    void drawDragFeedback(QPainter &p) const;
    void beginRename(int i);
    void commitRename();
    void followScrollArea();
    void scrolled(int top);

    TrackHeaderLayout layout_;
    mutable std::vector<std::optional<TrackHeaderLine>> lines_; // by row, as drawn so far
    std::vector<bool> firstOfCard_;                             // by row
    mutable int linesWidth_ = -1;
    QPointer<QScrollArea> scrollArea_;
    QMetaObject::Connection scrollObserver_;
    double lastHeaderTop_ = 0;
    std::optional<int> hdrag_;
    std::optional<int> reorderTo_;
    std::optional<double> reorderDragY_;
    QLineEdit *renameField_ = nullptr;
    // The row the open field renames, as the callbacks name it.
    bool renameIsAudio_ = false;
    int renameIndex_ = 0;
};

} // namespace pictavo
