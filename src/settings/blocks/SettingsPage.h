#pragma once

#include "kit/settings/SettingsPills.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace pictavo {

class SettingsSwitch;

// One tab's page: a column of cards, captions and notes. Its controls read their values
// through getters; every announcement of the settings bridge makes them read again, so a value
// changed anywhere shows at once while focus and typing in the page survive.
class SettingsPage : public QWidget {
public:
    explicit SettingsPage(int spacing = 14, QWidget *parent = nullptr);
    ~SettingsPage() override;

    QVBoxLayout *column() const { return column_; }
    void add(QWidget *w);

    // Re-reads every bound control.
    void refreshAll();
    void addRefresher(std::function<void()> refresher);
    // A refresher that goes with `control`: a page may rebuild part of itself (the Account tab
    // when the account changes), and a control that went is neither re-read nor kept.
    void addRefresher(QObject *control, std::function<void()> refresher);

    // A switch bound through the bridge: a click writes, announcing the change first.
    SettingsSwitch *boundSwitch(std::function<bool()> get, std::function<void(bool)> set);
    // A switch over a Boolean user default with its default.
    SettingsSwitch *defaultsSwitch(const std::string &key, bool def,
                                   std::function<void(bool)> after = {});
    // A text field bound through the bridge; every edit writes. A focused field is not
    // overwritten by a re-read.
    QLineEdit *boundField(std::function<QString()> get, std::function<void(const QString &)> set,
                          int width, const QString &placeholder);

    // Sizes a drop-down 28 high and at least `width` wide, wider where its title needs it (long
    // titles in some languages), up to a limit that leaves the row's own title its room.
    static void fitDropdown(SettingsPulldownPill *d, int width) {
        d->setFixedSize(std::clamp(d->sizeHint().width(), width, std::max(width, 300)), 28);
    }

    template <class T>
    PVDropdown<T> *boundDropdown(std::vector<std::pair<T, QString>> options, std::function<T()> get,
                                 std::function<void(const T &)> set, int width) {
        auto *d =
            new PVDropdown<T>(std::move(options), std::move(get), wrapWrite(std::move(set)), this);
        fitDropdown(d, width);
        addRefresher(d, [d, width] {
            d->refresh();
            fitDropdown(d, width);
        });
        return d;
    }

private:
    template <class T> std::function<void(const T &)> wrapWrite(std::function<void(const T &)> s) {
        return [s = std::move(s)](const T &v) { writeThroughBridge([&] { s(v); }); };
    }
    static void writeThroughBridge(const std::function<void()> &setter);

    QVBoxLayout *column_;
    struct Refresher {
        bool bound = false;       // goes with `control`
        QPointer<QObject> control;
        std::function<void()> run;
    };
    std::vector<Refresher> refreshers_;
};

} // namespace pictavo
