#pragma once

// The sound fixtures of the mix checks, made by ffmpeg once per test process.
#include "../sources/MediaFixtures.h"

namespace pictavo::test {

// base.mov: 10 s of picture with a 440 Hz tone only in 1.5–2.0 s and 4.0–4.5 s;
// picture.mov: 6.5 s of picture alone (what the frame loop writes); tone.wav: 10 s of an
// unbroken 440 Hz tone at half scale; steps.wav: 8 s whose tone rises 100 Hz each second;
// zeros.wav: 4 s of digital silence.
inline std::filesystem::path mixFixture(const char *name) {
    static const QString d = [] {
        static QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const QStringList runs[] = {
            {"-f", "lavfi", "-i", "testsrc2=d=10:s=64x48:r=30", "-f", "lavfi", "-i",
             "sine=f=440:r=48000:d=10,volume=0:enable='not(between(t,1.5,2)+between(t,4,4.5))'",
             "-c:v", "libx264", "-c:a", "pcm_s16le", d + "base.mov"},
            {"-f", "lavfi", "-i", "testsrc2=d=6.5:s=64x48:r=30", "-c:v", "libx264", "-bf", "2",
             d + "picture.mov"},
            {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=10", "-c:a", "pcm_f32le",
             d + "tone.wav"},
            {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*(200+100*floor(t))*t):s=48000:d=8", "-c:a",
             "pcm_f32le", d + "steps.wav"},
            {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "4", "-c:a", "pcm_f32le",
             d + "zeros.wav"},
        };
        for (const QStringList &args : runs) {
            const QString out = runTool("ffmpeg", QStringList{"-v", "error", "-y"} + args, true);
            if (out.startsWith("FAILED"))
                ADD_FAILURE() << out.toStdString();
        }
        return d;
    }();
    return std::filesystem::path(d.toStdString()) / name;
}

inline QString qpath(const std::filesystem::path &p) {
    return QString::fromStdString(p.string());
}

} // namespace pictavo::test
