#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pictavo {

// How long a finished atomic write waits for the disk before its rename.
enum class Durability {
    // The bytes reach the disk before the name points at them: after a crash the file holds its
    // old contents or the new ones, never an empty or partial file.
    synced,
    // As `synced` when an existing file is replaced. A file that replaces nothing is renamed into
    // place without waiting: a crash soon after may lose that new file (missing or empty after
    // the restart), never anything that was there before.
    syncedWhenReplacing,
};

// Writes a whole file atomically: the bytes go to a temporary file in the same folder, are
// flushed to disk as `durability` says, and the temporary file is renamed over the target. A
// reader sees either the old or the new contents, never a mix. Returns false (and leaves the
// target untouched) on error. The target's folder must exist: a missing folder is an error, never
// created here.
bool writeFileAtomically(const std::filesystem::path &target, std::string_view bytes,
                         std::string *error = nullptr, Durability durability = Durability::synced);

// A writer killed between its temporary's creation and its rename leaves ".NAME.tmp-XXXXXX"
// beside the target. Opening a write into a folder (at most once a minute per folder) removes
// such leftovers there that are regular files of this user, untouched for a minute and not open
// in this process. `removeLeftoverTemporaries` is that sweep; it returns how many it removed.
bool isAtomicTemporaryName(std::string_view name);
std::size_t removeLeftoverTemporaries(const std::filesystem::path &folder,
                                      std::chrono::seconds olderThan);

// The same for a file written as it is made (a download): `open` makes the private temporary
// file beside the target, `commit` puts it in place of the target once whole, `discard` closes
// and removes an unfinished one. Until `commit` succeeds nothing appears under the target's name.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter(); // discards what was not committed
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    bool open(const std::filesystem::path &target, std::string *error = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    bool write(const char *data, std::size_t size, std::string *error = nullptr);
    bool commit(Durability durability, std::string *error = nullptr);
    void discard();

private:
    // Takes the temporary off this process's list of open ones (before it is renamed or removed).
    void forgetTemporary();

    std::filesystem::path target_;
    std::string temporary_;
    int fd_ = -1;
};

// Reads a whole regular file; returns false when it cannot be read or is not a regular file
// (a folder, a FIFO, a device).
bool readFile(const std::filesystem::path &path, std::string &out);

} // namespace pictavo
