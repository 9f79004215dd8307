#include "document/text/FontStore.h"
#include "StubHttpServer.h"
#include "TestEnvironment.h"
#include "document/text/AnnotationFont.h"
#include "platform/Defaults.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Runs the fixture script; returns whether it succeeded.
bool makeFont(const QStringList &args) {
    QProcess p;
    p.start(PICTAVO_TEST_PYTHON, QStringList{PICTAVO_MAKE_FONT} + args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString fcQueryFamily(const fs::path &file) {
    QProcess p;
    p.start("fc-query", {"-f", "%{family}", QString::fromStdString(file.string())});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class FontStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        static std::atomic<int> serial{0};
        dir = test::tempHome() / ("font-fixtures-" + std::to_string(++serial));
        fs::create_directories(dir);
    }
    void TearDown() override { FontStore::resetForTesting({}); }

    // A family unique to this test (the process's font database outlives each test).
    QString family(const char *stem) {
        static std::atomic<int> serial{0};
        return QStringLiteral("Zq %1 %2").arg(stem).arg(++serial);
    }
    fs::path cached(const QString &fam) {
        return FontStore::cacheDir() / FontStore::cachedFileName(fam)->toStdString();
    }
    FontStore::Entry entry(const QString &fam, const std::string &path,
                           const QString &kind = "display") {
        return {fam, QString::fromStdString(server.url(path)), kind, "test"};
    }
    std::size_t gets(const std::string &path) { return server.requests(path).size(); }

    test::StubHttpServer server;
    fs::path dir;
};

TEST_F(FontStoreTest, AFirstUseDownloadsRegistersAndCachesTheFace) {
    const QString fam = family("Store Face");
    const fs::path face = dir / "face.ttf";
    ASSERT_TRUE(makeFont({"rename", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          QString::fromStdString(face.string()), fam}));
    server.configure({{"files", {{"/fonts/face.ttf", face.string()}}}});
    FontStore::resetForTesting({{fam, entry(fam, "/fonts/face.ttf")}});

    EXPECT_FALSE(QFontDatabase::families().contains(fam));
    EXPECT_TRUE(FontStore::ensureLoaded(fam));
    EXPECT_TRUE(QFontDatabase::families().contains(fam));
    EXPECT_TRUE(AnnotationFont::hasFamily(fam));
    ASSERT_TRUE(fs::exists(cached(fam)));
    EXPECT_EQ(cached(fam).filename().string(), FontStore::cachedFileName(fam)->toStdString());
    EXPECT_EQ(fcQueryFamily(cached(fam)), fam);
    EXPECT_TRUE(FontStore::ensureLoaded(fam));
    EXPECT_EQ(gets("/fonts/face.ttf"), 1u);

    // A relaunch: nothing registered, the cached file is there.
    FontStore::resetForTesting({{fam, entry(fam, "/fonts/face.ttf")}});
    EXPECT_FALSE(QFontDatabase::families().contains(fam));
    EXPECT_TRUE(FontStore::ensureLoaded(fam));
    EXPECT_EQ(gets("/fonts/face.ttf"), 1u) << "the cache serves a relaunch";
}

// The bundled catalogue names paths, not addresses: they are fetched only from the font address
// the user set, and with none set a missing face is simply not loaded.
TEST_F(FontStoreTest, CataloguePathsAreFetchedOnlyFromTheAddressTheUserSet) {
    QFile bundled(QStringLiteral(":/fonts_catalog.json"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    const auto catalogue = FontStore::parseCatalog(bundled.readAll());
    ASSERT_FALSE(catalogue.empty());
    for (const auto &[fam, e] : catalogue)
        EXPECT_FALSE(e.url.contains(QStringLiteral("://"))) << e.url.toStdString();

    const fs::path face = dir / "face.ttf";
    struct Case {
        std::optional<std::string> setting;
        bool loads;
    };
    const Case cases[] = {
        {std::nullopt, false}, {"", false}, {server.base() + "/", true}, {server.base(), true}};
    std::size_t expectedGets = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.value_or("(absent)"));
        const QString fam = family("Path Face");
        ASSERT_TRUE(makeFont({"rename", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              QString::fromStdString(face.string()), fam}));
        server.configure({{"files", {{"/ofl/face/Face-Regular.ttf", face.string()}}}});
        if (c.setting)
            Defaults::standard().setString("fontDownloadAddress", *c.setting);
        else
            Defaults::standard().remove("fontDownloadAddress");
        FontStore::resetForTesting({{fam, {fam, "ofl/face/Face-Regular.ttf", "display", "test"}}});
        EXPECT_EQ(FontStore::ensureLoaded(fam), c.loads);
        expectedGets += c.loads ? 1 : 0;
        EXPECT_EQ(gets("/ofl/face/Face-Regular.ttf"), expectedGets);
    }
    Defaults::standard().remove("fontDownloadAddress");
}

TEST_F(FontStoreTest, BodiesOfAtMost2000BytesAreRefusedUnwritten) {
    struct Case {
        int size;
        bool usable;
    };
    for (const Case c : {Case{2000, false}, Case{2001, true}}) {
        SCOPED_TRACE(c.size);
        const QString fam = family("Tiny");
        const fs::path face = dir / ("tiny" + std::to_string(c.size) + ".ttf");
        ASSERT_TRUE(makeFont(
            {"tiny", QString::fromStdString(face.string()), fam, QString::number(c.size)}));
        const std::string path = "/fonts/tiny" + std::to_string(c.size) + ".ttf";
        server.configure({{"files", {{path, face.string()}}}});
        FontStore::resetForTesting({{fam, entry(fam, path)}});
        EXPECT_EQ(FontStore::ensureLoaded(fam), c.usable);
        EXPECT_EQ(fs::exists(cached(fam)), c.usable);
        if (c.usable) {
            EXPECT_EQ(fs::file_size(cached(fam)), 2001u);
        }
    }
}

TEST_F(FontStoreTest, AFailedFamilyIsNotTriedAgainInTheSameRun) {
    struct Case {
        const char *name;
        nlohmann::json config;
    };
    const Case cases[] = {
        {"not found", {{"routes", {{"/fonts/f.ttf", {{"status", 404}}}}}}},
        {"error page", {{"sizes", {{"/fonts/f.ttf", 5000}}}}}, // 200, but no font
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fam = family("Failed");
        server.configure(c.config);
        const std::size_t before = gets("/fonts/f.ttf");
        FontStore::resetForTesting({{fam, entry(fam, "/fonts/f.ttf")}});
        EXPECT_FALSE(FontStore::ensureLoaded(fam));
        EXPECT_FALSE(fs::exists(cached(fam))) << "a body that does not register is not kept";
        EXPECT_FALSE(FontStore::ensureLoaded(fam));
        EXPECT_EQ(gets("/fonts/f.ttf"), before + 1);
    }
}

TEST_F(FontStoreTest, ACorruptCachedFileIsDeletedAndTheNextRunDownloadsAgain) {
    const QString fam = family("Corrupt");
    const fs::path face = dir / "good.ttf";
    ASSERT_TRUE(makeFont({"rename", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          QString::fromStdString(face.string()), fam}));
    server.configure({{"files", {{"/fonts/good.ttf", face.string()}}}});
    FontStore::resetForTesting({{fam, entry(fam, "/fonts/good.ttf")}});
    std::ofstream(cached(fam)) << std::string(3000, 'x');
    EXPECT_FALSE(FontStore::ensureLoaded(fam));
    EXPECT_FALSE(fs::exists(cached(fam)));
    EXPECT_EQ(gets("/fonts/good.ttf"), 0u);

    FontStore::resetForTesting({{fam, entry(fam, "/fonts/good.ttf")}});
    EXPECT_TRUE(FontStore::ensureLoaded(fam));
    EXPECT_EQ(gets("/fonts/good.ttf"), 1u);
}

TEST_F(FontStoreTest, FamiliesOutsideTheCatalogueOrInstalledNeedNoDownload) {
    FontStore::resetForTesting({{"DejaVu Sans", entry("DejaVu Sans", "/fonts/dejavu.ttf")}});
    EXPECT_FALSE(FontStore::ensureLoaded("DejaVu Serif")) << "installed, but not catalogued";
    EXPECT_FALSE(FontStore::ensureLoaded("../../etc/passwd"));
    EXPECT_TRUE(FontStore::ensureLoaded("DejaVu Sans"));
    EXPECT_FALSE(fs::exists(cached("DejaVu Sans")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FontStoreTest, TheCatalogueListsByKindThenFamily) {
    const QByteArray json = R"({"fonts": [
        {"family": "Beta", "url": "https://a/b.ttf", "kind": "serif", "use": "u1"},
        {"family": "alpha", "url": "https://a/a.ttf", "kind": "serif"},
        {"family": "Zeta", "url": "https://a/z.ttf", "kind": "display", "use": "u3"},
        {"family": "NoUrl", "kind": "display"},
        {"family": 7, "url": "https://a/7.ttf"},
        {"family": "Beta", "url": "https://a/b2.ttf", "kind": "sans", "use": "later wins"}
    ]})";
    FontStore::resetForTesting(FontStore::parseCatalog(json));
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"family": "Zeta", "kind": "display", "use": "u3"},
        {"family": "Beta", "kind": "sans", "use": "later wins"},
        {"family": "alpha", "kind": "serif", "use": ""}
    ])");
    EXPECT_EQ(FontStore::catalogList(), expected);

    for (const char *bad : {"", "not json", "{}", R"({"fonts": {}})"})
        EXPECT_TRUE(FontStore::parseCatalog(bad).empty()) << bad;

    QFile bundled(":/fonts_catalog.json");
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    const auto catalogue = FontStore::parseCatalog(bundled.readAll());
    for (const char *named : {"Dela Gothic One", "Zen Old Mincho", "Yuji Syuku"})
        EXPECT_TRUE(catalogue.count(named)) << named;
    EXPECT_EQ(*FontStore::cachedFileName("Yuji Syuku"), "Yuji_Syuku.ttf");
}

} // namespace
} // namespace pictavo
