// A capture request to its editor window on screen: `captureArea` of the whole 1920x1080 screen
// sent over the started program's control server (the editor set to open after a capture), from
// the request's write to the editor window's MapNotify on the root window (watched for while the
// reply is awaited); the reply's arrival beside it. Each round closes the editor over the same
// connection before the next. Goal: the window shown within 300 ms at p95. Needs an X display
// without a window manager:
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./capture_editor_bench [--rounds N] [--program PATH]
// (--program: another build of pictavo, for a before and after)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "MapWatch.h"
#include "shared/Percentile.h"

using pictavo::bench::MapWatch;
using pictavo::bench::quantile;

namespace {

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One JSON line per request, one per reply.
class Client {
public:
    bool connectTo(quint16 port, int limitMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            socket_.connectToHost(QHostAddress::LocalHost, port);
            if (socket_.waitForConnected(1000))
                return true;
            socket_.abort();
            QThread::msleep(100);
        }
        return false;
    }
    void send(const QJsonObject &request) {
        socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        socket_.flush();
    }
    std::optional<QJsonObject> reply(int limitMs) {
        QElapsedTimer t;
        t.start();
        while (!buffer_.contains('\n')) {
            if (t.elapsed() > limitMs || !socket_.waitForReadyRead(int(limitMs - t.elapsed())))
                return std::nullopt;
            buffer_ += socket_.readAll();
        }
        const qsizetype end = buffer_.indexOf('\n');
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }
    std::optional<QJsonObject> call(const QJsonObject &request, int limitMs = 30000) {
        send(request);
        return reply(limitMs);
    }

private:
    QTcpSocket socket_;
    QByteArray buffer_;
};

// A home where the onboarding is done and a capture opens the editor, not the overlay.
bool prepareHome(const QTemporaryDir &home) {
    const QString folder = home.path() + QStringLiteral("/.config/com.zantrel.Pictavo");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/defaults.json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"onboardingCompleted": true, "openEditorAfterCapture": true,
                   "showOverlayAfterCapture": false})");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int rounds = 20;
    QString pictavo = QStringLiteral(PICTAVO_PROGRAM);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program") == 0)
            pictavo = QString::fromLocal8Bit(argv[i + 1]);
    }
    MapWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "capture_editor_bench: no X display (run it under xvfb-run)\n");
        return 1;
    }
    QTemporaryDir home;
    if (!prepareHome(home)) {
        std::fprintf(stderr, "capture_editor_bench: cannot write the settings\n");
        return 1;
    }
    const quint16 port = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(key));
    env.insert(QStringLiteral("PICTAVO_CONTROL_PORT"), QString::number(port));
    env.insert(QStringLiteral("PICTAVO_CONTROL_AUTH"), QStringLiteral("off"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(pictavo, {});
    const auto stop = [&program] {
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    };
    Client client;
    if (!client.connectTo(port, 30000) || !client.call({{"cmd", "ping"}})) {
        std::fprintf(stderr, "capture_editor_bench: the control server does not answer\n");
        stop();
        return 1;
    }
    QThread::msleep(1500); // the tray's first windows settle

    const QJsonObject capture{{"cmd", "captureArea"}, {"x", 0}, {"y", 0}, {"w", 1920}, {"h", 1080}};
    std::vector<double> replied, shown;
    int editorsLeft = 0;
    for (int round = -1; round < rounds; ++round) { // round -1 warms up, uncounted
        watch.drain();
        QElapsedTimer clock;
        clock.start();
        // The window is watched for while the reply is awaited, on a thread of its own: the map
        // may come before the reply (the reply waits for the file to be written), and an event
        // read only after the reply would be timed at the reply.
        std::optional<double> mapped;
        std::thread watcher([&] {
            mapped = watch.waitFor({QStringLiteral("Markup"), {}}, clock, 10000);
        });
        const auto reply = client.call(capture);
        const double replyMs = double(clock.nsecsElapsed()) / 1e6;
        watcher.join();
        if (!reply || !reply->value(QStringLiteral("ok")).toBool()) {
            std::fprintf(stderr, "capture_editor_bench: captureArea failed: %s\n",
                         reply ? QJsonDocument(*reply).toJson(QJsonDocument::Compact).constData()
                               : "no reply");
            stop();
            return 1;
        }
        if (!mapped) {
            std::fprintf(stderr, "capture_editor_bench: no editor window within 10 s\n");
            stop();
            return 1;
        }
        if (round >= 0) {
            replied.push_back(replyMs);
            shown.push_back(*mapped);
        }
        client.call({{"cmd", "close"}});
        QThread::msleep(300);
        if (const auto count = client.call({{"cmd", "editorCount"}}))
            editorsLeft = count->value(QStringLiteral("count")).toInt();
    }
    stop();
    std::printf("captureArea 1920x1080 over the control server to the editor window mapped, "
                "%d rounds\n",
                rounds);
    std::printf("window shown  median %7.1f ms  p95 %7.1f ms  (min %.1f, max %.1f; goal p95 300)\n",
                quantile(shown, 0.5), quantile(shown, 0.95), quantile(shown, 0),
                quantile(shown, 1));
    std::printf("reply         median %7.1f ms  p95 %7.1f ms\n", quantile(replied, 0.5),
                quantile(replied, 0.95));
    if (editorsLeft > 0)
        std::printf("note: %d editor(s) still open after the last close\n", editorsLeft);
    return 0;
}
