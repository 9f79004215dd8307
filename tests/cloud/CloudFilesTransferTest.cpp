// Downloads, movie thumbnails and a connection lost in the middle of an upload, against the fake
// service over TLS.
#include "CloudCallWait.h"
#include "FakeCloud.h"
#include "TestEnvironment.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "cloud/CloudVideoThumb.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using CloudFiles::Space;
using Kind = CloudFiles::UploadError::Kind;

// The result comes through a callback, so the event loop is spun until it arrives, for up to 120
// s. On a timeout the EXPECT records the failure but does not stop the test. The server error
// returned then gives the caller a value to inspect instead of an empty optional.
CloudFiles::Result<CloudFile> uploadFileAndWait(const fs::path &file) {
    std::optional<CloudFiles::Result<CloudFile>> got;
    CloudFiles::uploadFile(file, std::nullopt, Space::personal, [&](auto r) { got = r; });
    EXPECT_TRUE(test::spinUntil([&] { return got.has_value(); }, 120));
    return got.value_or(CloudFiles::UploadError::server(QStringLiteral("no completion")));
}

// Gives lowercase hex, the form the fake's bodySha256 is compared with below. A file that cannot
// be opened gives an empty string.
std::string sha256Of(const fs::path &file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex().toStdString();
}

// What `identify` (ImageMagick) reads: "JPEG 270x480".
std::string identify(const fs::path &file) {
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"),
                                         QString::fromStdString(file.string())});
    // If the program is absent or takes longer than 30 s, the output stays empty and the caller's
    // comparison fails.
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toStdString();
}

// With -y an output file left by an earlier run is overwritten without a question, which would
// otherwise stall the process. Success takes all three conditions: finished within 120 s, not
// crashed, and exit code 0, since the exit code means nothing after a crash.
bool ffmpeg(const QStringList &arguments) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A 1920 × 1080 test picture stored as it was filmed, with a display matrix that turns it a
// quarter (the matrix is written when the stream is copied, not when it is encoded).
fs::path rotatedMovie(const fs::path &folder) {
    const fs::path plain = folder / "plain.mp4";
    const fs::path out = folder / "turned.mp4";
    // The && skips the copy when the encoding failed. An empty path tells the caller that either
    // step went wrong.
    const bool made =
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=size=1920x1080:rate=10:duration=1"),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), QString::fromStdString(plain.string())}) &&
        ffmpeg({QStringLiteral("-i"), QString::fromStdString(plain.string()), QStringLiteral("-c"),
                QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                QStringLiteral("rotate=90"), QString::fromStdString(out.string())});
    return made ? out : fs::path();
}

class CloudFilesTransferTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
        fake.configure({{"anyToken", true}});
        // CloudFiles::download takes no token argument, so the one it sends has to come from this
        // keychain item.
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        folder = test::tempHome() / "cloud-transfer";
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The token and the base override belong to the process and not to the fixture, so the
        // next test would inherit them if they stayed.
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    test::FakeCloud fake;
    fs::path folder;
};

TEST_F(CloudFilesTransferTest, ADownloadReadsTheRawContentAndTheTokenStaysAtTheCloudsOrigin) {
    const auto up = test::sendAndWait(CloudFiles::upload("RAW-BYTES", "a.png", "image/png", "tok",
                                                         std::nullopt, Space::personal));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(up));
    const CloudFile file = std::get<CloudFile>(up);

    const auto got = test::sendAndWait(CloudFiles::download(file));
    ASSERT_TRUE(std::holds_alternative<std::string>(got));
    EXPECT_EQ(std::get<std::string>(got), "RAW-BYTES");
    auto sent = fake.requests("/s/" + file.id + "/raw");
    // Exactly one request must be recorded here, or index 0 might not be this download.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("Authorization", ""), "Bearer tok");

    // The same fake under another name is another origin: it gets no token.
    CloudFile elsewhere = file;
    elsewhere.url =
        "https://localhost:" + fake.origin().substr(fake.origin().rfind(':') + 1) + "/s/" + file.id;
    const auto other = test::sendAndWait(CloudFiles::download(elsewhere));
    ASSERT_TRUE(std::holds_alternative<std::string>(other));
    sent = fake.requests("/s/" + file.id + "/raw");
    // The fake's record grows, so the second download is at index 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[1]["headers"].contains("Authorization"));

    // The texts compared below are Japanese, so the language is set before any error is described.
    L10n::shared().setLanguage(AppLanguage::ja);
    // A file: link parses well enough as a URL, so it is the scheme that gets it refused. It gives
    // the same text as a string that is no link.
    const struct {
        const char *url;
        const char *text;
    } failures[] = {
        {"not a link", "URL が不正です"},
        {"file:///etc/passwd", "URL が不正です"},
        {"", "URL が不正です"},
    };
    for (const auto &f : failures) {
        // Each case starts from the good file and changes the link alone, so nothing else can
        // cause the refusal.
        CloudFile bad = file;
        bad.url = f.url;
        const auto r = test::sendAndWait(CloudFiles::download(bad));
        ASSERT_TRUE(std::holds_alternative<CloudFiles::UploadError>(r)) << f.url;
        EXPECT_EQ(std::get<CloudFiles::UploadError>(r).localizedDescription().toStdString(),
                  f.text);
    }
    CloudFile gone = file;
    // This link is well formed and on the right origin, so the failure comes from the answer. Its
    // text is therefore the one for a failed download and not the one for a bad URL.
    gone.url = fake.origin() + "/s/missing";
    const auto r = test::sendAndWait(CloudFiles::download(gone));
    ASSERT_TRUE(std::holds_alternative<CloudFiles::UploadError>(r));
    EXPECT_EQ(std::get<CloudFiles::UploadError>(r).localizedDescription().toStdString(),
              "ダウンロードに失敗しました");
}

TEST_F(CloudFilesTransferTest, AMovieGetsAnUprightThumbnailAndAFailedThumbnailStillYieldsTheFile) {
    const fs::path movie = rotatedMovie(folder);
    ASSERT_FALSE(movie.empty()) << "ffmpeg could not make the test movie";
    const auto jpeg = CloudFiles::makeVideoThumbJPEG(movie);
    ASSERT_TRUE(jpeg);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(*jpeg), "JPG");
    // Turned upright, 1920 × 1080 becomes 1080 × 1920, and a quarter of that is 270 × 480. A
    // thumbnail that ignored the display matrix would be 480 × 270.
    EXPECT_EQ(picture.size(), QSize(270, 480));

    const auto r = uploadFileAndWait(movie);
    ASSERT_TRUE(std::holds_alternative<CloudFile>(r));
    const CloudFile &file = std::get<CloudFile>(r);
    EXPECT_EQ(file.contentType, "video/mp4");
    // There is no wait between the completion and this look at the record, so the thumbnail must
    // be sent before the completion runs.
    const auto thumbs = fake.requests("/api/cloud/files/" + file.id + "/thumb");
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_EQ(thumbs[0]["headers"].value("Content-Type", ""), "image/jpeg");
    // This reads the copy the service stored, with a program outside Qt, so an error in Qt's own
    // JPEG reading cannot hide a bad file.
    EXPECT_EQ(identify(fake.stateFolder() / ("thumb-" + file.id + ".jpg")), "JPEG 270x480");

    // The thumbnail refused: the upload still succeeds with its link.
    fake.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files/f2/thumb", {{"status", 500}}}}}});
    // The ids count up over the whole test: f2 for this upload, f3 for the picture, f4 for the
    // broken movie. An upload added above would shift them, and the checks for an empty record
    // below would then look at the wrong file and pass for no reason.
    const auto again = uploadFileAndWait(movie);
    ASSERT_TRUE(std::holds_alternative<CloudFile>(again));
    EXPECT_EQ(std::get<CloudFile>(again).id, "f2");
    EXPECT_EQ(fake.requests("/api/cloud/files/f2/thumb").size(), 1u);

    // A picture is no movie: no thumbnail is made or sent.
    const fs::path png = folder / "still.png";
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(png.string()));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(uploadFileAndWait(png)));
    EXPECT_TRUE(fake.requests("/api/cloud/files/f3/thumb").empty());
    // A movie file that holds no movie gives no thumbnail, and the file is uploaded anyway.
    const fs::path broken = folder / "broken.mov";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // upload reads them.
    std::ofstream(broken, std::ios::binary) << "not a movie";
    // Asked directly first, so the missing request below is known to follow from there being no
    // picture.
    EXPECT_FALSE(CloudFiles::makeVideoThumbJPEG(broken));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(uploadFileAndWait(broken)));
    EXPECT_TRUE(fake.requests("/api/cloud/files/f4/thumb").empty());
}

TEST_F(CloudFilesTransferTest, AConnectionLostHalfwayLosesNothingAndTheRetrySucceeds) {
    const fs::path file = folder / "big.mov";
    {
        // The file is 50 MiB and the reset comes at 25 MiB, so half of the body is still unsent.
        // The inner scope frees this buffer before the upload begins.
        std::string data(50 << 20, '\0');
        // The first byte of each 4096-byte block holds the block's number modulo 256. Block 257
        // gets 1, for example. A run of zeros alone would give the same hash if blocks were sent
        // in the wrong order.
        for (std::size_t i = 0; i < data.size(); i += 4096)
            data[i] = char(i / 4096);
        std::ofstream(file, std::ios::binary) << data;
    }
    const std::string before = sha256Of(file);
    fake.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/upload", {{"resetAt", 25 << 20}}}}}});
    const auto failed = uploadFileAndWait(file);
    ASSERT_TRUE(std::holds_alternative<CloudFiles::UploadError>(failed));
    // A lost connection is reported as a server error; it has no kind of its own here.
    EXPECT_EQ(std::get<CloudFiles::UploadError>(failed).kind(), Kind::server);
    EXPECT_FALSE(std::get<CloudFiles::UploadError>(failed).localizedDescription().isEmpty());
    EXPECT_EQ(sha256Of(file), before);
    // The listing shows that the half that did arrive did not become a file on the service.
    const auto listed = test::sendAndWait(CloudFiles::list(Space::personal));
    ASSERT_TRUE(std::holds_alternative<CloudFiles::Listing>(listed));
    EXPECT_TRUE(std::get<CloudFiles::Listing>(listed).files.empty());

    // Configuring again without routes drops the reset rule, so the same path now accepts the
    // upload.
    fake.configure({{"anyToken", true}});
    const auto retried = uploadFileAndWait(file);
    ASSERT_TRUE(std::holds_alternative<CloudFile>(retried));
    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    // The hash of the request body equals the hash of the file, so the body is the bare file
    // content with no envelope around it.
    EXPECT_EQ(sent[0].value("bodySha256", ""), before);
    EXPECT_EQ(sha256Of(file), before);
}

} // namespace
} // namespace pictavo
