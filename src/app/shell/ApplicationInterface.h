#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace pictavo {

// The desktop's org.freedesktop.Application interface on the running instance: a second start
// of the program hands its files (Open) or a bare start (Activate) to it and ends. Local files
// open in order; other addresses go to `openURL` (the cloud sign-in callback) and are dropped
// while nothing is installed there.
class ApplicationInterface {
public:
    static constexpr const char *interfaceName = "org.freedesktop.Application";

    struct Hooks {
        std::function<void()> activate;
        std::function<void(const QString &localFile)> openFile;
        // Answers whether the address (its text as it was sent) was taken.
        std::function<bool(const QString &address)> openURL;
    };

    explicit ApplicationInterface(Hooks hooks) : hooks_(std::move(hooks)) {}

    static QString introspection();
    // Handles a call on the interface; false for another interface.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection);

    // Carries the calls out (also used by the bus handler).
    void activate();
    // Addresses as text: file addresses open as files, others go to `openURL` unchanged.
    void open(const QStringList &addresses);

private:
    Hooks hooks_;
};

namespace InstanceHandoff {

// The file arguments of a start as absolute file addresses, resolved against `workingDirectory`;
// an argument that already is an address (scheme://) passes unchanged, letter case included.
QStringList addressesOf(const QStringList &arguments, const QString &workingDirectory);

// When another instance owns `serviceName` on `connection`, hands it `arguments` (Open, or
// Activate when there are none) and answers true: this start should end with status 0.
bool handOff(QDBusConnection connection, const QString &serviceName, const QString &objectPath,
             const QStringList &arguments);

} // namespace InstanceHandoff

} // namespace pictavo
