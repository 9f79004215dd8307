#include "app/shell/CommandLine.h"

#include "platform/SystemInfo.h"

namespace pictavo::CommandLine {

Request parse(const QStringList &words) {
    Request request;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (optionsEnd || word == QLatin1String("-") || !word.startsWith(QLatin1Char('-'))) {
            request.files << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnd = true;
        } else if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            return {Request::Kind::help, {}, {}, {}};
        } else if (word == QLatin1String("--version")) {
            return {Request::Kind::version, {}, {}, {}};
        } else if (word == QLatin1String("--timing")) {
            request.timing = true;
        } else if (word == QLatin1String("--action")) {
            return {Request::Kind::action, {}, words.mid(i + 1), {}};
        } else if (request.option.isEmpty()) {
            request.option = word;
        }
    }
    if (!request.option.isEmpty()) {
        request.kind = Request::Kind::unknownOption;
        request.files.clear();
    }
    return request;
}

QString usage() {
    return QStringLiteral(
        "Usage: pictavo [FILE...]\n"
        "       pictavo --action NAME [OPTION...]\n"
        "\n"
        "Screen capture, annotation and framing for the desktop. Without arguments Pictavo\n"
        "starts in the system tray; files named are opened in editor windows. When Pictavo\n"
        "already runs, the files go to the running instance.\n"
        "\n"
        "Options:\n"
        "  --action NAME   run one Shortcuts action in the running instance:\n"
        "                    CaptureArea | CaptureWindow | OpenLatestCapture\n"
        "                    AddText --text TEXT [--x X] [--y Y]\n"
        "                    RunControlCommand --cmd NAME [--args JSON]\n"
        "  --timing        write each start-up step's milliseconds, up to the first window\n"
        "                  on screen, to standard error and the diagnostic log\n"
        "  -h, --help      show this help and exit\n"
        "  --version       show the version and exit\n"
        "  --              the words after it are files, even when they start with \"-\"\n"
        "\n"
        "Qt's own options (-platform, -display, -style ...) are accepted as well.\n");
}

QString versionLine() {
    return QStringLiteral("Pictavo ") + QString::fromStdString(SystemInfo::appVersion()) +
           QLatin1Char('\n');
}

QString unknownOptionMessage(const QString &option) {
    return QStringLiteral("pictavo: unknown option '%1'\nTry 'pictavo --help' for more "
                          "information.\n")
        .arg(option);
}

} // namespace pictavo::CommandLine
