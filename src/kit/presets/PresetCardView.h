#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace pictavo {

// One saved framing preset as a small card: its thumbnail, its name over a dark scrim, a
// default badge, a modified mark and a menu button. A click applies it, a double click renames
// it in place, a drag onto another card reorders, a right click or the menu button asks for
// the card's menu. The card holds only the name; its owner acts on every report.
class PresetCardView : public QWidget {
public:
    // The private type a dragged card carries its preset's name in.
    static const QString dragType;

    explicit PresetCardView(const QString &name, QWidget *parent = nullptr);
    ~PresetCardView() override;

    QString presetName() const { return presetName_; }
    bool renamable = true;

    std::function<void()> onApply;
    std::function<void(QWidget *anchor)> onMenu;
    std::function<void(const QString &)> onCommitRename;
    std::function<void(const QString &dragged, const QString &target)> onReorder;

    void setThumbnail(const QImage &image);
    const QImage &thumbnail() const { return thumb_; }
    void setDefaultBadgeVisible(bool visible);
    void setDirty(bool dirty);

    void beginInlineRename();
    void endRename(bool commit);
    bool isRenaming() const { return renaming_; }
    QLineEdit *renameField() const { return renameField_; }
    QToolButton *menuBadge() const { return menuBadge_; }
    QWidget *scrim() const { return scrim_; }

    QSize sizeHint() const override { return {130, 86}; }

    // The name a rename commits: spaces and tabs trimmed at both ends (line breaks kept).
    static QString trimmedName(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startReorderDrag();
    void layoutParts();

    QString presetName_;
    QImage thumb_;
    QWidget *pinBadge_;
    QToolButton *menuBadge_;
    QWidget *scrim_;
    QLabel *nameLabel_;
    QLabel *dirtyLabel_;
    QLineEdit *renameField_;
    QPointF downPoint_;
    bool pressed_ = false;
    bool didDrag_ = false;
    bool renaming_ = false;
    bool monitoring_ = false;
};

} // namespace pictavo
