#pragma once

#include "terminal/selection/SearchOptions.h"

#include <QFrame>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace pictavo::term {

// The compact find bar that floats over a terminal's top right corner: a search field, previous
// and next, three option toggles and close. It searches nothing itself: it reports what the
// user does through its callbacks (each may be absent). Return in the field finds the next
// match, Shift-Return the previous one, Escape closes.
class TerminalFindBarView : public QFrame {
public:
    static constexpr int minimumFieldWidth = 200;
    static constexpr int maximumBarWidth = 520;
    static constexpr int inset = 8; // from the terminal's top and trailing edges

    explicit TerminalFindBarView(QWidget *parent = nullptr);

    std::function<void(const QString &)> onSearchChanged;
    std::function<void()> onFindNext;
    std::function<void()> onFindPrevious;
    std::function<void()> onClose;
    std::function<void(const SearchOptions &)> onOptionsChanged;

    QLineEdit *searchField() const { return searchField_; }
    QToolButton *previousButton() const { return previousButton_; }
    QToolButton *nextButton() const { return nextButton_; }
    QToolButton *closeButton() const { return closeButton_; }
    QCheckBox *caseSensitiveButton() const { return caseSensitiveButton_; }
    QCheckBox *regexButton() const { return regexButton_; }
    QCheckBox *wholeWordButton() const { return wholeWordButton_; }

    SearchOptions options() const;
    // Places the bar in its parent's top right corner, as wide as its contents want but at most
    // `maximumBarWidth` and at least `inset` from the parent's leading edge.
    void placeInParent();

    // The text last searched anywhere in the application (Linux has no shared find clipboard).
    static QString sharedFindText();
    static void setSharedFindText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchFieldAction(bool shift);
    void optionChanged();

    QLineEdit *searchField_;
    QToolButton *previousButton_;
    QToolButton *nextButton_;
    QToolButton *closeButton_;
    QCheckBox *caseSensitiveButton_;
    QCheckBox *regexButton_;
    QCheckBox *wholeWordButton_;
};

} // namespace pictavo::term
