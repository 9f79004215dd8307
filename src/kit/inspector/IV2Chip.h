#pragma once

#include "kit/controls/EditorActionControl.h"

#include <QIcon>
#include <functional>

class QLabel;

namespace pictavo {

// A tile standing for one inspector group: icon above a two-line label, a selection style, a
// dot badge (the group has an effect) and a keyframe badge. 56 points high.
class IV2Chip : public EditorActionControl {
    Q_OBJECT

public:
    IV2Chip(const QString &groupID, const QString &title, const QIcon &icon,
            QWidget *parent = nullptr);

    QString groupID() const { return groupID_; }
    std::function<void()> onClick;

    bool isSelectedChip = false;
    bool showDot = false;
    bool showKF = false;
    QWidget *dot() const { return dot_; }
    QWidget *kfDiamond() const { return kfDiamond_; }
    QLabel *labelField() const { return label_; }

    void activate() override;
    void appearanceChanged() override { updateStyle(); }
    // Restyles from isSelectedChip, showDot, enablement and hover.
    void updateStyle();

protected:
    void paintContent(QPainter &p) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QString groupID_;
    QIcon icon_;
    QWidget *iconView_;
    QLabel *label_;
    QWidget *dot_;
    QWidget *kfDiamond_;
    QColor background_, border_, iconTint_;
};

} // namespace pictavo
