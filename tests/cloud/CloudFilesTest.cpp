/*
 * Runs the cloud file calls end to end against a fake service: upload, replace, listing, moving,
 * sharing, folders and deletion. Functions such as list and upload only form a Call; sending it is
 * a separate step, mostly done by sendAndWait, which returns either the value or an UploadError.
 * uploadFile differs in that it sends by itself and reports through a callback. The fixture sets
 * up the state these calls draw on, a stored token and the endpoint base, and clears both
 * afterwards. Tests check the returned result and also the requests the fake recorded, since
 * several rules are about what must not be sent.
 */
#include "cloud/CloudFiles.h"
#include "CloudCallWait.h"
#include "FakeCloud.h"
#include "TestEnvironment.h"
#include "WatchedGate.h"
#include "cloud/CloudAccount.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTimer>
#include <atomic>
#include <thread>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using CloudFiles::Space;
using Kind = CloudFiles::UploadError::Kind;

// A copy: the results compared are often temporaries.
template <class T> CloudFiles::UploadError errorOf(const CloudFiles::Result<T> &r) {
    // A success is turned into an error reading \"succeeded\", so callers can compare or print the
    // outcome without looking into the variant first.
    const auto *error = std::get_if<CloudFiles::UploadError>(&r);
    return error ? *error : CloudFiles::UploadError::server(QStringLiteral("succeeded"));
}

// The descriptions are compared in English; the language before is put back.
struct InEnglish {
    // Initialised before the constructor body runs, so it holds the language from before the
    // switch to English.
    AppLanguage before = L10n::shared().language();
    InEnglish() { L10n::shared().setLanguage(AppLanguage::en); }
    // Runs on an early return from a failed ASSERT too, so the language is put back either way.
    ~InEnglish() { L10n::shared().setLanguage(before); }
};

// Upload is given its token by the caller, while list, replace and the other calls that take none
// rely on the stored one. Both use \"tok\" here, and the fake is told to accept any token.
class CloudFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
        fake.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    }
    // Token and base live outside the fixture and would otherwise carry over into the next test.
    void TearDown() override {
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    // Forms the upload without sending it. The content type is image/png whatever the name says,
    // so a name like big.mov does not change it.
    CloudFiles::Call<CloudFile> uploadOf(std::string data, const std::string &name = "a.png",
                                         std::optional<std::string> folder = std::nullopt,
                                         Space space = Space::personal) {
        return CloudFiles::upload(std::move(data), name, "image/png", "tok", folder, space);
    }
    test::FakeCloud fake;
};

TEST_F(CloudFilesTest, AnUploadReturnsTheShareLinkAndTheListingShowsIt) {
    // The name has spaces and non-ASCII letters to force encoding. In the header 日 becomes its
    // three UTF-8 bytes %E6%97%A5, while the listing further down must give the readable name
    // back.
    const auto r = test::sendAndWait(uploadOf("PNGDATA", "a b 日本.png", "Work/2024"));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(r)) << errorOf(r).what();
    const CloudFile &file = std::get<CloudFile>(r);
    EXPECT_EQ(file.url, fake.origin() + "/s/" + file.id);
    EXPECT_EQ(file.size, 7);
    EXPECT_EQ(file.folder, "Work/2024");
    EXPECT_TRUE(file.mine);

    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    const auto &headers = sent[0]["headers"];
    EXPECT_EQ(headers.value("X-File-Name", ""), "a%20b%20%E6%97%A5%E6%9C%AC.png");
    EXPECT_EQ(headers.value("X-Folder", ""), "Work/2024");
    EXPECT_EQ(headers.value("Authorization", ""), "Bearer tok");
    EXPECT_EQ(headers.value("Content-Type", ""), "image/png");
    // The personal space is expressed by leaving the header out; a team upload sends it with the
    // value 1.
    EXPECT_FALSE(headers.contains("X-Team"));

    const auto listed = test::sendAndWait(CloudFiles::list(Space::personal));
    ASSERT_TRUE(std::holds_alternative<CloudFiles::Listing>(listed)) << errorOf(listed).what();
    const auto &listing = std::get<CloudFiles::Listing>(listed);
    ASSERT_EQ(listing.files.size(), 1u);
    EXPECT_EQ(listing.files[0].name, "a b 日本.png");
    EXPECT_EQ(listing.files[0].id, file.id);
    EXPECT_EQ(listing.used, 7);
    // 5 GiB, or 5368709120 bytes. The LL suffix is needed because the shift would overflow a
    // 32-bit int.
    EXPECT_EQ(listing.limit, 5LL << 30);
}

TEST_F(CloudFilesTest, HeaderValuesCarryNoControlCharacters) {
    // A raw CR LF would end the header line and let the rest pass as a header of its own. Encoded
    // as %0D%0A it stays part of the value, and the colon and hyphen may remain as they are.
    EXPECT_EQ(CloudFiles::encodeHeaderValue("a\r\nX-Evil: 1"), "a%0D%0AX-Evil:%201");
    EXPECT_EQ(CloudFiles::encodeHeaderValue("!$&'()*+,-./:;=?@_~azAZ09"),
              "!$&'()*+,-./:;=?@_~azAZ09");
    // The percent sign is encoded as well; otherwise a name containing a literal %20 could not be
    // told from an encoded space.
    EXPECT_EQ(CloudFiles::encodeHeaderValue("%\"#<>[]\\^`{|}"),
              "%25%22%23%3C%3E%5B%5D%5C%5E%60%7B%7C%7D");

    // The folder is a present but empty string, which is a different input from nullopt yet must
    // also send no folder header.
    test::sendAndWait(uploadOf("x", "evil\r\nX-Team: 1.png", std::string(), Space::personal));
    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("X-File-Name", ""), "evil%0D%0AX-Team:%201.png");
    EXPECT_FALSE(sent[0]["headers"].contains("X-Team"));
    // An empty folder is the top level: no header.
    EXPECT_FALSE(sent[0]["headers"].contains("X-Folder"));
}

TEST_F(CloudFilesTest, TheSizeLimitIsExactAndNothingLargerIsSent) {
    std::string body(CloudFiles::maxFileBytes, 'p');
    // One odd byte makes the hash depend on position: in a body of equal bytes, two swapped or
    // shifted pieces would go unnoticed.
    body[12345] = 'q';
    const std::string expected =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    // The body is copied into the call because it is needed again below, one byte longer.
    const auto whole = test::sendAndWait(uploadOf(body, "big.mov"));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(whole)) << errorOf(whole).what();
    auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("bodyLength", 0LL), CloudFiles::maxFileBytes);
    EXPECT_EQ(sent[0].value("bodySha256", ""), expected);

    // Now maxFileBytes + 1. The refusal must come before sending, so the fake's count stays at
    // one.
    body.push_back('!');
    EXPECT_EQ(errorOf(test::sendAndWait(uploadOf(body, "big.mov"))).kind(), Kind::fileTooLarge);
    EXPECT_EQ(fake.requests("/api/cloud/upload").size(), 1u);
}

TEST_F(CloudFilesTest, UploadStatusesBecomeTheirErrors) {
    // Status 413 has two meanings: with the error storage_full it reports the used and allowed
    // space, and with any other body, or none, it means the file is too large. A 201 without a
    // link is still a failure, since there would be nothing to share. A lost connection shares the
    // server kind and differs only in its text.
    const struct {
        const char *name;
        nlohmann::json route;
        Kind kind;
        const char *text; // the English description; empty: not compared
    } cases[] = {
        {"401", {{"status", 401}}, Kind::notSignedIn, "Not signed in to the cloud"},
        {"storage full",
         {{"status", 413},
          {"body", {{"error", "storage_full"}, {"used", 5LL << 30}, {"limit", 5LL << 30}}}},
         Kind::storageFull,
         "Cloud storage is full (5.00 GB / 5.00 GB)"},
        {"413 empty",
         {{"status", 413}, {"raw", ""}},
         Kind::fileTooLarge,
         "Exceeds the 100 MB per-file limit"},
        {"413 other error", {{"status", 413}, {"body", {{"error", "x"}}}}, Kind::fileTooLarge, ""},
        {"201 without url",
         {{"status", 201}, {"body", {{"id", "f9"}}}},
         Kind::server,
         "Upload failed (201)"},
        {"500", {{"status", 500}}, Kind::server, "Upload failed (500)"},
        {"reset", {{"reset", true}}, Kind::server, "Connection failed"},
    };
    // Needed because the table holds English texts; it stays in force until the test ends.
    InEnglish english;
    for (const auto &c : cases) {
        fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/upload", c.route}}}});
        const auto error = errorOf(test::sendAndWait(uploadOf("data")));
        EXPECT_EQ(error.kind(), c.kind) << c.name;
        // Looks at the first character, so an empty text skips the comparison.
        if (*c.text) {
            EXPECT_EQ(error.localizedDescription().toStdString(), c.text) << c.name;
        }
    }
}

TEST_F(CloudFilesTest, ReplaceNeedsATokenFirstAndFormsTheLinkWhenNoneComes) {
    Keychain::remove(CloudAccount::tokenItem);
    // One byte over the limit, so both checks could refuse it. Without a token the answer is
    // notSignedIn, and with one it is fileTooLarge, which shows that the token is checked first.
    const std::string big(CloudFiles::maxFileBytes + 1, 'x');
    EXPECT_EQ(
        errorOf(test::sendAndWait(CloudFiles::replace("f1", big, "a.png", "image/png"))).kind(),
        Kind::notSignedIn);
    Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    EXPECT_EQ(
        errorOf(test::sendAndWait(CloudFiles::replace("f1", big, "a.png", "image/png"))).kind(),
        Kind::fileTooLarge);
    // Both refusals happened locally.
    EXPECT_TRUE(fake.requests().empty());

    // The answer is an empty object, so the result must be put together from what the caller
    // knows: the link from the origin and the id f1, the size from the three bytes of \"NEW\".
    fake.configure({{"anyToken", true},
                    {"routes", {{"/api/cloud/files/f1", {{"status", 200}, {"raw", "{}"}}}}}});
    const auto r = test::sendAndWait(CloudFiles::replace("f1", "NEW", "a.png", "image/png"));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(r)) << errorOf(r).what();
    EXPECT_EQ(std::get<CloudFile>(r).url, fake.origin() + "/s/f1");
    EXPECT_EQ(std::get<CloudFile>(r).size, 3);
    const auto sent = fake.requests("/api/cloud/files/f1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("method", ""), "PUT");
    EXPECT_EQ(sent[0].value("body", ""), "NEW");
}

TEST_F(CloudFilesTest, ListingFailuresAndTheTeamSpace) {
    InEnglish english;
    // No team at the fake: 403.
    EXPECT_EQ(errorOf(test::sendAndWait(CloudFiles::list(Space::team))).localizedDescription(),
              "Not a member of any team");
    // The space travels in the query. back() takes the latest request, as the fake keeps them in
    // order.
    EXPECT_EQ(fake.requests("/api/cloud/files").back().value("query", ""), "space=team");

    // A 200 alone is not enough: without an array under \"files\" the answer counts as a failure,
    // not as an empty listing, so a garbled answer cannot look like an empty cloud.
    const struct {
        const char *name;
        nlohmann::json route;
        Kind kind;
        const char *text;
    } cases[] = {
        {"no files",
         {{"status", 200}, {"body", {{"folders", {"a"}}}}},
         Kind::server,
         "Failed to get the list"},
        {"files not a list",
         {{"status", 200}, {"body", {{"files", "x"}}}},
         Kind::server,
         "Failed to get the list"},
        {"401", {{"status", 401}}, Kind::notSignedIn, "Not signed in to the cloud"},
        {"500", {{"status", 500}}, Kind::server, "Failed to get the list"},
    };
    for (const auto &c : cases) {
        fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/files", c.route}}}});
        const auto error = errorOf(test::sendAndWait(CloudFiles::list(Space::personal)));
        EXPECT_EQ(error.kind(), c.kind) << c.name;
        EXPECT_EQ(error.localizedDescription().toStdString(), c.text) << c.name;
    }

    // An answer nested deeper than any listing is no listing: refused, never built into a tree
    // that a copy would walk one stack frame per level (200,000 levels overflowed the stack).
    const std::string deep =
        R"({"files":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    fake.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files", {{"status", 200}, {"raw", deep}}}}}});
    EXPECT_EQ(errorOf(test::sendAndWait(CloudFiles::list(Space::personal)))
                  .localizedDescription()
                  .toStdString(),
              "Failed to get the list");

    // Unreadable entries are skipped, order kept, missing figures are 0.
    fake.configure({{"anyToken", true},
                    {"routes",
                     {{"/api/cloud/files",
                       {{"status", 200},
                        {"body",
                         {{"files",
                           {{{"id", "1"}, {"url", "u1"}, {"name", "a"}},
                            {{"id", "2"}, {"url", "u2"}},
                            7,
                            {{"id", "3"}, {"url", "u3"}, {"name", "c"}}}},
                          {"folders", {"x", 3, "y"}}}}}}}}});
    // Of the four entries, the second lacks a name and the third is a bare number, so only ids 1
    // and 3 remain. The number among the folders is dropped in the same way.
    const auto listed = test::sendAndWait(CloudFiles::list(Space::personal));
    ASSERT_TRUE(std::holds_alternative<CloudFiles::Listing>(listed));
    const auto &listing = std::get<CloudFiles::Listing>(listed);
    ASSERT_EQ(listing.files.size(), 2u);
    EXPECT_EQ(listing.files[0].id, "1");
    EXPECT_EQ(listing.files[1].id, "3");
    EXPECT_EQ(listing.folders, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(listing.used, 0);
    EXPECT_EQ(listing.limit, 0);
}

// A listing of 200,000 files (about 20 MB) is read on a worker: the main thread, which the
// window needs, goes on serving its timers while the answer is parsed.
TEST_F(CloudFilesTest, ALargeListingIsReadOffTheMainThread) {
    std::string body = R"({"folders":["a"],"used":1,"limit":2,"files":[)";
    for (int i = 0; i < 200000; ++i) {
        // A comma goes before every entry but the first, since JSON allows no trailing comma.
        if (i)
            body += ',';
        body += R"({"id":"f)" + std::to_string(i) + R"(","url":"https://127.0.0.1/s/f)" +
                std::to_string(i) +
                R"(","name":"Screenshot 2026-12-29 at 19.30.00.png","size":123456,)"
                R"("contentType":"image/png","folder":"Work/2026","createdAt":1767036600000,)"
                R"("visibility":"public","mine":true})";
    }
    body += "]}";
    fake.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files", {{"status", 200}, {"raw", body}}}}}});
    // VmHWM is the process's peak resident memory on Linux, given in kB. substr(6) skips the label
    // and stol stops at the unit, so a line with 204800 kB gives 200 MiB. Where the file or line
    // is absent the result is 0 both times, and the growth reads as 0.
    const auto peakMiB = [] {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6)) / 1024;
        return 0L;
    };
    // Taken after the body is built and handed to the fake, so that memory is already counted. The
    // peak never falls, so the later difference shows only growth beyond this point.
    const long before = peakMiB();
    // The reading of the answer, watched: it says on which thread it runs, and it stops at a
    // gate until the main thread has served a timer meanwhile (a watchdog opens the gate, so
    // that a read on the main thread fails here instead of hanging).
    auto call = CloudFiles::list(Space::personal);
    // Kept as a copy and captured by value, because call.read is replaced next and the call itself
    // is moved away. The wrapper can then still reach the original reader.
    const auto read = call.read;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because it is written on the thread that reads the answer and checked on the main
    // thread.
    std::atomic<bool> readOnMain{false};
    test::WatchedGate gate;
    call.read = [&, read](const HttpResponse &response) {
        readOnMain = std::this_thread::get_id() == mainThread;
        gate.stopHere();
        return read(response);
    };
    bool timerServed = false;
    std::optional<CloudFiles::Result<CloudFiles::Listing>> got;
    CloudFiles::send<CloudFiles::Listing>(
        std::move(call), [&](CloudFiles::Result<CloudFiles::Listing> r) { got = std::move(r); });
    ASSERT_TRUE(test::spinUntil([&] { return gate.reached(); }, 60)) << "the answer was never read";
    // Posted only once the reader stands at the gate, so if it is served while the gate holds, the
    // main thread was free during the reading.
    QTimer::singleShot(0, [&] { timerServed = true; });
    // Ends when the timer has run or when the gate no longer holds, so a main thread that was
    // blocked cannot keep the test here for ever.
    while (!timerServed && gate.held())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The reader is let go here; the completion awaited below cannot come before that.
    EXPECT_TRUE(gate.open()) << "the main thread waited for the listing's reading";
    EXPECT_TRUE(timerServed);
    EXPECT_FALSE(readOnMain) << "the listing was read on the main thread";
    ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }, 60));
    const auto &listed = *got;
    RecordProperty("peakGrowthMiB", std::to_string(peakMiB() - before));
    // The entries become files as they are read: no tree of the whole listing is held beside
    // them (which took some 300 MB more).
    EXPECT_LT(peakMiB() - before, 200) << "MiB more at the peak";
    ASSERT_TRUE(std::holds_alternative<CloudFiles::Listing>(listed));
    EXPECT_EQ(std::get<CloudFiles::Listing>(listed).files.size(), 200000u);
}

TEST_F(CloudFilesTest, MovesFoldersVisibilityAndDeletionReachTheService) {
    const auto up = test::sendAndWait(uploadOf("abc", "m.png", "Old"));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(up));
    const std::string id = std::get<CloudFile>(up).id;

    // No folder means the top level, and it is sent as an explicit null rather than left out, so
    // the body states the change.
    EXPECT_TRUE(std::holds_alternative<CloudFiles::Nothing>(
        test::sendAndWait(CloudFiles::move(id, std::nullopt))));
    EXPECT_EQ(nlohmann::json::parse(
                  fake.requests("/api/cloud/files/" + id).back()["body"].get<std::string>()),
              (nlohmann::json{{"folder", nullptr}}));
    test::sendAndWait(CloudFiles::setVisibility(id, "private"));
    test::sendAndWait(CloudFiles::createFolder("A & B", Space::team));
    // Creating a folder sends path and space as a JSON body, whereas removing one sends them in
    // the query. There the ampersand must become %26, or the path would end after \"A \" and the
    // rest would read as another parameter.
    EXPECT_EQ(nlohmann::json::parse(
                  fake.requests("/api/cloud/folders").back()["body"].get<std::string>()),
              (nlohmann::json{{"path", "A & B"}, {"space", "team"}}));
    EXPECT_TRUE(std::holds_alternative<CloudFiles::Nothing>(
        test::sendAndWait(CloudFiles::removeFolder("A & B", Space::team))));
    EXPECT_EQ(fake.requests("/api/cloud/folders").back().value("query", ""),
              "path=A%20%26%20B&space=team");

    // Listing again shows that the changes took effect at the service: the file has left \"Old\"
    // and is private.
    const auto listed = test::sendAndWait(CloudFiles::list(Space::personal));
    ASSERT_TRUE(std::holds_alternative<CloudFiles::Listing>(listed));
    const auto &files = std::get<CloudFiles::Listing>(listed).files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(files[0].folder);
    EXPECT_EQ(files[0].visibility, "private");

    EXPECT_TRUE(
        std::holds_alternative<CloudFiles::Nothing>(test::sendAndWait(CloudFiles::remove(id))));
    InEnglish english;
    // Gone now: each call reports its own text.
    const struct {
        CloudFiles::Call<CloudFiles::Nothing> call;
        const char *text;
    } failures[] = {
        {CloudFiles::remove(id), "Delete failed"},
        {CloudFiles::move(id, "x"), "Move failed"},
        {CloudFiles::setVisibility(id, "public"), "Couldn’t change the sharing setting"},
        {CloudFiles::uploadThumb(id, "jpeg"), "Failed to save thumbnail"},
        {CloudFiles::removeFolder("none", Space::personal), "Couldn’t delete the folder"},
    };
    for (const auto &f : failures)
        EXPECT_EQ(errorOf(test::sendAndWait(f.call)).localizedDescription().toStdString(), f.text);
    // The 500 is scripted because creating a folder does not depend on the deleted file.
    fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/folders", {{"status", 500}}}}}});
    EXPECT_EQ(errorOf(test::sendAndWait(CloudFiles::createFolder("n", Space::personal)))
                  .localizedDescription()
                  .toStdString(),
              "Couldn’t create the folder");
}

TEST_F(CloudFilesTest, NothingLeavesWithoutATokenOrACloudAddress) {
    Keychain::remove(CloudAccount::tokenItem);
    // Tried with a listing and a deletion, so both reading and changing calls are covered.
    EXPECT_EQ(errorOf(test::sendAndWait(CloudFiles::list(Space::personal))).kind(),
              Kind::notSignedIn);
    EXPECT_EQ(errorOf(test::sendAndWait(CloudFiles::remove("f1"))).kind(), Kind::notSignedIn);
    Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    // The token is back, so the missing address is now the only reason to fail, and it gives the
    // server kind instead of notSignedIn.
    ReportEndpoints::overrideBase("");
    const auto error = errorOf(test::sendAndWait(CloudFiles::list(Space::personal)));
    EXPECT_EQ(error.kind(), Kind::server);
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(CloudFilesTest, UploadFileRefusesLargeFilesUnreadAndLeavesTheFileAlone) {
    const auto folder = test::tempHome() / "cloud-upload";
    std::filesystem::create_directories(folder);
    // The capital extension must still give image/png, while the name is sent with its case
    // unchanged.
    const auto small = folder / "shot.PNG";
    std::ofstream(small, std::ios::binary) << "PNG-BYTES";
    const auto big = folder / "big.mov";
    {
        // The inner scope closes the stream, so the file has its full size on disk before the
        // upload looks at it.
        std::ofstream out(big, std::ios::binary);
        out.seekp(CloudFiles::maxFileBytes);
        out.put('x'); // sparse: one byte past the limit without writing 100 MiB
    }
    // No token is passed to uploadFile; it works with the one the fixture stored.
    std::optional<CloudFiles::Result<CloudFile>> got;
    CloudFiles::uploadFile(big, std::nullopt, Space::personal, [&](auto r) { got = r; });
    ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }, 30));
    EXPECT_EQ(errorOf(*got).kind(), Kind::fileTooLarge);
    EXPECT_TRUE(fake.requests().empty());

    // Without the reset the next wait would end at once on the previous result.
    got.reset();
    CloudFiles::uploadFile(small, std::string("Inbox"), Space::team, [&](auto r) { got = r; });
    ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }, 30));
    ASSERT_TRUE(std::holds_alternative<CloudFile>(*got)) << errorOf(*got).what();
    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("X-File-Name", ""), "shot.PNG");
    EXPECT_EQ(sent[0]["headers"].value("Content-Type", ""), "image/png");
    EXPECT_EQ(sent[0]["headers"].value("X-Team", ""), "1");
    EXPECT_EQ(sent[0]["headers"].value("X-Folder", ""), "Inbox");
    EXPECT_EQ(sent[0].value("body", ""), "PNG-BYTES");

    got.reset();
    // A file that cannot be read is reported through the callback as a server error, and the
    // unchanged count below shows that no empty upload was sent in its place.
    CloudFiles::uploadFile(folder / "missing.png", std::nullopt, Space::personal,
                           [&](auto r) { got = r; });
    ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }, 30));
    EXPECT_EQ(errorOf(*got).kind(), Kind::server);
    EXPECT_EQ(fake.requests("/api/cloud/upload").size(), 1u);
}

} // namespace
} // namespace pictavo
