#include "platform/BinaryPlist.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

using namespace pictavo;
using nlohmann::ordered_json;

namespace {

ordered_json sampleDocument() {
    ordered_json doc = ordered_json::object();
    doc["version"] = 1;
    doc["negative"] = -5;
    doc["big"] = std::int64_t(1) << 40;
    doc["flag"] = true;
    doc["off"] = false;
    doc["text"] = "plain";
    doc["unicode"] = "日本語 ✓ 😀 \"quoted\" \\";
    doc["empty"] = "";
    ordered_json many = ordered_json::array();
    for (int i = 0; i < 400; ++i)
        many.push_back(ordered_json{{"index", i}, {"name", "cell" + std::to_string(i % 7)}});
    doc["many"] = many;
    doc["nested"] = ordered_json::array({ordered_json::array({1, 2}), ordered_json::object()});
    return doc;
}

std::string runPython(const QString &script, const QString &path) {
    QProcess p;
    p.start("python3", {"-c", script, path});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

} // namespace

TEST(BinaryPlist, RoundTripsEveryValueKind) {
    ordered_json doc = sampleDocument();
    doc["real"] = 2.5;
    doc["data"] = ordered_json::binary({0, 1, 2, 255});
    doc["null"] = nullptr;
    const auto bytes = BinaryPlist::write(doc);
    EXPECT_TRUE(BinaryPlist::looksBinary(bytes));
    EXPECT_EQ(BinaryPlist::read(bytes), doc);
}

// Python's reader takes what we write, and we read what its writer makes.
TEST(BinaryPlist, AgreesWithPythonPlistlib) {
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.plist"), theirs = dir.filePath("theirs.plist");
    const ordered_json doc = sampleDocument();
    const auto bytes = BinaryPlist::write(doc);
    std::ofstream(ours.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    const std::string json = runPython(
        "import plistlib,json,sys; print(json.dumps(plistlib.load(open(sys.argv[1],'rb'))))", ours);
    EXPECT_EQ(ordered_json::parse(json), doc);

    runPython("import plistlib,sys,json\n"
              "d={'a':[1,-2,2**40,True,False],'s':'日本語😀','f':1.5,'b':b'\\x00\\x01',"
              "'l':list(range(300)),'n':{'x':{'y':'z'}}}\n"
              "plistlib.dump(d,open(sys.argv[1],'wb'),fmt=plistlib.FMT_BINARY)",
              theirs);
    std::ifstream in(theirs.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> theirBytes((std::istreambuf_iterator<char>(in)), {});
    const ordered_json read = BinaryPlist::read(theirBytes);
    EXPECT_EQ(read["a"], ordered_json::parse("[1,-2,1099511627776,true,false]"));
    EXPECT_EQ(read["s"], "日本語😀");
    EXPECT_EQ(read["f"], 1.5);
    EXPECT_EQ(read["b"], ordered_json::binary({0, 1}));
    EXPECT_EQ(read["l"].size(), 300u);
    EXPECT_EQ(read["l"][299], 299);
    EXPECT_EQ(read["n"]["x"]["y"], "z");
}

TEST(BinaryPlist, RefusesMalformedInput) {
    const auto good = BinaryPlist::write(ordered_json::array({"a", ordered_json::array({1})}));
    auto patched = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const std::size_t trailer = good.size() - 32;
    // Objects: 0 outer array (refs 1, 2), 1 "a", 2 inner array (ref 3), 3 the integer 1.
    std::vector<std::uint8_t> cycle = good;
    cycle[8 + 3 + 2 + 1] = 0; // the inner array now refers to the outer one
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", {good.begin(), good.begin() + 8}},
        {"wrong header", patched(0, 'x')},
        {"cut trailer", {good.begin(), good.end() - 1}},
        {"offset size 0", patched(trailer + 6, 0)},
        {"top object out of range", patched(trailer + 23, 9)},
        {"reference out of range", patched(9, 7)},
        {"unknown marker", patched(8, 0x70)},
        {"reference cycle", cycle},
    };
    for (const auto &c : cases)
        EXPECT_THROW(BinaryPlist::read(c.bytes), BinaryPlist::ReadError) << c.name;
}

// Nine arrays, each of 14 references to the next: billions of values from 150 bytes. The reader
// stops at its value budget instead of expanding them.
TEST(BinaryPlist, SharedArraysCannotMultiplyWithoutBound) {
    std::vector<std::uint8_t> b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint8_t> offsets;
    for (int i = 0; i < 9; ++i) {
        offsets.push_back(static_cast<std::uint8_t>(b.size()));
        b.push_back(0xAE); // array of 14
        for (int k = 0; k < 14; ++k)
            b.push_back(static_cast<std::uint8_t>(i + 1));
    }
    offsets.push_back(static_cast<std::uint8_t>(b.size()));
    b.push_back(0x10); // the integer 1
    b.push_back(1);
    const auto table = static_cast<std::uint8_t>(b.size());
    b.insert(b.end(), offsets.begin(), offsets.end());
    const std::uint8_t trailer[32] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 10,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, table};
    b.insert(b.end(), trailer, trailer + 32);
    EXPECT_THROW(pictavo::BinaryPlist::read(b), pictavo::BinaryPlist::ReadError);
    // The same shape two levels deep is an ordinary shared list and reads.
    const auto small = pictavo::BinaryPlist::write(
        ordered_json::array({ordered_json::array({1, 2}), ordered_json::array({1, 2})}));
    EXPECT_EQ(pictavo::BinaryPlist::read(small).size(), 2u);
}
