#pragma once

#include <QLayout>
#include <QList>
#include <QPointer>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// A vertical stack aligned to the leading edge: each widget at its size hint (width at most the
// stack's), a fixed spacing between visible neighbours, or a custom spacing after a given widget.
// Hidden widgets take neither room nor spacing.
class IV2StackLayout : public QLayout {
public:
    explicit IV2StackLayout(QWidget *parent = nullptr);
    ~IV2StackLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

    // The spacing after `w` instead of the stack's spacing (until it is removed).
    void setCustomSpacing(QWidget *w, int spacing);
    // Makes the stack exactly these widgets, in this order, each with its custom spacing if
    // given, and invalidates the layout once. A widget already in the stack keeps its place
    // (no reparenting, no show or hide); widgets left out are only taken out of the stack, for
    // the caller to hide, park or delete.
    void setWidgets(const std::vector<std::pair<QWidget *, std::optional<int>>> &widgets);
    int spacingAfter(QWidget *w) const;
    QList<QWidget *> arrangedWidgets() const;

private:
    QList<QLayoutItem *> items_;
    std::map<QWidget *, int> custom_;
};

} // namespace pictavo
