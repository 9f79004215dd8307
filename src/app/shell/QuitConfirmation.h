#pragma once

#include <QObject>
#include <functional>

namespace pictavo {

// Every request to quit (the status menu's Quit, SIGTERM and SIGINT through quitOnSignals)
// reaches the application as one quit event. While this object lives, that event first asks
// `confirm`: true ends the event loop, false keeps the program running. Qt's own handling would
// instead close every window, and an editor window that parks or holds its document refuses to
// close, so the program never quit. A request made while one is being asked is ignored.
class QuitConfirmation : public QObject {
public:
    explicit QuitConfirmation(std::function<bool()> confirm);
    ~QuitConfirmation() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> confirm_;
    bool asking_ = false;
};

} // namespace pictavo
