// The fuzz checks of the package's captions and document (fuzz/video/CaptionsCheck.h) over their
// seed corpora and a few hundred inputs drawn here: each aborts the test run on a fault.
#include "CaptionsCheck.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The corpus's files, then `drawn` inputs of a fixed generator.
std::vector<QByteArray> inputs(const char *corpus, int drawn) {
    std::vector<QByteArray> out;
    const QDir dir(QStringLiteral(PICTAVO_VIDEO_FUZZ_DIR "/") + QLatin1String(corpus));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.push_back(f.readAll());
    }
    std::uint32_t seed = 152;
    for (int k = 0; k < drawn; ++k) {
        QByteArray bytes(64 + k % 400, '\0');
        for (char &c : bytes) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        out.push_back(bytes);
    }
    return out;
}

} // namespace

TEST(ExportFuzzChecks, CaptionsReadBackAsTheirCues) {
    const auto all = inputs("captions-corpus", 400);
    ASSERT_GT(all.size(), 400u);
    for (const QByteArray &bytes : all)
        pictavo::fuzz::checkSubRipRoundTrip(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                            std::size_t(bytes.size()));
}

TEST(ExportFuzzChecks, DocumentsAreWellFormedAndValid) {
    const auto all = inputs("fcpxml-corpus", 200);
    ASSERT_GT(all.size(), 200u);
    for (const QByteArray &bytes : all)
        pictavo::fuzz::checkFcpxmlDocument(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                           std::size_t(bytes.size()),
                                           PICTAVO_VIDEO_TEST_DIR "/fcpxml/fcpxml-1.10-subset.dtd");
}
