#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

namespace pictavo {

// Runs `onChange` each time the capture library announces a change, for as long as its parent
// lives (the editor refreshes its linked image objects then).
class LibraryFollower : public QObject {
public:
    LibraryFollower(QObject *parent, std::function<void()> onChange);
    ~LibraryFollower() override;

private:
    std::uint64_t token_ = 0;
};

} // namespace pictavo
