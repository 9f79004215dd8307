/*
 * Ties a signal given by name to the relay's own slot, which runs the stored function.
 */
#include "foundation/SignalRelay.h"

#include <QByteArray>

namespace pictavo {

SignalRelay::SignalRelay(QObject *sender, std::function<void()> call)
    : QObject(sender), call_(std::move(call)) {}

bool SignalRelay::connect(QObject *sender, const char *signal, std::function<void()> call) {
    if (!sender || !signal)
        return false;
    auto *relay = new SignalRelay(sender, std::move(call));
    // What SIGNAL() and SLOT() would write: the method's kind before its signature.
    const QByteArray from = QByteArray::number(QSIGNAL_CODE) + signal;
    const QByteArray to = QByteArray::number(QSLOT_CODE) + "fire()";
    if (QObject::connect(sender, from.constData(), relay, to.constData()))
        return true;
    // The relay is already the sender's child, so without this a failed connect would leave it
    // allocated until the sender is destroyed.
    delete relay;
    return false;
}

void SignalRelay::fire() {
    call_();
}

} // namespace pictavo
