// The island bridge fuzz target's check (fuzz/panels/IslandBridgeCheck.h) over its seeds, each
// seed's lines also sent one at a time, and the hostile frames a host can send.
#include "IslandBridgeCheck.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(IslandBridgeSeeds, EverySeedLeavesTheBridgeAnsweringAndThePanelOnTheScreens) {
    std::vector<QByteArray> inputs;
    const QDir dir(QStringLiteral(PICTAVO_ISLAND_FUZZ_DIR "/corpus"));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        inputs.push_back(bytes);
        for (const QByteArray &line : bytes.split('\n'))
            inputs.push_back(line);
    }
    ASSERT_GT(inputs.size(), 2u);
    const char *tab = R"({"v":1,"type":"widget.command","app":"jp.example.lumbra",)"
                      R"("actionId":"tab.show","rect":)";
    for (const char *rect : {"[0,0,1e9,1e9]", "[-1e300,5,20000,20000]", "[1,2,3]",
                             "[1e308,1e308,1e308,1e308]", "[10,10,640,420]"})
        inputs.push_back(QByteArray(tab) + rect + "}");
    inputs.push_back(QByteArray(2 << 20, 'x'));
    pictavo::fuzz::IslandBridgeCheck check;
    for (const QByteArray &bytes : inputs)
        check.feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace
