#include "terminal/view/widgets/TerminalFindBarView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace pictavo::term {

namespace {

QString text(const char *source) {
    return QCoreApplication::translate("TerminalFindBar", source);
}

QString &findText() {
    static QString shared;
    return shared;
}

QToolButton *toolButton(QWidget *parent, QStyle::StandardPixmap icon, const char *tip) {
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setToolTip(text(tip));
    button->setAccessibleName(text(tip));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCheckBox *option(QWidget *parent, const char *title, const char *tip) {
    auto *box = new QCheckBox(text(title), parent);
    QFont font = box->font();
    // 11 pixels at scale 1: the small text of toolbar toggles (Qt counts 4/3 pixels a point).
    font.setPointSizeF(11 * 0.75);
    box->setFont(font);
    box->setToolTip(text(tip));
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

TerminalFindBarView::TerminalFindBarView(QWidget *parent)
    : QFrame(parent), searchField_(new QLineEdit(this)),
      previousButton_(toolButton(this, QStyle::SP_ArrowUp, "Previous")),
      nextButton_(toolButton(this, QStyle::SP_ArrowDown, "Next")),
      closeButton_(toolButton(this, QStyle::SP_TitleBarCloseButton, "Close")),
      caseSensitiveButton_(option(this, "Aa", "Case Sensitive")),
      regexButton_(option(this, ".*", "Regex")),
      wholeWordButton_(option(this, "Word", "Whole Word")) {
    setObjectName(QStringLiteral("terminalFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("#terminalFindBar { background: palette(window); border: 1px solid "
                       "palette(mid); border-radius: 8px; }"));

    searchField_->setPlaceholderText(text("Find"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setMinimumWidth(minimumFieldWidth);
    searchField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchField_->installEventFilter(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    for (QWidget *w : std::initializer_list<QWidget *>{searchField_, previousButton_, nextButton_,
                                                       caseSensitiveButton_, regexButton_,
                                                       wholeWordButton_, closeButton_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    setMaximumWidth(maximumBarWidth);

    QObject::connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (onSearchChanged)
            onSearchChanged(t);
    });
    QObject::connect(previousButton_, &QToolButton::clicked, this, [this] {
        if (onFindPrevious)
            onFindPrevious();
    });
    QObject::connect(nextButton_, &QToolButton::clicked, this, [this] {
        if (onFindNext)
            onFindNext();
    });
    QObject::connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    for (QCheckBox *box : {caseSensitiveButton_, regexButton_, wholeWordButton_})
        QObject::connect(box, &QCheckBox::toggled, this, [this] { optionChanged(); });
}

SearchOptions TerminalFindBarView::options() const {
    return {caseSensitiveButton_->isChecked(), regexButton_->isChecked(),
            wholeWordButton_->isChecked()};
}

void TerminalFindBarView::optionChanged() {
    if (onOptionsChanged)
        onOptionsChanged(options());
}

void TerminalFindBarView::searchFieldAction(bool shift) {
    if (shift) {
        if (onFindPrevious)
            onFindPrevious();
    } else if (onFindNext) {
        onFindNext();
    }
}

bool TerminalFindBarView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (onClose)
                onClose();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            searchFieldAction(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TerminalFindBarView::placeInParent() {
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const int available = std::max(0, parent->width() - 2 * inset);
    const int width = std::min({sizeHint().width(), maximumBarWidth, available});
    const int shown = std::max(width, minimumSizeHint().width());
    setGeometry(parent->width() - inset - shown, inset, shown, sizeHint().height());
}

QString TerminalFindBarView::sharedFindText() {
    return findText();
}

void TerminalFindBarView::setSharedFindText(const QString &t) {
    findText() = t;
}

} // namespace pictavo::term
