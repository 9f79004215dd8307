#pragma once

#include "foundation/KeyCombo.h"

#include <QWidget>

class QVariantAnimation;

namespace pictavo {

// One key cap of the cheat sheet: the text in a rounded, outlined tile.
class KeyCap : public QWidget {
public:
    explicit KeyCap(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

// A stored combination as a row of small chips: the modifiers, then the key's name.
class KeyComboChips : public QWidget {
public:
    explicit KeyComboChips(const KeyCombo &combo, QWidget *parent = nullptr);
    QStringList parts() const { return parts_; }

private:
    QStringList parts_;
};

// "Press keys…" with a glowing accent outline that pulses while the row records.
class RecordingChip : public QWidget {
public:
    explicit RecordingChip(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    double glow_ = 0;
    QVariantAnimation *pulse_;
};

} // namespace pictavo
