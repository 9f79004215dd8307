// The cloud scope of the library folder commands. Nothing here waits on the main thread: the
// arguments are checked there, the service's calls run on a worker thread with the command's
// deadline (a transfer still going then is cancelled), and the reply comes back to the main
// thread. A timer on the main thread answers "timeout" at the deadline even when a service
// overruns it, so every command is answered within its limit.

#include "control/commands/FileCommands.h"

#include "control/args/FailureReply.h"
#include "control/commands/FileCommandArgs.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

using json = nlohmann::json;
using namespace FileCommandArgs;
using Deadline = CloudFileService::Deadline;
using ListResult = CloudFileService::ListResult;

// The first reply wins: the worker's, or the time-out's.
class OnceReply {
public:
    explicit OnceReply(FileCommands::Completion completion) : completion_(std::move(completion)) {}
    // Main thread.
    void operator()(json reply) {
        if (!done_.exchange(true))
            completion_(std::move(reply));
    }

private:
    std::atomic<bool> done_{false};
    FileCommands::Completion completion_;
};

// Hands the reply built on a worker to the main thread.
void replyOnMain(const std::shared_ptr<OnceReply> &once, json reply) {
    Dispatch::onMain([once, reply = std::move(reply)]() mutable { (*once)(std::move(reply)); });
}

json failureOf(const std::exception_ptr &error) {
    return failureReply(describe(error));
}

json dirListReply(const ListResult &listing) {
    return {{"ok", true},
            {"folders", listing.folders},
            {"used", listing.used},
            {"limit", listing.limit}};
}

json fileListReply(const ListResult &listing, const std::string &want) {
    json files = json::array();
    for (const CloudFile &f : listing.files) {
        if (f.folder.value_or("") != want)
            continue;
        files.push_back(
            {{"id", f.id},
             {"name", f.name},
             {"url", f.url},
             {"size", f.size},
             {"folder", f.folder.value_or("")},
             {"createdAt", isoDate(std::chrono::system_clock::time_point(
                               std::chrono::milliseconds(f.createdAt.toMSecsSinceEpoch())))}});
    }
    const std::size_t count = files.size();
    return {{"ok", true}, {"folder", want}, {"files", std::move(files)}, {"count", count}};
}

// The rename sequence as one operation: list, create the new folder and its subfolders, move
// the files, remove the old folder. The first failure (the deadline's included) ends it; the
// steps done stay done.
std::int64_t renameSequence(CloudFileService &service, const std::string &oldRel,
                            const std::string &target, Deadline deadline) {
    const auto listing = service.list(deadline);
    // Onto an existing folder the sequence would merge both and then delete the old one.
    if (std::find(listing.folders.begin(), listing.folders.end(), target) != listing.folders.end())
        throw CloudFileError("a folder with the same name already exists: " +
                             target.substr(target.rfind('/') + 1));
    service.createFolder(target, deadline);
    const auto moved = [&](const std::string &folder) {
        return target + folder.substr(oldRel.size());
    };
    for (const std::string &folder : listing.folders) {
        if (folder.rfind(oldRel + "/", 0) == 0)
            service.createFolder(moved(folder), deadline);
    }
    std::int64_t count = 0;
    for (const CloudFile &f : listing.files) {
        const std::string folder = f.folder.value_or("");
        if (underPath(folder, oldRel)) {
            service.move(f.id, moved(folder), deadline);
            ++count;
        }
    }
    service.removeFolder(oldRel, deadline);
    return count;
}

} // namespace

// The listing in flight, per service: the commands that asked for it while it ran wait for
// its answer rather than sending requests of their own.
struct FileCommands::CloudFlights {
    // Builds one command's reply from the listing (or its error); runs on the worker.
    using Waiter = std::function<void(const ListResult *, const std::exception_ptr &)>;
    struct Listing {
        CloudFileService *service = nullptr;
        std::vector<Waiter> waiters;
    };
    std::mutex mutex;
    std::vector<Listing> listings;

    // Adds `waiter` to the listing of `service` in flight; true when it started a new one.
    bool join(CloudFileService *service, Waiter waiter) {
        std::lock_guard lock(mutex);
        for (Listing &l : listings)
            if (l.service == service) {
                l.waiters.push_back(std::move(waiter));
                return false;
            }
        listings.push_back({service, {std::move(waiter)}});
        return true;
    }

    std::vector<Waiter> finish(CloudFileService *service) {
        std::lock_guard lock(mutex);
        const auto it = std::find_if(listings.begin(), listings.end(),
                                     [&](const Listing &l) { return l.service == service; });
        if (it == listings.end())
            return {};
        std::vector<Waiter> waiters = std::move(it->waiters);
        listings.erase(it);
        return waiters;
    }
};

void FileCommands::startCloud(const json &request, const std::string &cmd,
                              Completion completion) const {
    const auto path = sanitizeRel(stringArg(request, "path"));
    if (cmd == "dirSelect") {
        completion(
            failureReply("cloud has no selection state (upload destination is the folder argument "
                         "of upload / the shown folder is on the UI side)"));
        return;
    }
    if (cmd != "dirList" && cmd != "dirCreate" && cmd != "dirRename" && cmd != "dirDelete" &&
        cmd != "fileList" && cmd != "fileMove") {
        completion(failureReply("unknown " + cmd));
        return;
    }

    // Argument checks come before the service is asked for.
    std::optional<std::string> newRel;
    if (cmd == "dirCreate" || cmd == "dirDelete") {
        if (!path) {
            completion(failureReply("path is required"));
            return;
        }
    } else if (cmd == "dirRename") {
        std::string name;
        if (json error = renameArguments(request, path, name); !error.is_null()) {
            completion(std::move(error));
            return;
        }
        newRel = parentPrefix(*path) + name;
        // Renaming onto itself would end by removing the folder that holds the moved files.
        if (*newRel == *path) {
            completion(failureReply("a folder with the same name already exists: " + name));
            return;
        }
    } else if (cmd == "fileMove" && !stringArg(request, "id")) {
        completion(failureReply("cloud requires an id"));
        return;
    }

    const std::shared_ptr<CloudFileService> service = cloud_ ? cloud_() : nullptr;
    if (!service) {
        completion(failureReply(CloudFileError::notSignedInText));
        return;
    }

    const Deadline deadline = std::chrono::steady_clock::now() + cloudLimit_;
    auto once = std::make_shared<OnceReply>(std::move(completion));
    Dispatch::onMainAfter(std::chrono::duration<double>(cloudLimit_).count(),
                          [once] { (*once)(failureReply(CloudFileError::timeoutText)); });

    if (cmd == "dirList" || cmd == "fileList") {
        const bool files = cmd == "fileList";
        const std::string want = path.value_or("");
        CloudFlights::Waiter waiter = [once, files, want](const ListResult *listing,
                                                          const std::exception_ptr &error) {
            replyOnMain(once, !listing ? failureOf(error)
                              : files  ? fileListReply(*listing, want)
                                       : dirListReply(*listing));
        };
        if (!flights_->join(service.get(), std::move(waiter)))
            return;
        std::thread([flights = flights_, service, deadline] {
            std::optional<ListResult> listing;
            std::exception_ptr error;
            try {
                listing.emplace(service->list(deadline));
            } catch (...) {
                error = std::current_exception();
            }
            for (const CloudFlights::Waiter &w : flights->finish(service.get()))
                w(listing ? &*listing : nullptr, error);
        }).detach();
        return;
    }

    // The other commands: one operation each, whose reply is built on the worker.
    std::function<json()> operation;
    if (cmd == "dirCreate") {
        operation = [service, p = *path, deadline] {
            service->createFolder(p, deadline);
            return json{{"ok", true}, {"path", p}};
        };
    } else if (cmd == "dirDelete") {
        operation = [service, p = *path, deadline] {
            service->removeFolder(p, deadline);
            return json{{"ok", true},
                        {"deleted", p},
                        {"note", "Cloud permanently deletes all contents (not restorable)"}};
        };
    } else if (cmd == "fileMove") {
        operation = [service, id = *stringArg(request, "id"),
                     toPath = sanitizeRel(stringArg(request, "toPath")), deadline] {
            service->move(id, toPath, deadline);
            return json{{"ok", true}, {"id", id}, {"folder", toPath.value_or("")}};
        };
    } else {
        operation = [service, oldRel = *path, target = *newRel, deadline] {
            const std::int64_t moved = renameSequence(*service, oldRel, target, deadline);
            return json{{"ok", true}, {"path", target}, {"movedFiles", moved}};
        };
    }
    std::thread([once, operation = std::move(operation)] {
        json reply;
        try {
            reply = operation();
        } catch (...) {
            reply = failureOf(std::current_exception());
        }
        replyOnMain(once, std::move(reply));
    }).detach();
}

} // namespace pictavo
