#include "html/HTMLTempFiles.h"
#include "HTMLAwait.h"
#include "html/HTMLRenderer.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

const char *const childSwitch = "PICTAVO_HTML_TEMP_FILES_CHILD";

QStringList htmlTempFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("pv-html-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The program run of the test below (this binary again, with its own TMPDIR): it renders a page
// (whose page file waits a minute for its removal), keeps the picture of the render as a caller
// still busy with it would, writes a preview page due to go in a minute, then quits through its
// event loop, as the menu's Quit and SIGTERM do, a second later.
TEST(HTMLTempFilesChild, WritesPagesAndQuitsWithinTheMinute) {
    if (qEnvironmentVariableIsEmpty(childSwitch))
        GTEST_SKIP() << "run by HTMLTempFiles.AProgramThatQuitsLeavesNoneOfItsFiles";
    const auto rendered = test::renderNow(QStringLiteral("<div style=\"height:9px\"></div>"));
    ASSERT_EQ(test::failText(rendered), QString());
    QString error;
    const auto preview = HTMLTempFiles::write(QStringLiteral("pv-html-edit-"),
                                              QStringLiteral(".html"), "<p>x</p>", &error);
    ASSERT_TRUE(preview) << error.toStdString();
    HTMLTempFiles::removeAfter(*preview, 60'000);
    const QStringList written = htmlTempFiles(QDir::tempPath());
    std::printf("written: %lld\n", qlonglong(written.size()));
    std::fflush(stdout);
    QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

// A program that ends within a minute of writing its page files, pictures and previews leaves
// none of them in the temporary folder.
TEST(HTMLTempFiles, AProgramThatQuitsLeavesNoneOfItsFiles) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childSwitch), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HTMLTempFilesChild.*")});
    ASSERT_TRUE(child.waitForFinished(120'000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // The page, its picture and the preview at least: the run did write what it is judged on.
    ASSERT_TRUE(output.contains(QRegularExpression(QStringLiteral("written: [3-9]"))))
        << output.toStdString();
    const QStringList left = htmlTempFiles(tmp);
    EXPECT_TRUE(left.isEmpty()) << "left: " << left.join(QStringLiteral(", ")).toStdString() << "\n"
                                << output.toStdString();
}

} // namespace pictavo
