/*
 * Checks in one table how the text of a printed link becomes the path or URL to open. A map stands
 * in for the disk and a fixed home folder for the user's, so the results do not depend on the
 * machine.
 */
#include "editor/terminal/PaneLinkTarget.h"

#include <gtest/gtest.h>

#include <map>

namespace pictavo {
namespace {

TEST(PaneLinkTarget, OpensTheLongestExistingFileBeforeADelimiter) {
    const std::map<std::string, PaneLinkTarget::PathKind> disk = {
        {"/tmp/x.txt", PaneLinkTarget::PathKind::file},
        {"/tmp/dir", PaneLinkTarget::PathKind::folder},
        {"/tmp/a:b", PaneLinkTarget::PathKind::file},
        {"/home/me/notes.md", PaneLinkTarget::PathKind::file},
    };
    // Paths outside the map report none, which makes the resolver try a shorter prefix or give up.
    const auto kind = [&](const std::string &p) {
        const auto it = disk.find(p);
        return it == disk.end() ? PaneLinkTarget::PathKind::none : it->second;
    };
    struct Row {
        const char *link;
        std::optional<std::string> opens;
    };
    // For "/tmp/a:b:7" the cut at the last colon gives "/tmp/a:b", a file, so the shorter "/tmp/a"
    // does not matter. A nullopt means that nothing opens, as for a relative path, which has no
    // known base folder here.
    const Row rows[] = {
        {"https://example.com/a", "https://example.com/a"},
        {"/tmp/x.txt", "/tmp/x.txt"},
        {"/tmp/x.txt:12:5", "/tmp/x.txt"},
        {"/tmp/x.txt（3行目）", "/tmp/x.txt"},
        {"/tmp/x.txt、ほか", "/tmp/x.txt"},
        {"  /tmp/x.txt\t", "/tmp/x.txt"},
        {"~/notes.md:3", "/home/me/notes.md"},
        {"/tmp/a:b:7", "/tmp/a:b"},   // the longest existing prefix wins
        {"/tmp/dir", "/tmp/dir"},     // a folder itself opens
        {"/tmp/dir:3", std::nullopt}, // a folder prefix does not
        {"/tmp/none:3", std::nullopt},
        {"relative/x.txt", std::nullopt},
        {"/:x", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(PaneLinkTarget::resolve(row.link, "/home/me", kind), row.opens);
    }
}

} // namespace
} // namespace pictavo
