#pragma once

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <optional>

namespace pictavo::test {

// Starts the program that takes drops (it prints "ready x y w h" once its window is on screen,
// then one line per dropped URL before it exits). The centre of its window, or none when it did
// not come up.
inline std::optional<QPoint> startDropReceiver(QProcess &receiver, const QString &program) {
    receiver.start(program, {});
    if (!receiver.waitForStarted() ||
        !QTest::qWaitFor([&] { return receiver.canReadLine(); }, 8000))
        return std::nullopt;
    const QStringList ready = QString::fromUtf8(receiver.readLine()).trimmed().split(' ');
    if (ready.size() != 5 || ready[0] != QStringLiteral("ready"))
        return std::nullopt;
    return QPoint(ready[1].toInt() + ready[3].toInt() / 2, ready[2].toInt() + ready[4].toInt() / 2);
}

// The URLs the receiver printed, once it has exited.
inline QStringList droppedURLs(QProcess &receiver) {
    QStringList got;
    for (const QByteArray &line : receiver.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            got << QString::fromUtf8(line);
    return got;
}

} // namespace pictavo::test
