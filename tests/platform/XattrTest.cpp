/*
 * Takes an extended attribute of a real file through naming, setting, reading and removing, then
 * makes the calls on a file that does not exist.
 */
#include "platform/Xattr.h"

#include "TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(Xattr, UserNamespaceSetQueryRemove) {
    const auto file = test::tempHome() / "marked.png";
    std::ofstream(file) << "x";
    // A plain name gets the "user." prefix, while one that already has it stays as it is and is
    // not prefixed twice.
    EXPECT_EQ(Xattr::platformName("com.zantrel.pictavo.draft"), "user.com.zantrel.pictavo.draft");
    EXPECT_EQ(Xattr::platformName("user.x"), "user.x");

    EXPECT_FALSE(Xattr::exists(file, "com.zantrel.pictavo.draft"));
    ASSERT_TRUE(Xattr::set(file, "com.zantrel.pictavo.draft", "\x01"));
    EXPECT_TRUE(Xattr::exists(file, "com.zantrel.pictavo.draft"));
    EXPECT_EQ(Xattr::get(file, "com.zantrel.pictavo.draft"), "\x01");
    ASSERT_TRUE(Xattr::set(file, "com.zantrel.pictavo.draft", ""));
    EXPECT_TRUE(Xattr::exists(file, "com.zantrel.pictavo.draft")); // empty still counts
    EXPECT_TRUE(Xattr::remove(file, "com.zantrel.pictavo.draft"));
    EXPECT_FALSE(Xattr::exists(file, "com.zantrel.pictavo.draft"));
    // Removing an attribute that is already gone reports false.
    EXPECT_FALSE(Xattr::remove(file, "com.zantrel.pictavo.draft"));

    const auto missing = test::tempHome() / "missing.png";
    EXPECT_FALSE(Xattr::set(missing, "a", "b"));
    EXPECT_FALSE(Xattr::exists(missing, "a"));
    // nullopt means there is nothing to read, which keeps it apart from an attribute whose value
    // is empty.
    EXPECT_EQ(Xattr::get(missing, "a"), std::nullopt);
}
