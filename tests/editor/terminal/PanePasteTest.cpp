/*
 * Follows a paste from the clipboard to the bytes sent to the terminal. The clipboard is read into
 * a content record holding a file path or a picture; a path is quoted for the shell, while a
 * picture is written to a private file whose quoted path is typed, unless the program in the pane
 * takes pictures itself. The quoting is judged by a real shell and the file modes by stat, so the
 * tests need /bin/sh and a POSIX file system.
 */
#include "editor/terminal/PanePaste.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Equal calls give equal bytes, which lets tests compare contents and sizes with a fresh call. The
// 4 by 3 size is what the TIFF test looks for after conversion.
QByteArray pastePng(const char *format = "PNG") {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What a shell makes of the quoted word: printf '%s\n' WORD.
std::string shellSees(const std::string &word) {
    QProcess sh;
    sh.start("/bin/sh", {"-c", QString::fromStdString("printf '%s\\n' " + word)});
    sh.waitForFinished(5000);
    return sh.readAllStandardOutput().toStdString();
}

TEST(PanePaste, QuotedPathsReachTheShellExactly) {
    const char *names[] = {"/tmp/a b.png",
                           "/tmp/it's.png",
                           "/tmp/`id`.png",
                           "/tmp/hi!.png",
                           "/tmp/$HOME.png",
                           "/tmp/#x.png",
                           "/tmp/a\\b\"c",
                           "/tmp/plain.png",
                           "/tmp/*?[x]{y}(z);|&<>.png",
                           "/tmp/日本語 ファイル.png"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const auto quoted = PanePaste::quotedPath(name);
        ASSERT_TRUE(quoted);
        EXPECT_EQ(quoted->front(), '\'');
        // The extra newline comes from printf's format, not from the name.
        EXPECT_EQ(shellSees(*quoted), std::string(name) + "\n");
    }
    // Inside single quotes nothing can be escaped, so the quote is closed, an escaped ' is added
    // and a new quote is opened.
    EXPECT_EQ(*PanePaste::quotedPath("/tmp/it's"), "'/tmp/it'\\''s'");
    // Control characters are refused even though quoting could carry them: the path is typed into
    // a terminal, where a line break acts as Enter and ESC can start a key sequence.
    for (const char *bad : {"/tmp/a\nrm -rf x", "/tmp/a\rb", "/tmp/\x1b[31m", "/tmp/\x7f"})
        EXPECT_FALSE(PanePaste::quotedPath(bad)) << bad;
}

TEST(PanePaste, ClipboardOffersAFileOrAPicture) {
    QMimeData files;
    // The web address comes first but is no local file, so it is passed over. Of the two local
    // files only the first is taken.
    files.setUrls({QUrl("https://example.com/x"), QUrl::fromLocalFile("/tmp/a b.png"),
                   QUrl::fromLocalFile("/tmp/second")});
    auto c = PanePaste::read(files);
    EXPECT_EQ(c.filePath, "/tmp/a b.png");
    EXPECT_FALSE(c.hasImageData);

    QMimeData png;
    png.setData("image/png", pastePng());
    c = PanePaste::read(png);
    EXPECT_TRUE(c.hasImageData);
    EXPECT_EQ(c.png, pastePng());

    QMimeData tiff;
    // Qt writes TIFF through an image format plugin; without it there would be no picture to
    // convert. The result is decoded and its size compared, since the converted bytes need not
    // match those of pastePng().
    tiff.setData("image/tiff", pastePng("TIFF"));
    c = PanePaste::read(tiff);
    ASSERT_TRUE(c.png);
    QImage back;
    ASSERT_TRUE(back.loadFromData(*c.png, "PNG"));
    EXPECT_EQ(back.size(), QSize(4, 3));

    QMimeData brokenTiff;
    brokenTiff.setData("image/tiff", "not a tiff");
    c = PanePaste::read(brokenTiff);
    // A picture that cannot be decoded still counts as image data, with png left empty. Callers
    // must check png itself and not just the flag.
    EXPECT_TRUE(c.hasImageData);
    EXPECT_FALSE(c.png);
}

TEST(PanePaste, PicturesGoToAPrivateFolderInFilesOfTheirOwn) {
    QTemporaryDir dir;
    const fs::path runtime = dir.path().toStdString();
    const auto first = PanePaste::writePrivateImage(pastePng(), runtime);
    const auto second = PanePaste::writePrivateImage(pastePng(), runtime);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), runtime / "pictavo-paste");
    // rfind with position 0 tests for a prefix: it can match only at the start.
    EXPECT_EQ(first->filename().string().rfind("image-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat((runtime / "pictavo-paste").c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(first->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, pastePng().size());

    // A folder left open to others is closed; a link planted in its place is refused.
    QTemporaryDir open;
    const fs::path openRuntime = open.path().toStdString();
    fs::create_directory(openRuntime / "pictavo-paste");
    // chmod sets the mode exactly, whereas the mode given by create_directory is narrowed by the
    // umask.
    chmod((openRuntime / "pictavo-paste").c_str(), 0777);
    ASSERT_TRUE(PanePaste::writePrivateImage(pastePng(), openRuntime));
    ASSERT_EQ(stat((openRuntime / "pictavo-paste").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QTemporaryDir planted;
    const fs::path plantedRuntime = planted.path().toStdString();
    fs::create_directory(plantedRuntime / "elsewhere");
    fs::create_directory_symlink(plantedRuntime / "elsewhere", plantedRuntime / "pictavo-paste");
    EXPECT_FALSE(PanePaste::writePrivateImage(pastePng(), plantedRuntime));
    // The refusal has to come before any write: a picture that followed the link would show up
    // here.
    EXPECT_TRUE(fs::is_empty(plantedRuntime / "elsewhere"));
    EXPECT_FALSE(PanePaste::writePrivateImage(pastePng(), ""));
}

TEST(PanePaste, WhatCtrlShiftVSends) {
    QTemporaryDir dir;
    const fs::path runtime = dir.path().toStdString();
    // The fields are the file path, the PNG bytes and the image flag, in that order. The space
    // after the closing quote in the result separates the path from whatever is typed next.
    PanePaste::Content file{"/tmp/a b.txt", std::nullopt, false};
    EXPECT_EQ(PanePaste::bytesToSend(file, false, runtime), "'/tmp/a b.txt' ");
    // The claude tool reads pictures itself; other files are still typed as paths.
    EXPECT_EQ(PanePaste::bytesToSend(file, true, runtime), "'/tmp/a b.txt' ");
    PanePaste::Content picture{"/tmp/shot.PNG", std::nullopt, false};
    // 0x16 is the byte of Ctrl+V, sent in place of a path. The upper-case extension still counts
    // as a picture.
    EXPECT_EQ(PanePaste::bytesToSend(picture, true, runtime), "\x16");
    PanePaste::Content data{std::nullopt, pastePng(), true};
    EXPECT_EQ(PanePaste::bytesToSend(data, true, runtime), "\x16");

    const auto typed = PanePaste::bytesToSend(data, false, runtime);
    ASSERT_TRUE(typed);
    // Three characters are dropped: the opening quote, the closing quote and the space. "'/a' "
    // has five, leaving the two of /a.
    const std::string path = typed->substr(1, typed->size() - 3);
    EXPECT_EQ(*typed, "'" + path + "' ");
    EXPECT_EQ(fs::path(path).parent_path(), runtime / "pictavo-paste");
    EXPECT_EQ(fs::file_size(path), std::uintmax_t(pastePng().size()));

    // Neither a path nor a decoded picture gives nothing to type, so no bytes come back; the next
    // line does the same for a path that cannot be quoted.
    EXPECT_FALSE(PanePaste::bytesToSend({std::nullopt, std::nullopt, true}, false, runtime));
    EXPECT_FALSE(PanePaste::bytesToSend({"/tmp/a\nb", std::nullopt, false}, false, runtime));
    EXPECT_TRUE(PanePaste::isImagePath("/x/y.JpEg"));
    // Here png is the whole file name and not an extension.
    EXPECT_FALSE(PanePaste::isImagePath("/x/png"));
}

} // namespace
} // namespace pictavo
