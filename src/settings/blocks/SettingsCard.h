#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pictavo {

// A rounded card holding rows stacked without spacing; rows after the first get a hairline
// divider above them that starts under the row titles.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget *parent = nullptr);
    // Appends a row, with a divider before it unless it is the first.
    void addRow(QWidget *row);
    // Appends content without a divider (a card with its own inner layout).
    void addContent(QWidget *content);
    int rowCount() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *layout_;
    int rows_ = 0;
};

// The hairline between two rows of a card.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
