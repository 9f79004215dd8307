#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace pictavo {

class IV2Card;
class IV2SquareButton;

// The card of a chip group being edited: a header of pin button, title, move arrows (while
// pinned) and a reset link, above the group's rows. Pinned state and move and reset availability
// are fixed when it is made.
class IV2EditorCard : public QWidget {
public:
    IV2EditorCard(const QString &groupID, const QString &title, double width, bool pinned,
                  bool canMoveUp, bool canMoveDown, bool hasReset, QWidget *parent = nullptr);

    QString groupID() const { return groupID_; }
    IV2Card *card() const { return card_; }
    IV2SquareButton *pinButton() const { return pinBtn_; }
    IV2SquareButton *upButton() const { return upBtn_; }
    IV2SquareButton *downButton() const { return downBtn_; }
    QPushButton *resetButton() const { return resetBtn_; }
    QLabel *titleField() const { return titleField_; }

    std::function<void()> onPin;
    std::function<void(int)> onMove; // −1 up, +1 down
    std::function<void()> onReset;

    // Replaces every row after the header.
    void setRows(const std::vector<QWidget *> &rows);

private:
    QString groupID_;
    IV2Card *card_;
    IV2SquareButton *pinBtn_;
    IV2SquareButton *upBtn_ = nullptr;
    IV2SquareButton *downBtn_ = nullptr;
    QPushButton *resetBtn_;
    QLabel *titleField_;
};

} // namespace pictavo
