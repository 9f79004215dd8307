// Pictavo's entry point. The application shell (status item, editors, control server) is not
// built yet: for now the program loads the settings and the interface language, records its
// start in the diagnostic log and reports what it resolved.
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zantrel.com"));

    pictavo::Settings &settings = pictavo::Settings::shared();
    pictavo::L10n &l10n = pictavo::L10n::shared();
    pictavo::DebugLog::log("app: start");

    std::printf("Pictavo: interface language %s\n",
                std::string(pictavo::AppLanguages::rawValue(l10n.language())).c_str());
    std::printf("Pictavo: captures are saved in %s\n", settings.exportDirectory().c_str());
    std::printf("Pictavo: the control server is not built yet; nothing listens.\n");
    return 0;
}
