#pragma once

#include <QObject>

#include <functional>

namespace pictavo {

// Calls a function each time a sender's signal fires, the signal named by its signature
// ("statusChanged()"). For senders whose class lives in a library the program opens on first
// use: a connect through a pointer to the signal would take that class's meta-object, which is
// data, not a function, and so would tie the library to the program's start; a connect by name
// reads the meta-object from the object once it exists.
class SignalRelay : public QObject {
    Q_OBJECT

public:
    // Connects `signal` (a signature without arguments, as `QMetaObject::normalizedSignature`
    // writes it) of `sender` to `call`; the relay is the sender's child and goes with it. False
    // when the sender has no such signal (the reason is Qt's warning).
    static bool connect(QObject *sender, const char *signal, std::function<void()> call);

private:
    SignalRelay(QObject *sender, std::function<void()> call);

private slots:
    void fire();

private:
    std::function<void()> call_;
};

} // namespace pictavo
