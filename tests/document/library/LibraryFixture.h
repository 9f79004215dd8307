#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace pictavo::test {

// A fresh export folder ("<tmp>/lib-XXXX/Shots") chosen in the settings, with a sibling folder
// "outside" that no library operation may touch, and the library browser at the root.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeFile(const std::filesystem::path &p, std::string_view bytes = "x") const;
    std::string readAll(const std::filesystem::path &p) const;
    // Sets the file's modification time to `hoursAgo` hours before now.
    void age(const std::filesystem::path &p, double hoursAgo) const;
    // Names of the items now in the freedesktop Trash of this test process.
    std::vector<std::string> trashedNames() const;
    bool hasTrashInfo(const std::string &trashedName) const;

    std::filesystem::path base;    // the temporary folder holding root and outside
    std::filesystem::path root;    // the export folder
    std::filesystem::path outside; // a sibling that stays untouched
};

} // namespace pictavo::test
