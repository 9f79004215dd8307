#pragma once

#include <filesystem>
#include <linux/capability.h>

namespace pictavo::test {

// Makes a folder read-only for the calling thread while the object lives, also when the tests
// run as root: root ignores permission bits through its file capabilities, so those are taken
// out of this thread's effective set (they stay permitted and come back afterwards).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether creating a file in the folder now really fails.
    bool holds() const;

private:
    std::filesystem::path folder_;
    std::filesystem::perms savedPerms_{};
    bool capsDropped_ = false;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

} // namespace pictavo::test
