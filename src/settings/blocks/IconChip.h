#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

namespace pictavo {

// A 26 × 26 rounded tile filled with a top-to-bottom gradient, a white symbol in its middle.
class IconChip : public QWidget {
public:
    IconChip(const QString &symbol, std::vector<QColor> colors, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString symbol_;
    std::vector<QColor> colors_;
};

} // namespace pictavo
