#include "DispatcherCheck.h"

#include "FakeCommandHost.h"
#include "canvas/automation/SelectionOps.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace pictavo::fuzz {

namespace {

using json = nlohmann::json;

struct Headless {
    Headless() {
        if (!QApplication::instance()) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            static int argc = 1;
            static char name[] = "dispatcher-fuzz";
            static char *argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
        editor = &host.open("/work/docs/shot.png", 3);
        host.sessions["s1"] = editor;
        dispatcher =
            std::make_unique<Dispatcher>(host, log, dates, [](const json &, const std::string &) {
                return json{{"ok", false}, {"error", "no library here"}};
            });
    }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log;
    SessionCommandDates dates{CommandLog::uptimeSeconds};
    std::unique_ptr<Dispatcher> dispatcher;
};

Headless &headless() {
    static Headless *h = new Headless; // lives to the end of the process
    return *h;
}

bool allFinite(const json &value) {
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const json &element : value)
            if (!allFinite(element))
                return false;
    }
    return true;
}

} // namespace

std::string checkDispatcherLine(std::string_view line) {
    Headless &h = headless();
    const CanvasDocument &doc = h.editor->view.document();
    const auto revision = doc.editRevision();
    const auto selection = doc.selection();
    const auto count = doc.annotations().size();
    const json reply = h.dispatcher->handle(line);
    // Marks are never trimmed by the log itself; keep a long run's memory flat.
    if (h.log.entries().size() > CommandLog::maxEntries)
        h.log.clear();
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean())
        return "reply is not an object with a boolean ok: " + reply.dump();
    if (!allFinite(reply))
        return "reply holds a non-finite number";
    if (!reply["ok"].get<bool>() && !reply.contains("error"))
        return "a refusal without a reason: " + reply.dump();
    if (h.host.target)
        return "command target left set";
    if (doc.mcpDrivenChange)
        return "control-change flag left set";
    if (!reply["ok"].get<bool>() &&
        (doc.editRevision() != revision || doc.selection() != selection ||
         doc.annotations().size() != count))
        return "a refusal changed the document: " + reply.dump();
    // Put the selection back so that each line starts alike.
    SelectionOps::debugSelectNone(h.editor->view);
    return {};
}

} // namespace pictavo::fuzz
