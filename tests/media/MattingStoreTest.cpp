#include "MattingTestSupport.h"

#include "media/MattingStore.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::mattingtest;

namespace {

class MattingCatalogue : public ::testing::Test {
protected:
    void SetUp() override { resetMattingState(); }
    void TearDown() override { resetMattingState(); }
};

} // namespace

TEST_F(MattingCatalogue, SevenEntriesInMenuOrderWithTheModelsInterface) {
    std::vector<std::string> ids;
    for (const auto &e : MattingStore::catalog()) {
        ids.push_back(e.id);
        if (e.isVision) {
            EXPECT_TRUE(e.inputName.empty() && e.outputName.empty() && e.file.empty());
            EXPECT_FALSE(e.path.has_value());
            continue;
        }
        EXPECT_EQ(e.inputName, "x_1") << e.id;
        EXPECT_EQ(e.outputName, "activation_out") << e.id;
        EXPECT_EQ(e.isPackage(), e.id.rfind("birefnet", 0) == 0) << e.id;
        EXPECT_EQ(e.file, e.isPackage() ? e.id : e.id + ".onnx") << e.id;
        EXPECT_EQ(*e.path,
                  e.isPackage() ? "models/" + e.id + ".zip.001" : "models/" + e.id + ".onnx")
            << e.id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"vision", "u2net", "isnet", "birefnet", "u2net_human",
                                             "isnet_anime", "birefnet_portrait"}));
    EXPECT_EQ(MattingStore::menuList().size(), 7u);
}

TEST_F(MattingCatalogue, TheBuiltInEntryAndAnUnknownId) {
    Defaults::standard().setString(MattingStore::serverKey, "https://models.example.org");
    struct Case {
        const char *id;
        bool ready;
        bool recordedByMarkUsed;
    };
    for (const Case c : {Case{"vision", true, false}, Case{"no-such-model", false, true}}) {
        resetMattingState();
        Defaults::standard().setString(MattingStore::serverKey, "https://models.example.org");
        EXPECT_EQ(MattingStore::isReady(c.id), c.ready) << c.id;
        EXPECT_FALSE(MattingStore::isDownloadable(c.id)) << c.id;
        EXPECT_FALSE(MattingStore::cachedModelURL(c.id)) << c.id;
        EXPECT_FALSE(MattingStore::ensureModel(c.id)) << c.id;
        MattingStore::markUsed("u2net");
        MattingStore::markUsed(c.id);
        const std::vector<std::string> expected = c.recordedByMarkUsed
                                                      ? std::vector<std::string>{c.id, "u2net"}
                                                      : std::vector<std::string>{"u2net"};
        EXPECT_EQ(MattingStore::usedModels(), expected) << c.id;
    }
}

TEST_F(MattingCatalogue, MarkUsedMovesTheThirdToTheFrontOnce) {
    for (const char *id : {"isnet", "birefnet", "u2net"})
        MattingStore::markUsed(id);
    ASSERT_EQ(MattingStore::usedModels(), (std::vector<std::string>{"u2net", "birefnet", "isnet"}));
    MattingStore::markUsed("isnet");
    EXPECT_EQ(MattingStore::usedModels(), (std::vector<std::string>{"isnet", "u2net", "birefnet"}));
}

TEST_F(MattingCatalogue, ModelsAreDownloadableOnlyFromAnAllowedServerAndUntilCached) {
    struct Case {
        const char *server;
        bool allowed;
    };
    const Case cases[] = {
        {"", false},
        {"https://models.example.org", true},
        {"https://models.example.org/base/", true},
        {"http://127.0.0.1:8123", true},
        {"http://localhost:8123/m", true},
        {"http://models.example.org", false},
        {"ftp://models.example.org", false},
        {"file:///srv/models", false},
        {"https://user:secret@models.example.org", false},
        {"not a url", false},
    };
    for (const Case &c : cases) {
        Defaults::standard().setString(MattingStore::serverKey, c.server);
        EXPECT_EQ(MattingStore::serverAllowed(c.server), c.allowed) << c.server;
        EXPECT_EQ(MattingStore::isDownloadable("u2net"), c.allowed) << c.server;
        EXPECT_FALSE(MattingStore::isDownloadable("vision")) << c.server;
    }
    // The environment overrides the setting.
    Defaults::standard().setString(MattingStore::serverKey, "");
    ::setenv("PICTAVO_MATTING_SERVER", "https://env.example.org", 1);
    EXPECT_EQ(*MattingStore::downloadURL(*MattingStore::entry("birefnet")),
              "https://env.example.org/models/birefnet.zip.001");
    // A cached model is ready and no longer downloadable.
    writeBytes(*MattingStore::cacheDir() / "u2net.onnx", fileBytes(tinyModel()));
    EXPECT_TRUE(MattingStore::isReady("u2net"));
    EXPECT_FALSE(MattingStore::isDownloadable("u2net"));
    EXPECT_TRUE(MattingStore::isDownloadable("isnet"));
    ::unsetenv("PICTAVO_MATTING_SERVER");
}
