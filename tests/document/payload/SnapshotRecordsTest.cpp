/*
 * Checks the records an edit snapshot is made of: when two snapshots count as equal, how copied
 * annotations get new group numbers, how the video state turns into bytes and back, and how
 * annotation lists share their entries. The tests start from a filled record, change one thing and
 * look at the effect. The snapshot's annotation list is the same sharing type the last test
 * covers, which is why a changed copy leaves its base alone.
 */
#include "PayloadTestSupport.h"

#include "document/payload/EditSnapshot.h"
#include "document/payload/GroupIDRemap.h"
#include "document/payload/VideoExternalState.h"
#include "foundation/DecodeError.h"

#include <gtest/gtest.h>

using namespace pictavo;
using nlohmann::json;

namespace {
Annotation grouped(std::int64_t group) {
    Annotation a(Tool::rect, QPointF(0, 0), QPointF(10, 10), Color::systemRed());
    a.groupID = group;
    return a;
}

// The framing holds non-default values and the list has both an ungrouped and a grouped
// annotation, so equality has real content to compare.
EditSnapshot snapshot() {
    EditSnapshot s;
    s.annotations = {grouped(0), grouped(3)};
    s.framing = test::distinctFramingState();
    s.counterStarts = {2, 1, 1};
    s.selection = {0};
    return s;
}
} // namespace

TEST(EditSnapshot, EqualityIgnoresTheSelectionOnly) {
    const EditSnapshot base = snapshot();
    struct Case {
        const char *change;
        // Lambdas without captures convert to plain function pointers, which keeps the table a
        // simple aggregate.
        void (*apply)(EditSnapshot &);
        bool equal;
    };
    const Case cases[] = {
        {"selection", [](EditSnapshot &s) { s.selection = {1}; }, true},
        {"nothing", [](EditSnapshot &) {}, true},
        {"annotation", [](EditSnapshot &s) { s.annotations.edit(1).lineWidth = 9; }, false},
        {"framing", [](EditSnapshot &s) { s.framing.padding += 1; }, false},
        {"counter starts", [](EditSnapshot &s) { s.counterStarts[0] = 3; }, false},
        {"counter order", [](EditSnapshot &s) { s.counterPosOrder = true; }, false},
        {"external on one side", [](EditSnapshot &s) { s.external = QByteArray("{}"); }, false},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so an earlier change can't hide or cause a later result.
        EditSnapshot changed = base;
        c.apply(changed);
        EXPECT_EQ(changed == base, c.equal) << c.change;
    }
    // Two separately built arrays with the same bytes are equal, so the external state is compared
    // by content and not by where it is stored.
    EditSnapshot a = base, b = base;
    a.external = QByteArray("{\"trimIn\":1}");
    b.external = QByteArray("{\"trimIn\":1}");
    EXPECT_EQ(a, b);
    b.external = QByteArray("{\"trimIn\":2}");
    EXPECT_NE(a, b);
}

TEST(GroupIDRemap, CopiesGetFreshSharedNumbers) {
    GroupIDRemap remap({grouped(0), grouped(3), grouped(7)});
    // The counter starts one above the largest number in use, here 7. Then 3 becomes 8 and 7
    // becomes 9, asking for 3 again returns 8, and 0 stays 0 without using up a number, which
    // leaves the counter at 10.
    EXPECT_EQ(remap.next, 8);
    EXPECT_EQ(remap.remap(3), 8);
    EXPECT_EQ(remap.remap(7), 9);
    EXPECT_EQ(remap.remap(3), 8);
    EXPECT_EQ(remap.remap(0), 0);
    EXPECT_EQ(remap.next, 10);

    // With no annotations the first number is 1, since 0 is taken by "no group". A number the
    // constructor never saw, such as 5, is mapped like the others.
    EXPECT_EQ(GroupIDRemap({}).next, 1);
    EXPECT_EQ(GroupIDRemap({}).remap(5), 1);

    // Group numbers from a file may be anything: no overflow at the top of the range.
    GroupIDRemap top({grouped(INT64_MAX)});
    // The counter stays at the largest value; one more step would be signed overflow, which is
    // undefined.
    EXPECT_EQ(top.next, INT64_MAX);
    EXPECT_EQ(top.remap(1), INT64_MAX);

    // Negative group numbers (only a file can hold them) never make a copy ungrouped: 0 means
    // "no group", so fresh numbers start above it.
    GroupIDRemap negative({grouped(-1), grouped(-5)});
    // The largest number here is -1, and one above it would be 0, hence the floor of 1.
    EXPECT_EQ(negative.remap(-1), 1);
    EXPECT_EQ(negative.remap(-5), 2);
    EXPECT_EQ(negative.remap(-1), 1);
}

TEST(VideoExternalState, TravelsAsBytesAndBack) {
    VideoExternalState s;
    s.audioClips = {json{{"path", "/tmp/a.wav"}, {"start", 1.5}, {"volume", 0.8}}};
    s.trimIn = 0.5;
    s.trimOut = 12.25;
    s.removedRanges = {{1, 2}, {4.5, 6}};
    s.masterVolume = 0.9;
    s.baseVideoLinkGroup = 3;
    s.reversed = true;
    s.baseVolume = 0.4;
    const auto bytes = s.data();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(VideoExternalState::fromData(*bytes), s);

    // baseHidden was not set in s, yet writing false makes the records differ: an unset flag and
    // false are separate states.
    VideoExternalState other = s;
    other.baseHidden = false;
    EXPECT_NE(other, s);
    other = s;
    other.audioClips[0]["volume"] = 0.7;
    EXPECT_NE(other, s);

    // JSON has no way to write NaN, so the record yields no bytes at all instead of a damaged
    // value.
    s.trimOut = NAN;
    EXPECT_FALSE(s.data());
}

// The bytes are the record's compact text, key for key: no clip, one, and several of different
// shapes (nested values, integers, text needing escapes).
TEST(VideoExternalState, BytesAreTheRecordsCompactText) {
    const std::vector<std::vector<json>> clipLists{
        {},
        {json{{"path", "/tmp/a.wav"}, {"start", 1.5}}},
        {json{{"path", "/tmp/a \"b\".wav"}, {"start", 0.1}, {"linkGroup", 4}, {"muted", true}},
         json{{"path", "/tmp/c.wav"}, {"volume", 1.0}, {"env", json::array({0.5, 2})}},
         json::object()},
    };
    for (const auto &clips : clipLists) {
        VideoExternalState s;
        s.audioClips = clips;
        s.trimOut = 3.75;
        s.removedRanges = {{1, 2}};
        s.baseHidden = true;
        const auto bytes = s.data();
        ASSERT_TRUE(bytes);
        // The reference is the JSON library's own compact output, so key order, number format and
        // escaping all have to match it.
        EXPECT_EQ(bytes->toStdString(), s.toJson().dump()) << clips.size();
    }
}

// Removes one key at a time from a complete record, so the missing key is the only possible reason
// for the error. baseHidden and baseVolume are not in the list.
TEST(VideoExternalState, PlainKeysAreRequired) {
    const json full = VideoExternalState{}.toJson();
    for (const char *key : {"audioClips", "trimIn", "trimOut", "removedRanges", "masterVolume",
                            "baseVideoLinkGroup", "reversed"}) {
        json j = full;
        j.erase(key);
        EXPECT_THROW(VideoExternalState::fromJson(j), DecodeError) << key;
    }
    json j = full;
    // This is the array [1]: the list itself is well formed, but its entry is not a clip object.
    j["audioClips"] = json{1};
    EXPECT_THROW(VideoExternalState::fromJson(j), DecodeError);
    // Reading from bytes reports failure as an empty result where fromJson throws, both for text
    // that doesn't parse and for valid JSON without the required keys.
    EXPECT_FALSE(VideoExternalState::fromData(QByteArray("not json")));
    EXPECT_FALSE(VideoExternalState::fromData(QByteArray("{}")));
}

TEST(SharedAnnotations, CopiesShareEntriesUntilOneIsWritten) {
    const SharedAnnotations original{grouped(1), grouped(2), grouped(3)};
    SharedAnnotations copy = original;
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(copy.entries()[i], original.entries()[i]) << i;
    // Writing goes through edit(), which first has to give the copy an entry of its own. Without
    // that step the original's group number would change to 9 as well.
    copy.edit(1).groupID = 9;
    EXPECT_EQ(original[1].groupID, 2);
    EXPECT_EQ(copy[1].groupID, 9);
    EXPECT_NE(copy.entries()[1], original.entries()[1]);
    EXPECT_EQ(copy.entries()[0], original.entries()[0]);
    EXPECT_EQ(copy.entries()[2], original.entries()[2]);

    // Equality looks inside entries that are not shared; order matters.
    EXPECT_FALSE(copy == original);
    // The entry stays separate from the original's but has the same content again, so the lists
    // are equal.
    copy.edit(1).groupID = 2;
    EXPECT_TRUE(copy == original);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_FALSE((SharedAnnotations{grouped(2), grouped(1), grouped(3)} == original));
    EXPECT_FALSE((SharedAnnotations{grouped(1), grouped(2)} == original));

    std::vector<std::int64_t> groups;
    for (const Annotation &a : original.toVector())
        groups.push_back(a.groupID);
    EXPECT_EQ(groups, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(original.begin(), original.end()), 3);
}
