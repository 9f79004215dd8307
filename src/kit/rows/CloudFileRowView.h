#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace pictavo {

class Spinner;

// One file of the cloud sidebar: a 50-point row with a 56 × 42 thumbnail tile (placeholder
// symbol, play badge for movies, lock badge for private files, busy spinner) and the name over a
// meta line. A click edits the file; dragged more than 4 points it carries the file's id to a
// folder row of the same sidebar; its context menu offers the file's actions. The row carries
// out nothing itself: its owner installs the closures. Main thread.
class CloudFileRowView : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 50;
    static constexpr int tileWidth = 56;
    static constexpr int tileHeight = 42;
    static constexpr double nameMaxWidth = 150;
    // A press that moves farther than this before the release is a drag.
    static constexpr double dragDistance = 4;
    // The drag preview's frame.
    static constexpr int dragWidth = 48;
    static constexpr int dragHeight = 36;
    // The one private type a dragged row's data holds (the folder rows read it); other programs
    // know nothing of it and refuse the drop.
    static const QString &cloudDragType();

    CloudFileRowView(const QString &fileID, const QString &url, const QString &name,
                     const QString &meta, const QString &iconName, bool isVideo,
                     QWidget *parent = nullptr);

    const QString fileID;
    const QString urlString;
    const bool isVideo;
    const QString iconName;
    const QString &name() const { return fullName_; }
    QString meta() const;
    // Whether the row was built from these texts, so an owner may keep it for the same file.
    bool shows(const QString &url, const QString &name, const QString &meta, const QString &icon,
               bool video) const;

    std::function<void()> onEdit;
    std::function<void(const QString &url)> onCopyLink;
    std::function<void(const QString &url)> onOpen;
    std::function<void(const QString &fileID)> onDelete;
    // The "移動" submenu, asked afresh for every context menu; nullptr: no move item. The row's
    // menu takes ownership.
    std::function<QMenu *()> moveMenuProvider;
    // Receives the visibility to switch to.
    std::function<void(const QString &visibility)> onToggleVisibility;

    // "public" or "private" when known; the lock badge shows exactly for "private".
    const std::optional<QString> &visibility() const { return visibility_; }
    void setVisibility(std::optional<QString> visibility);

    bool selected() const { return selected_; }
    // White at 8 % behind the row and a 2-point accent border on the tile while selected.
    void setSelected(bool selected);
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    // The tile's image (never taken away again) hides the placeholder symbol.
    void setThumbnail(const QImage &image);
    const QImage &thumbnail() const { return thumb_; }

    // The looks a test reads.
    bool placeholderShown() const;
    bool playBadgeShown() const;
    bool lockBadgeShown() const;
    bool spinnerShown() const;
    QColor rowBackground() const;
    QColor tileBorder() const;
    double tileBorderWidth() const;
    QLabel *nameLabel() const { return name_; }

    // The context menu, new on every call (the caller owns it).
    QMenu *buildMenu(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {268, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void startDrag();
    void layoutName();

    QWidget *tile_ = nullptr;
    QLabel *thumbIcon_ = nullptr;
    QLabel *playBadge_ = nullptr;
    QLabel *lockBadge_ = nullptr;
    Spinner *spinner_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *meta_ = nullptr;
    QString fullName_;
    QImage thumb_;
    std::optional<QString> visibility_;
    bool selected_ = false;
    bool busy_ = false;
    bool iconKnown_ = false;
    // The press under way: where it began (window coordinates).
    std::optional<QPointF> press_;
};

} // namespace pictavo
