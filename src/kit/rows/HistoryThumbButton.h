#pragma once

#include "kit/controls/KitPressable.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace pictavo {

// One capture in the library sidebar: thumbnail, title, metadata and two status badges. A
// click, Return, Space, keypad Enter or an accessibility press picks it (never while disabled);
// Shift or Ctrl clicks go to onModClick; dragged more than 5 points it drags its files out.
class HistoryThumbButton : public QWidget, public KitPressable {
public:
    HistoryThumbButton(const QUrl &url, const QImage &image, const QString &title,
                       const QString &meta, bool selected, bool unsaved, bool working,
                       std::function<void(const QUrl &)> onPick, QWidget *parent = nullptr);

    QUrl url() const { return url_; }
    std::function<void(const QUrl &)> onPick;
    std::function<void(const QUrl &, Qt::KeyboardModifiers)> onModClick;
    std::function<void(const QUrl &, const QPoint &globalPos, QWidget *row)> onContextMenu;
    std::function<QList<QUrl>(const QUrl &)> dragURLsProvider;

    bool selected() const { return selected_; }
    bool multiSelected() const { return multiSelected_; }
    void setSelected(bool selected);
    void setMultiSelected(bool multiSelected);
    // The two status badges; the owner shows or hides them as the row's state changes.
    QWidget *unsavedBadge() const { return unsavedBadge_; }
    QWidget *workingBadge() const { return workingBadge_; }
    // White at 8 % while selected or multi-selected.
    QColor rowBackground() const;

    // The visible badges' explanations, joined by " · ".
    QString accessibilityHelp() const;

    bool accessibilityPerformPress() override;
    void appearanceChanged() override { update(); }

    QSize sizeHint() const override { return {244, 66}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    QWidget *badge(const QString &text, const QColor &bg, const QString &tip);

    QUrl url_;
    QString title_;
    QString meta_;
    QImage thumb_;
    bool selected_;
    bool multiSelected_ = false;
    QWidget *unsavedBadge_;
    QWidget *workingBadge_;
    QPointF downPoint_;
    bool pressed_ = false;
    bool dragged_ = false;
};

} // namespace pictavo
