// The capture sound reaches a real sound server: a private PulseAudio with a null sink, whose
// monitor is recorded while the sound plays. What arrives must be the bundled pop: loud enough,
// and about as long as the clip.
#include "media/CaptureSound.h"

#include "../support/EventuallyTrue.h"
#include "../support/PrivateSoundServer.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::PrivateSoundServer;

TEST(CaptureSound, PlaysTheBundledPopThroughTheSoundServer) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_FAIL() << "pulseaudio is missing (scripts/install-deps --test installs it)";
    PrivateSoundServer server;
    ASSERT_TRUE(server.started());
    ASSERT_EVENTUALLY(server.answers(), 10000);
    // Qt's audio output reads the server address when it first connects.
    qputenv("PULSE_SERVER", server.address().toUtf8());

    QProcess recorder;
    recorder.setProcessEnvironment(server.clientEnvironment());
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("-d"), QStringLiteral("pictavo_test.monitor"),
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"),
                    QStringLiteral("--latency-msec=10")});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    QTest::qWait(400);

    // Asked before the sound is decoded: it plays once it is ready.
    CaptureSound &sound = CaptureSound::shared();
    sound.play();
    ASSERT_EVENTUALLY(sound.playing(), 5000);
    ASSERT_EVENTUALLY(!sound.playing(), 5000);
    QTest::qWait(1000);
    recorder.terminate();
    recorder.waitForFinished(3000);

    const QByteArray raw = recorder.readAllStandardOutput();
    int peak = 0, loud = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, raw.constData() + i, 2);
        const int level = std::abs(int(sample));
        peak = std::max(peak, level);
        if (level > 500)
            ++loud;
    }
    EXPECT_GT(peak, 8000) << raw.size() / 2 << " samples recorded";
    // The pop is 130 ms long and decays: part of it stands out of the silence, never more than
    // the clip (a sound that kept playing or played twice would).
    EXPECT_GT(loud, 44100 * 5 / 1000);
    EXPECT_LT(loud, 44100 * 140 / 1000);
}
