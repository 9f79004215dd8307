#pragma once

#include "editor/state/EditorClock.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/terminal/TerminalSessions.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace pictavo::test {

// Removes what earlier tests of the process left in a folder (the library), keeping the folder.
inline void emptyFolder(const std::filesystem::path &folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
}

// The editors' clock under the test's hand: delayed work runs only as the test advances it,
// in the order it falls due.
class FakeEditorClock {
public:
    FakeEditorClock() {
        EditorClock::shared().schedule = [this](double seconds, QObject *,
                                                std::function<void()> work) {
            items_.push_back({now_ + seconds, next_++, std::move(work)});
        };
    }
    ~FakeEditorClock() { EditorClock::shared().schedule = nullptr; }

    void advance(double seconds) {
        const double target = now_ + seconds;
        for (;;) {
            auto due = std::min_element(items_.begin(), items_.end(), [](auto &a, auto &b) {
                return a.due < b.due || (a.due == b.due && a.seq < b.seq);
            });
            if (due == items_.end() || due->due > target + 1e-9)
                break;
            now_ = due->due;
            auto work = std::move(due->work);
            items_.erase(due);
            work();
        }
        now_ = target;
    }
    std::size_t queued() const { return items_.size(); }

private:
    struct Item {
        double due;
        std::uint64_t seq;
        std::function<void()> work;
    };
    double now_ = 0;
    std::uint64_t next_ = 0;
    std::vector<Item> items_;
};

// A session with a plain view instead of a terminal: it mounts, takes focus and reports busy as
// the test says, without starting a shell.
struct ViewSession : TerminalSession {
    std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string key;
    RegisteredEditor *home = nullptr;
    RegisteredEditor *host = nullptr;
    bool busy = false;
    QString label;
    bool borrowed = false;
    QPointer<QWidget> widget = new QWidget;
    std::function<QMenu *()> menuBuilder;

    // The view may have gone with a host already.
    ~ViewSession() override { delete widget.data(); }
    std::string sessionID() const override { return id; }
    std::string registryKey() const override { return key; }
    void setRegistryKey(const std::string &k) override { key = k; }
    RegisteredEditor *homeEditor() const override { return home; }
    void setHomeEditor(RegisteredEditor *e) override { home = e; }
    RegisteredEditor *hostEditor() const override { return host; }
    void setHostEditor(RegisteredEditor *e) override { host = e; }
    bool isBusy() const override { return busy; }
    void shutdown() override { host = nullptr; }
    QWidget *view() const override { return widget.data(); }
    void setContext(const QString &l, bool b, bool) override {
        label = l;
        borrowed = b;
    }
    void setMenuBuilder(std::function<QMenu *()> b) override { menuBuilder = std::move(b); }
};

// Every new session is a ViewSession while it lives; the default factory comes back after.
class ViewSessionFactory {
public:
    ViewSessionFactory() {
        saved_ = EditorTerminal::sessionFactory();
        EditorTerminal::sessionFactory() = [this] {
            auto s = std::make_shared<ViewSession>();
            made.push_back(s);
            return s;
        };
    }
    ~ViewSessionFactory() { EditorTerminal::sessionFactory() = saved_; }
    std::vector<std::shared_ptr<ViewSession>> made;

private:
    std::function<std::shared_ptr<TerminalSession>()> saved_;
};

} // namespace pictavo::test
