#include "document/AnnotationMembers.h"
#include "foundation/DecodeError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using namespace pictavo::annotation_keys;

namespace {

// What the members of `object` give for each asked key, as text: "absent" or the number held.
template <class V> std::vector<std::string> lookUps(const V &object) {
    const Members<V> members(object);
    std::vector<std::string> out;
    for (const char *key : {"lineWidth", "opacity", "fontSize", "tool", "noSuchKey", "",
                            "lineWidthX", "aVeryLongKeyThatNoAnnotationHasInItsTable"}) {
        const V *v = members.find(key);
        out.push_back(v ? std::to_string(jsonread::number(*v, key)) : "absent");
    }
    return out;
}

// The text members of an annotation object; its keys outside the table are ignored, a null one
// counts as missing and of a key given twice the last value counts.
const char *const kObject =
    R"({"tool":1,"lineWidth":2,"opacity":null,"noSuchKey":5,"fontSize":9,"fontSize":12,"":3})";

} // namespace

// Keys the table does not name are looked up safely and found absent, on both kinds of value,
// whether or not the object holds them; required() names the missing key.
TEST(AnnotationMembers, KeysOutsideTheTableAreAbsent) {
    const std::vector<std::string> expected = {"2.000000", "absent", "12.000000", "1.000000",
                                               "absent",   "absent", "absent",    "absent"};
    const nlohmann::json tree = nlohmann::json::parse(kObject);
    EXPECT_EQ(lookUps(tree), expected);
    bool read = false;
    ASSERT_TRUE(jsonread::readText(kObject, [&](const jsonread::Dom &object) {
        EXPECT_EQ(lookUps(object), expected);
        try {
            Members<jsonread::Dom>(object).required("noSuchKey");
            ADD_FAILURE() << "a key outside the table was found";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.reason(), DecodeError::Reason::missingKey);
            EXPECT_EQ(e.key(), "noSuchKey");
        }
        read = true;
    }));
    EXPECT_TRUE(read);
}
