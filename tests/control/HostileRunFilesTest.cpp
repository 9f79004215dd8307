// The hostile client's runs again, in a process of their own traced by strace, with TMPDIR (and
// so the test's home and every XDG folder beneath it) in a fresh folder: every file the program
// and the processes it starts create, open for writing, rename, remove or change lies in that
// folder, or in /dev, /proc, /sys or /run. The trace sees this process tree only, so other work
// on the machine writing elsewhere at the same time does not count.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char *childMark = "PICTAVO_TRACED_HOSTILE_RUN";

// The calls that change the file system; with -y strace writes each descriptor with its path.
constexpr const char *changingCalls =
    "trace=open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,"
    "rmdir,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat,chown,fchownat,lchown,"
    "utimensat,utimes,setxattr,lsetxattr,removexattr,lremovexattr,mknod,mknodat";

// The paths a trace line changes, made absolute; none for a call that only reads or that
// failed because the path was already there (a folder made again).
std::vector<std::string> changedPaths(const std::string &line, const std::string &cwd) {
    static const std::regex call(R"(^\d+\s+(\w+)\((.*))");
    std::smatch m;
    if (!std::regex_search(line, m, call))
        return {};
    const std::string name = m[1], args = m[2];
    if (line.find("= -1 EEXIST") != std::string::npos)
        return {};
    if (name == "open" || name == "openat" || name == "openat2") {
        const bool writes = args.find("O_WRONLY") != std::string::npos ||
                            args.find("O_RDWR") != std::string::npos ||
                            args.find("O_CREAT") != std::string::npos ||
                            args.find("O_TRUNC") != std::string::npos;
        if (!writes)
            return {};
    }
    // A descriptor written as N</folder> followed by a quoted relative path, or a quoted path.
    static const std::regex part(R"((?:\d+<([^>]*)>,\s*)?\"((?:[^\"\\]|\\.)*)\")");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(args.begin(), args.end(), part);
         it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[2];
        if (path.empty() || path[0] != '/')
            path = ((*it)[1].matched ? std::string((*it)[1]) : cwd) + "/" + path;
        out.push_back(path);
    }
    return out;
}

bool under(const std::string &path, const std::string &folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

} // namespace

TEST(HostileRunFiles, NothingIsWrittenOutsideTheUserFolders) {
    if (qEnvironmentVariableIsSet(childMark))
        GTEST_SKIP() << "this is the traced run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = std::filesystem::canonical(dir.path().toStdString()).string();
    const std::string tmp = root + "/tmp";
    std::filesystem::create_directories(tmp);
    const std::string trace = root + "/trace";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp));
    env.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromStdString(tmp));
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("strace"),
              {"-f", "-qq", "-y", "-s", "4096", "-o", QString::fromStdString(trace), "-e",
               changingCalls, QCoreApplication::applicationFilePath(),
               "--gtest_filter=HostileClientTest.*"});
    ASSERT_TRUE(run.waitForStarted(10000)) << run.errorString().toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!run.waitForFinished(200) && clock.elapsed() < 600000)
        QCoreApplication::processEvents();
    const std::string output = run.readAll().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
    ASSERT_EQ(run.exitCode(), 0) << output;
    ASSERT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;

    std::ifstream in(trace);
    ASSERT_TRUE(in) << "no trace";
    std::size_t changes = 0;
    std::vector<std::string> outside;
    for (std::string line; std::getline(in, line);) {
        for (const std::string &path : changedPaths(line, tmp)) {
            ++changes;
            if (under(path, root) || under(path, "/dev") || under(path, "/proc") ||
                under(path, "/sys") || under(path, "/run"))
                continue;
            if (outside.size() < 20)
                outside.push_back(line);
        }
    }
    // The runs write their settings, logs and keychain: a trace without any change saw nothing.
    EXPECT_GT(changes, 10u);
    std::string lines;
    for (const std::string &l : outside)
        lines += l + "\n";
    EXPECT_TRUE(outside.empty()) << lines;
}
