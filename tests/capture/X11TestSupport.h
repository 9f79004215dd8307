#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace pictavo::test {

// True when the test runs on the xcb platform with an X display (the `.xcb` ctest entries).
bool onX11();

// A top-level X window showing `image`, mapped and drawn at `rect` (root pixels) until the
// object goes. Override-redirect when `unmanaged`, so no window manager moves it.
class PatternWindow {
public:
    PatternWindow(const QRect &rect, const QImage &image, bool unmanaged = true);
    ~PatternWindow();
    std::uint32_t id() const;
    void raise();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A colourful test pattern of the given size (no two neighbouring pixels alike).
QImage testPattern(QSize size, int seed = 0);

// Runs a program to its end; its standard output, or none when it is missing or fails.
std::optional<QByteArray> runProgram(const QString &program, const QStringList &args,
                                     int timeoutMs = 10000);

} // namespace pictavo::test
