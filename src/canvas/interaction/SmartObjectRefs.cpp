/*
 * Follows links between documents depth first and uses the result to refuse a drop that would
 * close a loop. For each document, walkSmartObjectRefs reads the annotations, records the links of
 * its objects in refs and descends into them. The visited set is shared by the whole walk, which
 * ends loops among the linked files themselves. Paths are compared in standardized form, so refs,
 * visited and the document path must all go through the same function.
 */
#include "canvas/interaction/SmartObjectRefs.h"

#include "document/Annotation.h"
#include "document/library/CaptureFiles.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"
#include "platform/DebugLog.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cctype>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::SmartObjectRefs {

namespace {

constexpr std::array<std::string_view, 5> kMovieDropExts{"mp4", "mov", "m4v", "avi", "mkv"};
constexpr std::array<std::string_view, 7> kSoundDropExts{"mp3",  "wav", "m4a", "aac",
                                                         "aiff", "aif", "caf"};

// Clip.MP4 gives mp4; a name without an extension gives an empty string, which is in neither
// table.
std::string lowerCasedExtension(const std::filesystem::path &file) {
    std::string ext = file.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

template <std::size_t N>
bool hasExtensionAmong(const std::array<std::string_view, N> &exts,
                       const std::filesystem::path &file) {
    const std::string ext = lowerCasedExtension(file);
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

// The bytes of a regular file of at most maxFileBytes. The file is opened without waiting (a
// FIFO opened for reading would wait for a writer) and checked on the open descriptor, so a
// link swapped in between cannot lead elsewhere.
std::optional<QByteArray> readLinkedRegularFile(const std::filesystem::path &file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> out;
    // Type and size are checked before the buffer is allocated, so an oversized file costs no
    // memory. An empty regular file passes and gives an empty array, not nullopt.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileBytes) {
        QByteArray bytes;
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
            // Zero means the file ended sooner than its reported size, and a negative value means
            // an error. Either way the bytes read so far are kept and the buffer is cut to them:
            // 600 bytes read of 1000 give an array of 600.
            if (n <= 0)
                break;
            done += n;
        }
        bytes.resize(done);
        out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// The annotations the document at `file` holds: a movie's project sidecar, or the document an
// editable PNG carries. None for anything unreadable.
std::vector<Annotation> linkedDocumentAnnotations(const std::filesystem::path &file) {
    // The movie's own bytes are never read here, only the sidecar next to it, so a movie without a
    // readable sidecar ends its branch of the walk.
    if (isVideoExtension(file)) {
        const std::filesystem::path sidecar =
            file.parent_path() / CaptureFiles::sidecarName(file.filename().string(), "pvproj");
        const std::optional<QByteArray> bytes = readLinkedRegularFile(sidecar);
        if (!bytes)
            return {};
        std::vector<Annotation> out;
        try {
            const nlohmann::json project = nlohmann::json::parse(bytes->begin(), bytes->end());
            const auto list = project.find("annotations");
            if (list == project.end() || !list->is_array())
                return {};
            for (const nlohmann::json &a : *list) {
                // Caught per entry, so one bad annotation does not discard the links of the
                // others; the outer handler deals with a project that does not parse.
                try {
                    out.push_back(Annotation::fromJson(a));
                } catch (const std::exception &) {
                    // an unreadable annotation links nothing
                }
            }
        } catch (const std::exception &e) {
            DebugLog::log(std::string("smart object refs: unreadable project: ") + e.what());
        }
        return out;
    }
    const std::optional<QByteArray> bytes = readLinkedRegularFile(file);
    if (!bytes)
        return {};
    std::optional<EditablePayload> payload = PNGSidecar::extract(*bytes);
    return payload ? std::move(payload->annotations) : std::vector<Annotation>{};
}

void walkSmartObjectRefs(const std::filesystem::path &file, std::set<std::string> &refs,
                         std::set<std::string> &visited, int depth, int *readCount) {
    // The path is marked before its links are followed, so two documents that link each other stop
    // at the second encounter.
    if (!visited.insert(standardized(file)).second)
        return;
    // Depths 0 to 31 are read. A link found at depth 31 is still in refs, because it is recorded
    // before the descent that stops here.
    if (depth >= maxDepth) {
        DebugLog::log("smart object refs: links nested too deep");
        return;
    }
    if (readCount)
        ++*readCount;
    for (const Annotation &a : linkedDocumentAnnotations(file)) {
        if (a.tool != Tool::object)
            continue;
        // One object can carry both links, and each is followed by itself.
        for (const QString *link : {&a.linkedSourceURL, &a.videoObjectPath}) {
            if (link->isEmpty())
                continue;
            const std::filesystem::path target(link->toStdString());
            refs.insert(standardized(target));
            walkSmartObjectRefs(target, refs, visited, depth + 1, readCount);
        }
    }
}

} // namespace

bool isVideoExtension(const std::filesystem::path &file) {
    return hasExtensionAmong(kMovieDropExts, file);
}

bool isAudioExtension(const std::filesystem::path &file) {
    return hasExtensionAmong(kSoundDropExts, file);
}

std::string standardized(const std::filesystem::path &file) {
    std::error_code ec;
    // Resolves symbolic links in the part of the path that exists and tidies the rest, so a
    // missing file still gets a comparable name.
    std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
    // The fallback only cleans up the text of the path and follows no symbolic links.
    if (ec)
        p = std::filesystem::absolute(file, ec).lexically_normal();
    return p.string();
}

void collect(const std::filesystem::path &file, std::set<std::string> &refs,
             std::set<std::string> &visited, int *readCount) {
    walkSmartObjectRefs(file, refs, visited, 0, readCount);
}

bool wouldCreateCycle(const std::filesystem::path &dropped,
                      const std::optional<std::filesystem::path> &document, int *readCount) {
    if (!document)
        return false;
    const std::string target = standardized(*document);
    // Needs its own test, because the walk records only the targets of links: the dropped file is
    // not in refs unless some document links to it.
    if (standardized(dropped) == target)
        return true;
    std::set<std::string> refs, visited;
    collect(dropped, refs, visited, readCount);
    // Dropping B into A, where B links C and C links A, gives refs that contain both C and A, so
    // the drop is reported as a cycle.
    return refs.contains(target);
}

} // namespace pictavo::SmartObjectRefs
