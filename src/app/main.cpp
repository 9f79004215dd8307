// Pictavo's entry point. The application shell (status item, editors, control server) is not
// built yet: for now the program loads the settings and the interface language, records its
// start in the diagnostic log and reports what it resolved.
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Captures land in the export folder. Its default, the XDG desktop folder, is missing on many
// Linux accounts (servers, fresh users), and a save into a missing folder fails: make it now,
// so that the first capture has somewhere to go and the line printed names a real folder.
void reportSaveFolder(const std::filesystem::path &folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        std::printf("Pictavo: captures are saved in %s\n", folder.c_str());
        return;
    }
    if (std::filesystem::create_directories(folder, ec) && !ec) {
        pictavo::DebugLog::log("app: created the save folder " + folder.string());
        std::printf("Pictavo: captures are saved in %s (created now: it did not exist)\n",
                    folder.c_str());
        return;
    }
    if (!ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    pictavo::DebugLog::log("app: cannot create the save folder " + folder.string() + ": " +
                           ec.message());
    std::printf("Pictavo: captures cannot be saved: %s does not exist and cannot be created (%s)\n",
                folder.c_str(), ec.message().c_str());
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zantrel.com"));

    pictavo::Settings &settings = pictavo::Settings::shared();
    pictavo::L10n &l10n = pictavo::L10n::shared();
    pictavo::DebugLog::log("app: start");

    std::printf("Pictavo: interface language %s\n",
                std::string(pictavo::AppLanguages::rawValue(l10n.language())).c_str());
    reportSaveFolder(settings.exportDirectory());
    std::printf("Pictavo: the control server is not built yet; nothing listens.\n");
    return 0;
}
