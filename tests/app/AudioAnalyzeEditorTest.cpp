// "audioAnalyze" through the application's own wiring against a real editor in video mode: the
// levels of the project's mix, checked against ffmpeg mixing and measuring the same files.
#include "EditorControlFixture.h"
#include "app/ControlWiring.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

// ffmpeg's run: standard error (where its filters report), or "" when it failed.
QString ffmpeg(const QStringList &args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-nostats", "-y"} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

// The last "Overall" value of astats named `key` in ffmpeg's report.
double astatsValue(const QString &report, const QString &key) {
    const QRegularExpression re(QRegularExpression::escape(key) + QStringLiteral(": (\\S+)"));
    double value = NAN;
    for (auto it = re.globalMatch(report); it.hasNext();)
        value = it.next().captured(1).toDouble();
    return value;
}

class AudioAnalyzeEditorTest : public test::EditorControlFixture {
protected:
    // A 48 kHz stereo float WAV from an aevalsrc expression; empty when ffmpeg is missing.
    QString wav(const QString &name, const QString &expression, double seconds) {
        const QString path = dir.filePath(name);
        const QString src =
            QStringLiteral("aevalsrc=%1|%1:s=48000:d=%2").arg(expression).arg(seconds);
        if (ffmpeg({"-f", "lavfi", "-i", src, "-c:a", "pcm_f32le", path}).isNull())
            return {};
        return path;
    }
};

TEST_F(AudioAnalyzeEditorTest, LevelsOfTheMixMatchFfmpegMixingTheSameFiles) {
    // A −6 dBFS tone for 4 s, and one full-scale sample half a second into a second file that is
    // placed at 2 s at volume 0.8: the mix's peak is that sample, at 2.5 s.
    const QString tone = wav("tone.wav", "0.5*sin(2*PI*440*t)", 4);
    const QString click = wav("click.wav", "if(eq(n\\,24000)\\,1\\,0)", 1);
    if (tone.isEmpty() || click.isEmpty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(async({{"cmd", "blankVideo"}, {"dur", 5}})["ok"], true);
    ASSERT_EQ(send({{"cmd", "videoAddAudio"}, {"path", tone.toStdString()}})["ok"], true);
    ASSERT_EQ(send({{"cmd", "videoAddAudio"},
                    {"path", click.toStdString()},
                    {"t", 2},
                    {"volume", 0.8}})["ok"],
              true);

    // ffmpeg's own mix of the same files over the same five seconds.
    const QString mix = QStringLiteral(
        "[1:a]volume=0.8,adelay=2000:all=1[c];[0:a][c]amix=inputs=2:normalize=0:duration=longest,"
        "apad=whole_dur=5,atrim=0:5");
    const auto reference = [&](const QString &window) {
        return ffmpeg({"-i", tone, "-i", click, "-filter_complex",
                       mix + window + ",astats=measure_perchannel=none", "-f", "null", "-"});
    };
    const QString whole = reference("");
    ASSERT_FALSE(whole.isEmpty());
    const double peakDb = astatsValue(whole, "Peak level dB");
    const double rmsDb = astatsValue(whole, "RMS level dB");

    const json r = async({{"cmd", "audioAnalyze"}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    std::vector<std::string> keys;
    for (const auto &[k, v] : r.items())
        keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"clipPercent", "from", "gainToPeakMinus1dB",
                                              "masterVolume", "ok", "peak", "peakAt", "peakDb",
                                              "rms", "rmsDb", "sources", "to"}))
        << r.dump();
    EXPECT_EQ(r["from"], 0.0);
    EXPECT_EQ(r["to"], 5.0);
    EXPECT_EQ(r["sources"], 2);
    EXPECT_EQ(r["masterVolume"], 1.0);
    // Tolerances: the dB values are rounded to 0.1 (half of it either way), the linear values
    // agree to 0.1 %, the peak's time to one sample at 48 kHz.
    EXPECT_NEAR(r["peakDb"].get<double>(), peakDb, 0.051) << whole.toStdString();
    EXPECT_NEAR(r["rmsDb"].get<double>(), rmsDb, 0.051);
    EXPECT_NEAR(r["peak"].get<double>(), std::pow(10, peakDb / 20), 0.001);
    EXPECT_NEAR(r["peak"].get<double>(), 0.8, 0.001);
    EXPECT_NEAR(r["rms"].get<double>(), std::pow(10, rmsDb / 20), 0.001);
    EXPECT_NEAR(r["peakAt"].get<double>(), 2.5, 1.0 / 48000);
    EXPECT_EQ(r["clipPercent"], 0.0);
    EXPECT_NEAR(r["gainToPeakMinus1dB"].get<double>(), 0.891 / std::pow(10, peakDb / 20), 0.0011);

    // A window, by its aliases: "t1" absent reads "to"; measured on that second alone.
    const json window = async({{"cmd", "audioAnalyze"}, {"from", 1}, {"to", 2}});
    ASSERT_EQ(window["ok"], true) << window.dump();
    EXPECT_EQ(window["from"], 1.0);
    EXPECT_EQ(window["to"], 2.0);
    const QString second = reference(",atrim=1:2,asetpts=PTS-STARTPTS");
    EXPECT_NEAR(window["rmsDb"].get<double>(), astatsValue(second, "RMS level dB"), 0.051);
    EXPECT_NEAR(window["peakDb"].get<double>(), -6.0, 0.051);
    EXPECT_GE(window["peakAt"].get<double>(), 1.0);
    EXPECT_LT(window["peakAt"].get<double>(), 2.0);
}

TEST_F(AudioAnalyzeEditorTest, RangesAliasesAndFailures) {
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}}), (json{{"ok", false}, {"error", "no editor"}}));
    // A still picture's editor is not in video mode.
    QImage pixels(64, 48, QImage::Format_RGBA8888);
    pixels.fill(Qt::white);
    const QString still = dir.filePath("still.png");
    ASSERT_TRUE(pixels.save(still, "PNG"));
    const auto capture = CapturedImage::load(still.toStdString());
    ASSERT_TRUE(capture);
    AnnotationEditor::present(*capture);
    QCoreApplication::processEvents();
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}})["error"], "not video mode");
    test::closeEveryEditor();

    const QString tone = wav("tone.wav", "0.25*sin(2*PI*440*t)", 5);
    if (tone.isEmpty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(async({{"cmd", "blankVideo"}, {"dur", 5}})["ok"], true);
    // Without any sound the mix is silent, not an error.
    const json silent = async({{"cmd", "audioAnalyze"}});
    EXPECT_EQ(silent["silent"], true) << silent.dump();
    EXPECT_EQ(silent["sources"], 0);
    ASSERT_EQ(send({{"cmd", "videoAddAudio"}, {"path", tone.toStdString()}})["ok"], true);

    // "t0" wins over "from"; a "t0" that is no number is 0, and "from" is not read then.
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}, {"t0", 2}, {"from", 4}})["from"], 2.0);
    const json text = async({{"cmd", "audioAnalyze"}, {"t0", "x"}, {"from", 3}, {"t1", 1}});
    EXPECT_EQ(text["from"], 0.0) << text.dump();
    EXPECT_EQ(text["to"], 1.0);
    // Beyond the end: held to the output; an unknown key is reported.
    const json held = async({{"cmd", "audioAnalyze"}, {"t0", -3}, {"t1", 60}, {"loud", 1}});
    EXPECT_EQ(held["from"], 0.0);
    EXPECT_EQ(held["to"], 5.0);
    EXPECT_EQ(held["ignoredKeys"], json::array({"loud"}));
    EXPECT_NEAR(held["peakDb"].get<double>(), -12.0, 0.051);
    // 0.05 s or less is no range; the length is written as a decimal.
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}, {"t0", 4.96}}),
              (json{{"ok", false}, {"error", "range is empty (output duration 5.0s)"}}));
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}, {"t0", 6}})["error"],
              "range is empty (output duration 5.0s)");

    // The clip's file gone from the disk: a failure naming it, never a silent mix.
    ASSERT_TRUE(QFile::remove(tone));
    EXPECT_EQ(async({{"cmd", "audioAnalyze"}}),
              (json{{"ok", false},
                    {"error", LE(QString::fromUtf8("音声を読み込めませんでした: %@"),
                                 QStringLiteral("tone.wav"))
                                  .toStdString()}}));
}

} // namespace
