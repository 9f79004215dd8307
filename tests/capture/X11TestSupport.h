#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

// How many pixels of `image` come out less than opaque when it is drawn onto a transparent ARGB32
// canvas, as the editor draws a capture.
int seeThroughPixels(const QImage &image);

// Runs a program to its end; its standard output, or none when it is missing or fails.
std::optional<QByteArray> runProgram(const QString &program, const QStringList &args,
                                     int timeoutMs = 10000);

} // namespace pictavo::test

namespace pictavo::test {

// An X server of the test's own (Xvfb on a free display number), for checks that change the
// server: extra monitors, a compositing manager, pointer movement. Gone with the object.
class OwnXServer {
public:
    explicit OwnXServer(QSize screen = {1920, 1080});
    ~OwnXServer();
    bool ok() const { return !display_.isEmpty(); }
    QString display() const { return display_; } // ":N"
    // Runs a program against this server; false when it is missing or fails.
    bool run(const QString &program, const QStringList &args);
    // Starts a program against this server that lives as long as the server object.
    bool spawn(const QString &program, const QStringList &args);
    // Runs one test of this binary on the xcb platform against this server, with
    // PICTAVO_OWN_X set; its output when it passed, otherwise the failure in `output`.
    bool runTest(const QString &filter, QString *output, const QStringList &extraEnv = {});

private:
    QString display_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// True inside a test run by OwnXServer::runTest.
bool insideOwnXServer();

} // namespace pictavo::test
