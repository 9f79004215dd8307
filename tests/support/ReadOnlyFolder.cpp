/*
 * Takes the write bits off a folder and three file capabilities out of the calling thread, and
 * puts both back on destruction. As capset changes one thread, the object must be destroyed on the
 * thread that made it.
 */
#include "ReadOnlyFolder.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pictavo::test {

namespace fs = std::filesystem;

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
    savedPerms_ = fs::status(folder_).permissions();
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0; // this thread
    if (::syscall(SYS_capget, &header_, saved_) != 0)
        return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // The sets are split into 32-bit words: CAP_DAC_OVERRIDE is 1, so bit 1 of word 0 is cleared.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        reduced[cap / 32].effective &= ~(1u << (cap % 32));
    capsDropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Capabilities return first, since changing the mode of another user's folder needs
    // CAP_FOWNER.
    if (capsDropped_)
        ::syscall(SYS_capset, &header_, saved_);
    fs::permissions(folder_, savedPerms_);
}

bool ReadOnlyFolder::holds() const {
    const fs::path probe = folder_ / ".write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

} // namespace pictavo::test
