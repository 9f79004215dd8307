#include "platform/WaylandSelection.h"

#include "EventuallyTrue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

// A copier of the test's own in place of wl-copy: it keeps what it was handed and how it was
// called, and ends with the status the case gives it.
QString fakeCopier(const QTemporaryDir &dir, int status) {
    const QString path = dir.filePath(QStringLiteral("copier"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/bytes'\n"
                                "exit %2\n")
                     .arg(dir.path())
                     .arg(status)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(WaylandSelection, TheCopierIsHandedTheBytesAndItsAnswerDecides) {
    // Bytes with a zero and every byte value: nothing on the way may treat them as text.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 70000; ++i)
        png.append(char(i % 256));
    struct Case {
        const char *what;
        std::optional<int> status; // none: the copier does not exist
        bool taken;
    } cases[] = {
        {"the copier takes it", 0, true},
        {"the copier fails", 1, false},
        {"no copier", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString copier =
            c.status ? fakeCopier(dir, *c.status) : dir.filePath(QStringLiteral("missing"));
        std::optional<bool> told;
        int calls = 0;
        WaylandSelection::offer(copier, png, QStringLiteral("image/png"), [&](bool taken) {
            told = taken;
            ++calls;
        });
        ASSERT_EVENTUALLY(told.has_value(), WaylandSelection::kOfferTimeoutMs + 5000);
        EXPECT_EQ(*told, c.taken);
        if (c.status) {
            EXPECT_EQ(contents(dir.filePath(QStringLiteral("args"))), "--type\nimage/png\n");
            EXPECT_EQ(contents(dir.filePath(QStringLiteral("bytes"))), png);
        }
        // Told once, even when the process ends after it failed to start or timed out.
        test::eventuallyTrue([] { return false; }, 50);
        EXPECT_EQ(calls, 1);
    }
}

} // namespace
} // namespace pictavo
