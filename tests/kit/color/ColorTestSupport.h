#pragma once

#include "LookGrab.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <string>

namespace pictavo::test {

// The output of a shell command, trailing newlines removed ("" when it cannot run).
inline std::string commandOutput(const std::string &cmd) {
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// What jq reads from the defaults file for a filter ("" when jq is missing or fails).
inline std::string defaultsJq(const std::string &filter) {
    return commandOutput("jq -c '" + filter + "' '" + Defaults::standard().file().string() +
                         "' 2>/dev/null");
}

// Where the colour tests leave the PNGs they grab (PICTAVO_GRAB_DIR, else a folder of the test
// process's own).
QString colorGalleryDir();
// Grabs a widget (laid out and shown first) to <gallery>/<name>.png; returns the path.
QString grabToPng(QWidget *w, const QString &name);

} // namespace pictavo::test
