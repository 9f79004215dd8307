#pragma once

#include <QFont>
#include <QWidget>

class QLabel;

namespace pictavo {

// A title (and an optional subtitle under it) on the leading side, the control on the trailing
// side, vertically centred.
class SettingsRow : public QWidget {
public:
    SettingsRow(const QString &title, const QString &subtitle, QWidget *control,
                QFont::Weight titleWeight = QFont::Normal, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    QWidget *control() const { return control_; }

private:
    QLabel *title_;
    QLabel *subtitle_ = nullptr;
    QWidget *control_;
};

} // namespace pictavo
