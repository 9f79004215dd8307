#pragma once

#include <QLabel>

namespace pictavo {

// A small note in the tertiary colour under a page's cards, wrapping across the pane.
class FooterNote : public QLabel {
public:
    explicit FooterNote(const QString &text, QWidget *parent = nullptr);
};

// A small semibold caption above a card.
class SectionCaption : public QLabel {
public:
    SectionCaption(const QString &text, double size, QWidget *parent = nullptr);
};

} // namespace pictavo
