#pragma once

#include <QWidget>
#include <vector>

namespace pictavo {

// Lays its views out in rows that wrap at its width, first row at the top; its height follows
// the rows.
class WrapStack : public QWidget {
public:
    explicit WrapStack(QWidget *parent = nullptr);

    // Adds a view as a child and to the arranged views.
    void addArranged(QWidget *view);
    const std::vector<QWidget *> &arranged() const { return arranged_; }

    double hGap = 5;
    double vGap = 5;

    void relayout();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    std::vector<QSizeF> sizes() const;
    std::vector<QWidget *> arranged_;
};

} // namespace pictavo
