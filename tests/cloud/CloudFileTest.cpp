/*
 * Checks the reading of one file object from JSON and two text helpers, with no server involved.
 * The reader is strict about the id, link and name, without which it returns nothing, and lenient
 * about the other fields, which fall back to defaults. The helpers are driven by tables that sit
 * on the boundaries where the answer changes.
 */
#include "cloud/CloudFile.h"
#include "cloud/CloudFileFormat.h"

#include <clocale>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Holds just the required fields. It is built anew on each call, so a test can alter its copy
// freely.
nlohmann::json fileObject() {
    return {{"id", "f1"}, {"url", "https://c.example/s/f1"}, {"name", "a.png"}};
}

TEST(CloudFile, TheReaderRefusesObjectsWithoutIdUrlOrNameAsTexts) {
    ASSERT_TRUE(CloudFile::fromJson(fileObject()));
    for (const char *key : {"id", "url", "name"}) {
        auto missing = fileObject();
        missing.erase(key);
        EXPECT_FALSE(CloudFile::fromJson(missing)) << key;
        auto wrong = fileObject();
        wrong[key] = 7;
        EXPECT_FALSE(CloudFile::fromJson(wrong)) << key;
    }
    EXPECT_FALSE(CloudFile::fromJson(nlohmann::json::array()));
}

TEST(CloudFile, MissingOrMistypedFieldsTakeTheirDefaults) {
    const auto bare = CloudFile::fromJson(fileObject());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->size, 0);
    EXPECT_EQ(bare->contentType, "");
    EXPECT_FALSE(bare->folder);
    EXPECT_EQ(bare->createdAt.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(bare->visibility, "public");
    EXPECT_FALSE(bare->uploader);
    EXPECT_TRUE(bare->mine);

    // Wrong types are not converted: the text \"12\" does not become the size 12. The result must
    // equal the bare file, and the ASSERT above rules out two empty optionals comparing equal.
    auto mistyped = fileObject();
    mistyped.update({{"size", "12"},
                     {"contentType", 3},
                     {"folder", 1},
                     {"visibility", false},
                     {"uploader", nlohmann::json::array()},
                     {"mine", "no"}});
    EXPECT_EQ(CloudFile::fromJson(mistyped), bare);

    auto full = fileObject();
    full.update({{"size", 1234},
                 {"contentType", "image/png"},
                 {"folder", "a/b"},
                 {"createdAt", 1700000000000LL},
                 {"visibility", "private"},
                 {"uploader", "bo@example.com"},
                 {"mine", false}});
    const auto read = CloudFile::fromJson(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size, 1234);
    EXPECT_EQ(read->contentType, "image/png");
    EXPECT_EQ(read->folder, "a/b");
    // Compared in UTC so that the machine's time zone cannot change the text.
    EXPECT_EQ(read->createdAt.toUTC().toString(Qt::ISODate), "2023-11-14T22:13:20Z");
    EXPECT_EQ(read->visibility, "private");
    EXPECT_EQ(read->uploader, "bo@example.com");
    EXPECT_FALSE(read->mine);
}

TEST(CloudFile, CreatedAtCountsOnlyAsWholeMilliseconds) {
    // The JSON type decides, not the value: 1700000000000.0 is whole but stored as a float, so it
    // gives 0. Negative integers are kept; -1000 is one second before the epoch.
    const struct {
        nlohmann::json value;
        qint64 ms;
    } cases[] = {
        {1700000000000LL, 1700000000000LL},
        {1.5, 0},
        {"x", 0},
        {1700000000000.0, 0},
        {-1000, -1000},
    };
    for (const auto &c : cases) {
        auto object = fileObject();
        object["createdAt"] = c.value;
        const auto read = CloudFile::fromJson(object);
        ASSERT_TRUE(read) << c.value;
        EXPECT_EQ(read->createdAt.toMSecsSinceEpoch(), c.ms) << c.value;
    }
}

TEST(CloudFiles, MimeTypeGoesByTheExtensionInAnyCase) {
    // Only the last extension counts, so a.png.zip is not an image, and a path that merely ends in
    // png without a dot has no extension.
    const struct {
        const char *file, *type;
    } cases[] = {
        {"a.png", "image/png"},
        {"a.JPG", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},
        {"a.gif", "image/gif"},
        {"a.webp", "image/webp"},
        {"a.tif", "image/tiff"},
        {"a.TIFF", "image/tiff"},
        {"a.heic", "image/heic"},
        {"clip.MOV", "video/quicktime"},
        {"a.mp4", "video/mp4"},
        {"a.webm", "video/webm"},
        {"notes.txt", "application/octet-stream"},
        {"noext", "application/octet-stream"},
        {"/d/png", "application/octet-stream"},
        {"a.png.zip", "application/octet-stream"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloudFiles::mimeType(c.file), c.type) << c.file;
}

TEST(CloudFiles, FmtBytesUsesBinaryUnitsAndAPointInEveryLocale) {
    // The unit is chosen before rounding. 1048575 is one byte short of a megabyte, so it stays in
    // KB and rounds up to 1024 KB; likewise 1073741823 gives 1024.0 MB. KB has no decimals, MB one
    // and GB two.
    const struct {
        std::int64_t n;
        const char *text;
    } cases[] = {
        {-5, "-5 B"},
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {5368709120LL, "5.00 GB"},
    };
    // A comma-decimal locale, where printf would write "1,0 MB".
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // When setlocale returns null the locale stays as it was, so the table is still checked.
    for (const auto &c : cases)
        EXPECT_EQ(CloudFiles::fmtBytes(c.n).toStdString(), c.text) << c.n;
    // The locale belongs to the whole process, so it must not stay German for later tests.
    std::setlocale(LC_NUMERIC, "C");
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: the locale case ran under C";
}

} // namespace
} // namespace pictavo
