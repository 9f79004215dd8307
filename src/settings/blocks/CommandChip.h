#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QAbstractButton;

namespace pictavo {

// A command line to type or bind elsewhere, in a monospace face the user can select, with a
// Copy button beside it that puts the command on the clipboard and says so.
class CommandChip : public QWidget {
public:
    explicit CommandChip(const QString &command, QWidget *parent = nullptr);
    QString command() const { return command_; }
    QLabel *label() const { return label_; }
    QAbstractButton *copyButton() const { return copy_; }

private:
    QString command_;
    QLabel *label_;
    QAbstractButton *copy_;
};

} // namespace pictavo
