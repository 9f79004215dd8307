/*
 * Keeps a project as JSON beside its movie, or in the file itself for a blank project. save()
 * encodes first, then backs up an existing file that does not decode, and only then replaces it.
 * load() separates a missing file, which gives none, from an unusable one, which throws. Both use
 * sidecarURL() and decode(), so a file whose content load() refuses is one that save() backs up.
 */
#include "video/model/VideoProjectStore.h"

#include "document/library/CaptureFiles.h"
#include "foundation/EncodeError.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/UserFileRead.h"
#include "video/model/VideoProjectError.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace pictavo::VideoProjectStore {

namespace {

fs::path beside(const fs::path &url, std::string_view suffix) {
    return url.parent_path() / CaptureFiles::sidecarName(url.filename().string(), suffix);
}

// The bytes of an existing project file that cannot be taken as a project: they are kept
// before a save replaces them. None when the file decodes, or there is none.
std::optional<QByteArray> undecodable(const fs::path &sidecar) {
    std::error_code ec;
    // A folder or other special file has no bytes to keep, so no backup is attempted for it.
    if (!fs::is_regular_file(sidecar, ec))
        return std::nullopt;
    const auto file = UserFileRead::read(sidecar, maxProjectBytes);
    if (!file.bytes) {
        // Too large to check here, or unreadable: kept all the same, copied by the file system.
        return QByteArray();
    }
    // A full decode is the test, so valid JSON with a wrong key is kept as well, not just broken
    // text.
    try {
        decode(*file.bytes);
        return std::nullopt;
    } catch (const std::exception &) {
        return file.bytes;
    }
}

bool keepBackup(const fs::path &sidecar, const QByteArray &bytes) {
    const fs::path backup = sidecar.string() + ".bak";
    std::string error;
    // Empty bytes ask for a copy of the file itself: either its content was not read, or the file
    // is empty.
    if (!bytes.isEmpty()) {
        if (writeFileAtomically(backup, std::string_view(bytes.constData(), bytes.size()), &error))
            return true;
        DebugLog::log("video project: backup failed: " + error);
        return false;
    }
    // Copied under a temporary name and then renamed, so a copy that fails halfway cannot damage
    // an earlier .bak.
    const fs::path partial = backup.string() + ".tmp";
    std::error_code ec;
    // The comma expression renames only after a successful copy, then yields whether ec stayed
    // clear.
    if (fs::copy_file(sidecar, partial, fs::copy_options::overwrite_existing, ec) &&
        (fs::rename(partial, backup, ec), !ec))
        return true;
    // Passing ec only keeps remove() from throwing; the outcome is ignored, since the backup has
    // failed already.
    fs::remove(partial, ec);
    DebugLog::log("video project: backup failed: cannot copy " + sidecar.string());
    return false;
}

} // namespace

fs::path sidecarURL(const fs::path &url) {
    if (CaptureFiles::lowerExtension(url.filename().string()) ==
        CaptureFiles::blankVideoProjectExtension)
        return url;
    return beside(url, "pvproj");
}

fs::path posterURL(const fs::path &url) {
    return beside(url, "pvposter.png");
}

bool save(const VideoProject &project, const fs::path &url) {
    std::string text;
    // Encoding comes before any file is touched, so a project that JSON cannot hold leaves the old
    // file as it was.
    try {
        text = project.toJsonText();
    } catch (const EncodeError &e) {
        DebugLog::log(std::string("video project: not saved: ") + e.what());
        return false;
    } catch (const nlohmann::json::exception &e) {
        DebugLog::log(std::string("video project: not saved: ") + e.what());
        return false;
    }
    const fs::path sidecar = sidecarURL(url);
    if (const auto old = undecodable(sidecar)) {
        // Without a backup the save is given up, because writing would replace content that could
        // not be decoded. A file that does decode is overwritten without one.
        if (!keepBackup(sidecar, *old))
            return false;
        DebugLog::log("video project: kept the undecodable " + sidecar.filename().string() +
                      " as .bak");
    }
    std::string error;
    if (!writeFileAtomically(sidecar, text, &error)) {
        DebugLog::log("video project: not saved: " + error);
        return false;
    }
    return true;
}

VideoProject decode(const QByteArray &bytes) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception &e) {
        // Syntax errors, and numbers too large for a double (1e999).
        throw VideoProjectError(VideoProjectError::Reason::notJSON,
                                std::string("video project: not JSON: ") + e.what());
    }
    // Outside the try block, so a wrong key leaves as DecodeError and is not reported as notJSON.
    return VideoProject::fromJson(root);
}

std::optional<VideoProject> load(const fs::path &url) {
    const fs::path sidecar = sidecarURL(url);
    std::error_code ec;
    // symlink_status() does not follow links, so a dangling link is not mistaken for a missing
    // project and goes on to the read below.
    if (!fs::exists(fs::symlink_status(sidecar, ec)))
        return std::nullopt;
    const auto file = UserFileRead::read(sidecar, maxProjectBytes);
    if (!file.bytes) {
        using R = VideoProjectError::Reason;
        // Any failure other than the two named here is reported as unreadable.
        const R reason = file.failure == UserFileRead::Failure::notRegularFile ? R::notRegularFile
                         : file.failure == UserFileRead::Failure::tooLarge     ? R::tooLarge
                                                                               : R::unreadable;
        throw VideoProjectError(reason, "video project: cannot read " + sidecar.string());
    }
    return decode(*file.bytes);
}

} // namespace pictavo::VideoProjectStore
