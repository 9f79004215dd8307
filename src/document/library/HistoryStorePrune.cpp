// Automatic pruning: old captures of the export folder's root go to the Trash.
#include "document/library/CaptureFiles.h"
#include "document/library/FilenameDate.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QTimer>
#include <regex>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

QTimer *&pruneTimer() {
    static QTimer *timer = nullptr;
    return timer;
}

// Names the application gives its captures: "<prefix> <date>[ <n>].<ext>", where a prefix too
// long for the name limit was cut to fit that name.
class OwnCaptureNames {
public:
    OwnCaptureNames()
        : prefix_(ImageSaver::effectivePrefix()),
          rest_("(" + FilenameDate::matchExpression(ImageSaver::effectiveDatePattern()) +
                ")(?: [0-9]+)?\\.([^.]+)") {}

    bool matches(const std::string &name) const {
        const std::string_view prefix(prefix_);
        for (size_t k = 1; k <= prefix.size() && k < name.size(); ++k) {
            if (name[k] != ' ' || name.compare(0, k, prefix_, 0, k) != 0)
                continue;
            std::smatch m;
            const std::string rest = name.substr(k + 1);
            if (std::regex_match(rest, m, rest_) &&
                ImageSaver::fittedPrefix(prefix, m.str(1), m.str(2)) == prefix.substr(0, k))
                return true;
        }
        return false;
    }

private:
    std::string prefix_;
    std::regex rest_;
};

// Captures last changed before this moment go to the Trash; nullopt when `days` reaches back
// before the earliest time the clock can hold, so nothing can be that old.
std::optional<HistoryStore::Clock::time_point> pruneCutoff(std::int64_t days) {
    using namespace std::chrono;
    using Clock = HistoryStore::Clock;
    std::int64_t ageSeconds = 0;
    if (__builtin_mul_overflow(days, std::int64_t{86400}, &ageSeconds))
        return std::nullopt;
    const std::int64_t cutoffSeconds =
        duration_cast<seconds>(Clock::now().time_since_epoch()).count() - ageSeconds;
    if (cutoffSeconds <=
        duration_cast<seconds>(Clock::time_point::min().time_since_epoch()).count())
        return std::nullopt;
    return Clock::time_point(duration_cast<Clock::duration>(seconds(cutoffSeconds)));
}

// A chosen export folder that has gone missing makes the settings answer with the Desktop:
// pruning there would judge the user's own Desktop by the library's rules.
bool exportFolderFellBack() {
    const auto stored = Settings::shared().defaults().string(SettingsKeys::exportDirectory);
    if (!stored || stored->empty())
        return false;
    std::error_code ec;
    return !fs::is_directory(*stored, ec);
}

} // namespace

void HistoryStore::startAutoPrune() {
    QTimer *&timer = pruneTimer();
    delete timer;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(pruneIntervalSeconds * 1000);
    QObject::connect(timer, &QTimer::timeout, [] { pruneOldCaptures(); });
    timer->start();
    Dispatch::onMainAfter(pruneFirstDelaySeconds, [] { pruneOldCaptures(); });
}

int HistoryStore::pruneOldCaptures() {
    const std::int64_t days = Settings::shared().int_(SettingsKeys::autoDeleteAfterDays);
    if (days <= 0)
        return 0;
    if (exportFolderFellBack()) {
        DebugLog::log("autoDelete: skipped, the chosen export folder is missing");
        return 0;
    }
    const auto cutoff = pruneCutoff(days);
    if (!cutoff)
        return 0;
    const OwnCaptureNames ownNames;
    const fs::path folder = root();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return 0;
    std::vector<fs::path> old;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return 0;
        const std::string name = it->path().filename().string();
        if (!CaptureFiles::isCaptureName(name) || !ownNames.matches(name))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        std::error_code timeError;
        const auto t = it->last_write_time(timeError);
        if (timeError) // an unknown age is no reason to delete
            continue;
        if (std::chrono::file_clock::to_sys(t) < *cutoff)
            old.push_back(it->path());
    }
    int trashed = 0;
    for (const auto &file : old) {
        for (const auto &sidecar : CaptureFiles::sidecarURLs(file)) {
            std::error_code linkError;
            if (!fs::is_symlink(fs::symlink_status(sidecar, linkError)))
                Workspace::moveToTrash(sidecar);
        }
        if (Workspace::moveToTrash(file))
            ++trashed;
        else
            DebugLog::log("autoDelete: trash failed " + file.filename().string());
    }
    if (trashed > 0) {
        DebugLog::log("autoDelete: " + std::to_string(trashed) + " files → Trash (older than " +
                      std::to_string(days) + "d)");
        NotificationCenter::shared().post(didChange);
    }
    return trashed;
}

} // namespace pictavo
