#pragma once

#include <QProcess>
#include <QString>

// Checks of a project file against the JSON Schema written from the file format's tables
// (python3-jsonschema). Empty when the file satisfies it, else the validator's complaint.
namespace pictavo::test {

inline QString projectSchemaErrors(const QString &file) {
    QProcess p;
    p.start("python3",
            {"-c",
             "import json,sys,jsonschema\n"
             "jsonschema.validate(json.load(open(sys.argv[2])),json.load(open(sys.argv[1])))\n",
             PICTAVO_VIDEO_TEST_DIR "/model/video-project.schema.json", file});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "FAILED " + QString::fromUtf8(p.readAllStandardError()).right(800);
    return {};
}

} // namespace pictavo::test
