// The embedded document as other programs see it: pngcheck validates the file, exiftool and
// Pillow read the same Description text, ImageMagick finds the pixels unchanged; for a document
// put into a PNG and for pixels encoded with it.

#include "PayloadTestSupport.h"
#include "TestEnvironment.h"

#include "document/payload/PNGSidecar.h"
#include "document/payload/PngEncode.h"
#include "foundation/Base64.h"
#include "platform/PngText.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program`; with `outputFile`, its standard output goes there and is read back from it
// (tens of megabytes through a pipe to this process take long).
ToolRun run(const QString &program, const QStringList &args, const QString &outputFile = {}) {
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.closeWriteChannel();
    p.waitForFinished(120000);
    ToolRun result{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                   p.readAllStandardOutput(), p.readAllStandardError()};
    if (!outputFile.isEmpty()) {
        QFile f(outputFile);
        if (f.open(QIODevice::ReadOnly))
            result.out = f.readAll();
    }
    return result;
}

// Pillow of the system Python (python3-pil), not whatever python3 comes first on PATH.
QString systemPython() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                             : QStandardPaths::findExecutable("python3");
}

// The first of the tools, or Pillow, that this machine lacks.
std::optional<std::string> missingReader(std::initializer_list<const char *> tools) {
    for (const char *tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    if (run(systemPython(), {"-c", "import PIL"}).status != 0)
        return "python3-pil";
    return std::nullopt;
}

void save(const QByteArray &bytes, const fs::path &file) {
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(OutsideReaders, AgreeOnTheEmbeddedDocument) {
    if (const auto missing = missingReader({"pngcheck", "exiftool", "compare", "jq", "base64"}))
        GTEST_SKIP() << *missing << " is not installed";

    struct Case {
        const char *name;
        QByteArray base;
        double scale;
    };
    // The noise image is incompressible: its PNG is over 30 MB, its Description about 54 MB,
    // far beyond libpng's default chunk limit of 8 MB.
    const Case cases[] = {
        {"1x", test::makePng(320, 200), 1},
        {"2x", test::makePng(640, 400, false, 3), 2},
        {"30MB", test::makePng(3100, 3000, true), 1},
    };
    for (const auto &c : cases) {
        if (std::string_view(c.name) == "30MB") {
            ASSERT_GT(c.base.size(), 30'000'000);
        }
        const EditablePayload payload = test::payloadFor(c.base, c.scale);
        const std::string expected =
            Base64::encode(QByteArray::fromStdString(payload.toJson().dump()));
        // The document put into the PNG as it is, and the pixels encoded with it in one pass.
        struct Output {
            std::string name;
            QByteArray bytes;
        };
        std::vector<Output> outputs;
        outputs.push_back({c.name + std::string("-embedded"), //
                           PNGSidecar::embedOrThrow(payload, c.base)});
        if (std::string_view(c.name) != "30MB") // the same chunks as the one above
            outputs.push_back({c.name + std::string("-encoded"),
                               PNGSidecar::encodeOrThrow(payload, test::rgbaPixels(c.base))});
        const fs::path dir = test::tempHome();
        const fs::path original = dir / (std::string(c.name) + "-base.png");
        save(c.base, original);
        for (const Output &o : outputs) {
            SCOPED_TRACE(o.name);
            const fs::path embedded = dir / (o.name + ".png");
            save(o.bytes, embedded);
            const QString file = QString::fromStdString(embedded.string());

            const ToolRun check = run("pngcheck", {"-v", file});
            EXPECT_EQ(check.status, 0) << check.out.toStdString();
            EXPECT_TRUE(check.out.contains("tEXt")) << check.out.left(2000).toStdString();
            EXPECT_TRUE(check.out.contains("No errors detected"));

            const QString text = QString::fromStdString((dir / (o.name + ".txt")).string());
            const ToolRun exif = run("exiftool", {"-b", "-Description", file}, text);
            EXPECT_EQ(exif.status, 0) << exif.err.toStdString();
            EXPECT_TRUE(exif.out.toStdString() == expected) << "exiftool read another text";
            const ToolRun version =
                run("sh", {"-c", "base64 -d < \"$1\" | jq .version", "sh", text});
            EXPECT_EQ(version.out.trimmed(), "1") << version.err.toStdString();

            const ToolRun pil = run(systemPython(),
                                    {"-c",
                                     "import sys\nfrom PIL import Image, PngImagePlugin\n"
                                     "PngImagePlugin.MAX_TEXT_CHUNK = 1 << 30\n"
                                     "PngImagePlugin.MAX_TEXT_MEMORY = 1 << 30\n"
                                     "im = Image.open(sys.argv[1]); im.load()\n"
                                     "sys.stdout.write(im.text['Description'])",
                                     file},
                                    text);
            EXPECT_EQ(pil.status, 0) << pil.err.toStdString();
            EXPECT_TRUE(pil.out.toStdString() == expected) << "Pillow read another text";

            const ToolRun ae =
                run("compare",
                    {"-metric", "AE", QString::fromStdString(original.string()), file, "null:"});
            EXPECT_EQ(ae.status, 0) << ae.err.toStdString();
            EXPECT_EQ(ae.err.trimmed(), "0");
        }
    }
}

// Exports as other programs read them, small (one pass) and large (compressed in bands), kept
// and transient: pngcheck finds no error, Pillow decodes every row, ImageMagick finds the pixels
// of the original.
TEST(OutsideReaders, ReadTheExportsPixels) {
    if (const auto missing = missingReader({"pngcheck", "compare"}))
        GTEST_SKIP() << *missing << " is not installed";
    struct Case {
        const char *name;
        QByteArray base;
    };
    const Case cases[] = {
        {"small gradient", test::makePng(320, 200)},
        {"large gradient", test::makePng(2400, 1600)},
        {"large noise", test::makePng(1500, 1000, true, 7)},
    };
    const fs::path dir = test::tempHome();
    for (const Case &c : cases) {
        const fs::path original = dir / (std::string(c.name) + "-original.png");
        save(c.base, original);
        const QImage pixels = test::rgbaPixels(c.base);
        for (const PngEncode::Use use : {PngEncode::Use::kept, PngEncode::Use::transient}) {
            const std::string name =
                c.name + std::string(use == PngEncode::Use::kept ? "-kept" : "-transient");
            SCOPED_TRACE(name);
            const std::optional<QByteArray> png = PngEncode::encode(pixels, use);
            ASSERT_TRUE(png);
            const fs::path path = dir / (name + ".png");
            save(*png, path);
            const QString file = QString::fromStdString(path.string());
            const ToolRun check = run("pngcheck", {"-v", file});
            EXPECT_EQ(check.status, 0) << check.out.right(2000).toStdString();
            EXPECT_TRUE(check.out.contains("No errors detected"));
            const ToolRun pil =
                run(systemPython(), {"-c",
                                     "import sys\nfrom PIL import Image\n"
                                     "im = Image.open(sys.argv[1]); im.load()\n"
                                     "print(im.size[0], im.size[1], len(im.tobytes()))",
                                     file});
            EXPECT_EQ(pil.status, 0) << pil.err.toStdString();
            EXPECT_EQ(pil.out.trimmed().toStdString(),
                      std::to_string(pixels.width()) + " " + std::to_string(pixels.height()) + " " +
                          std::to_string(std::size_t(pixels.width()) * pixels.height() * 4));
            const ToolRun ae =
                run("compare",
                    {"-metric", "AE", QString::fromStdString(original.string()), file, "null:"});
            EXPECT_EQ(ae.status, 0) << ae.err.toStdString();
            EXPECT_EQ(ae.err.trimmed(), "0");
        }
    }
}
