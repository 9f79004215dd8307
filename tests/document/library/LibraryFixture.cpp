/*
 * Gives each test its own temporary folder and points the process-wide settings, the library
 * browser and the Trash at a known starting state. SetUp() has to run before a test touches the
 * library, since the paths and settings come from it. The other methods create, read and age
 * files, or look into the Trash to see what a removal left there.
 */
#include "LibraryFixture.h"

#include "TestEnvironment.h"
#include "document/library/HistoryStore.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/Folders.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pictavo::test {

namespace fs = std::filesystem;

void LibraryFixture::SetUp() {
    std::string tmpl = (tempHome() / "lib-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base = tmpl;
    root = base / "Shots";
    outside = base / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    Settings::shared().setString(SettingsKeys::exportDirectory, root.string());
    Settings::shared().setString(SettingsKeys::filenamePrefix, "");
    Settings::shared().setString(SettingsKeys::filenameDateFormat, "");
    Settings::shared().setInt(SettingsKeys::autoDeleteAfterDays.key, 0);
    HistoryStore::setCurrentSubfolder(std::nullopt);
    // Empties the Trash so that trashedNames() does not report items from an earlier test.
    fs::remove_all(Folders::dataHome() / "Trash");
}

void LibraryFixture::TearDown() {
    HistoryStore::setCurrentSubfolder(std::nullopt);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(base, ec);
}

void LibraryFixture::writeFile(const fs::path &p, std::string_view bytes) const {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LibraryFixture::readAll(const fs::path &p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void LibraryFixture::age(const fs::path &p, double hoursAgo) const {
    // Fractions of an hour work: 0.5 becomes 1800 seconds before the cast to the file clock's
    // ticks.
    const auto when = fs::file_time_type::clock::now() -
                      std::chrono::duration_cast<fs::file_time_type::duration>(
                          std::chrono::duration<double, std::ratio<3600>>(hoursAgo));
    fs::last_write_time(p, when);
}

std::vector<std::string> LibraryFixture::trashedNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder does not exist, ec is set, the loop is skipped and the result is empty.
    for (fs::directory_iterator it(Folders::dataHome() / "Trash/files", ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool LibraryFixture::hasTrashInfo(const std::string &trashedName) const {
    return fs::exists(Folders::dataHome() / "Trash/info" / (trashedName + ".trashinfo"));
}

} // namespace pictavo::test
