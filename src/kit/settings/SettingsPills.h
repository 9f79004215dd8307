#pragma once

#include "kit/choosers/CapsuleSegmentedControl.h"

#include <QAbstractButton>
#include <QMenu>
#include <functional>
#include <utility>
#include <vector>

namespace pictavo {

// The settings window's pills, in the desktop's light or dark look (repainted when it changes).

// A pill with a title (shown as given) and a down chevron.
class SettingsPulldownPill : public QAbstractButton {
public:
    explicit SettingsPulldownPill(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
};

// A push pill, filled with the accent or plain; 24 wider than its title needs.
class SettingsPillButton : public QAbstractButton {
public:
    SettingsPillButton(const QString &title, bool filled, QWidget *parent = nullptr);
    bool filled() const { return filled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    bool filled_;
};

// The icon segment bar: the editor's capsule in the settings look.
class SettingsCapsuleSeg : public CapsuleSegmentedControl {
public:
    SettingsCapsuleSeg(std::vector<QPixmap> images, const QStringList &tooltips, int width,
                       int height, std::optional<double> cornerRadius, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *) override;

private:
    void restyle();
};

// A drop-down bound to a value through a getter and a setter. The title is the label of the
// option equal to the bound value (empty when none is); choosing an item writes its value.
template <class T> class PVDropdown : public SettingsPulldownPill {
public:
    PVDropdown(std::vector<std::pair<T, QString>> options, std::function<T()> get,
               std::function<void(const T &)> set, QWidget *parent = nullptr)
        : SettingsPulldownPill({}, parent), options_(std::move(options)), get_(std::move(get)),
          set_(std::move(set)) {
        refresh();
        connect(this, &QAbstractButton::clicked, this, [this] { showMenu(); });
    }

    // Re-reads the bound value.
    void refresh() { setText(titleFor(get_())); }

    QString titleFor(const T &value) const {
        for (const auto &[v, label] : options_)
            if (v == value)
                return label;
        return {};
    }

    // The menu of the options, the bound one checked (the caller owns it).
    QMenu *menu() {
        auto *m = new QMenu;
        m->setMinimumWidth(width());
        const T current = get_();
        for (std::size_t i = 0; i < options_.size(); ++i) {
            QAction *a = m->addAction(options_[i].second);
            a->setCheckable(true);
            a->setChecked(options_[i].first == current);
            connect(a, &QAction::triggered, this, [this, i] { picked(int(i)); });
        }
        return m;
    }

    // A menu choice by index; an index outside the options is ignored.
    void picked(int index) {
        if (index < 0 || index >= int(options_.size()))
            return;
        set_(options_[index].first);
        refresh();
    }

private:
    void showMenu() {
        QMenu *m = menu();
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(mapToGlobal(QPoint(0, height() + 4)));
    }

    std::vector<std::pair<T, QString>> options_;
    std::function<T()> get_;
    std::function<void(const T &)> set_;
};

// The icon segment bar bound to an index. A bound value out of range shows clamped without
// being written back; a click writes the new index.
class PVSegmented : public SettingsCapsuleSeg {
public:
    PVSegmented(const QStringList &symbols, const QStringList &tooltips, int width, int height,
                std::function<int()> get, std::function<void(int)> set, QWidget *parent = nullptr);
    void refresh();

private:
    std::function<int()> get_;
};

// A push pill whose title is fixed at creation; its action can be replaced.
class PVPillButton : public SettingsPillButton {
public:
    PVPillButton(const QString &title, bool filled, std::function<void()> action,
                 QWidget *parent = nullptr);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

private:
    std::function<void()> action_;
};

} // namespace pictavo
