#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace pictavo {

// A rounded inspector card: an optional title (with an optional note at its right) above a
// column of rows. Its height follows from its content.
class IV2Card : public QWidget {
public:
    IV2Card(const std::optional<QString> &title, const std::optional<QString> &note, double width,
            double gap, double padX, double padY, QWidget *parent = nullptr);

    QVBoxLayout *inner() const { return inner_; }
    QLabel *headerLabel() const { return headerLabel_; }
    QLabel *headerNote() const { return headerNote_; }
    QWidget *headerRow() const { return headerRow_; }

    // Replaces every row below the header (the rows are taken out of wherever they were).
    void setRows(const std::vector<QWidget *> &rows);
    // The widgets of the column, the header row first when there is one.
    std::vector<QWidget *> arranged() const;
    // The card's rounded background with its one-point border, `size` from the painter's origin.
    static void paintBackground(QPainter &p, const QSize &size, const QColor &bg,
                                const QColor &border);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *inner_;
    QLabel *headerLabel_ = nullptr;
    QLabel *headerNote_ = nullptr;
    QWidget *headerRow_ = nullptr;
    QColor bg_, border_;
};

} // namespace pictavo
