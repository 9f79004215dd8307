#pragma once

#include <QObject>
#include <functional>

namespace pictavo {

// Tells every open settings page that a setting changed. It stores nothing: pages read the
// user defaults themselves. The announcement arrives on the next turn of the event loop, after
// the setter has written, and several announcements in one turn arrive once. Main thread only.
class SettingsBridge : public QObject {
    Q_OBJECT
public:
    static SettingsBridge &shared();

    // Announces a change (the control server calls it after changing a setting from outside).
    void refresh();

    // A control's write: announces the change, then runs the setter.
    void write(const std::function<void()> &setter);

signals:
    void changed();

private:
    bool pending_ = false;
};

} // namespace pictavo
