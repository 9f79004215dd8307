#pragma once

#include "kit/controls/EditorButton.h"

namespace pictavo {

// A rounded button with a title and a down chevron; pressing it sends clicked(), and the owner
// opens its menu under it. The title goes through LE.
class PulldownPill : public EditorButton {
public:
    explicit PulldownPill(const QString &title, QWidget *parent = nullptr);
    PulldownPill(const QString &title, const QFont &font, const QColor &textColor,
                 QWidget *parent = nullptr);

    void setPillTitle(const QString &title);
    QString pillTitle() const { return text(); }

    QColor fillColor() const;
    QColor labelColor() const;
    QColor chevronColor() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p) override;

private:
    QFont font_;
    QColor normalTextColor_;
};

} // namespace pictavo
