#include "PayloadTestSupport.h"

#include "document/payload/FramingFields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

using namespace pictavo;

namespace {

// The keys whose values differ between two JSON objects (present in either).
std::set<std::string> changedKeys(const nlohmann::ordered_json &a,
                                  const nlohmann::ordered_json &b) {
    std::set<std::string> out;
    for (const auto &[k, v] : a.items())
        if (!b.contains(k) || b.at(k) != v)
            out.insert(k);
    for (const auto &[k, v] : b.items())
        if (!a.contains(k))
            out.insert(k);
    return out;
}

} // namespace

TEST(FramingFields, EachRowJoinsItsOwnKeysAndMembers) {
    // Changing one field through a row's state member must change exactly that row's key in the
    // state and exactly its payload key in a document: a row pairing a key with another field's
    // member, or two rows sharing a member, shows here.
    const FramingState plain;
    const FramingState distinct = test::distinctFramingState();
    EditablePayload plainPayload;
    plainPayload.setFraming(plain);
    std::set<std::string> stateKeys, payloadKeys;
    framing_fields::forEach([&](const auto &r) {
        SCOPED_TRACE(std::string(r.stateKey));
        stateKeys.insert(std::string(r.stateKey));
        payloadKeys.insert(std::string(r.payloadKey));
        FramingState one = plain;
        one.*r.state = distinct.*r.state;
        EXPECT_EQ(changedKeys(one.toJson(), plain.toJson()),
                  std::set<std::string>{std::string(r.stateKey)});
        EditablePayload p;
        p.setFraming(one);
        EXPECT_EQ(changedKeys(p.toJson(), plainPayload.toJson()),
                  std::set<std::string>{std::string(r.payloadKey)});
        EXPECT_EQ(p.framing(), one);
    });
    EXPECT_EQ(stateKeys.size(), 71u);
    EXPECT_EQ(payloadKeys.size(), 71u);
}
