#pragma once

#include <QLayout>
#include <vector>

namespace pictavo {

// A row of leading items, one centre item and trailing items. The leading items start at the
// margin and the trailing ones end at it, each at its preferred width and centred vertically;
// the centre item sits as near the middle of the whole row as the others allow, keeping `gap`
// from them (see centredWithin), and narrows when the room between them is smaller.
class CentredRowLayout : public QLayout {
public:
    CentredRowLayout(QWidget *parent, int margin, int spacing, int gap);
    ~CentredRowLayout() override;

    void addLeading(QWidget *w);
    void setCentre(QWidget *w);
    void addTrailing(QWidget *w);

    // QLayout: an item added without a place goes with the trailing ones.
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::vector<QLayoutItem *> all() const;
    int margin_, spacing_, gap_;
    std::vector<QLayoutItem *> leading_, trailing_;
    QLayoutItem *centre_ = nullptr;
};

} // namespace pictavo
