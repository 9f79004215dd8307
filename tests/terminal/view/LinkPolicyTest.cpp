/*
 * Checks what happens to a clicked link: opened at once, opened only after asking, or ignored. One
 * test runs decide over web links, other schemes and real files in a temporary directory; the
 * other watches which links reach the confirmation callback of open.
 */
#include "terminal/view/LinkPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(LinkPolicy, DecidesByKindOfLink) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The ASSERT here returns from the lambda only, so the test itself would go on after a failed
    // file creation.
    auto touch = [&](const QString &name, bool executable) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    };
    touch("notes.txt", false);
    touch("a.desktop", false);
    touch("run.sh", true);
    const std::string dir = home.path().toStdString();

    using A = LinkPolicy::Action;
    struct Case {
        std::string link;
        A action;
    };
    // Files are judged by what is on disk: an executable or a .desktop file asks, even when the
    // latter has no execute bit, while a plain file or a directory opens. "~" stands for the
    // directory passed to decide. Relative paths are ignored although notes.txt and run.sh exist
    // there.
    const Case cases[] = {
        {"https://example.org/x?y=1", A::open},
        {"http://example.org", A::open},
        {"mailto:someone@example.org", A::open},
        {"file:///usr/bin/env", A::ask},
        {"/usr/bin/env", A::ask},
        {"file://" + dir + "/a.desktop", A::ask},
        {dir + "/a.desktop", A::ask},
        {dir + "/run.sh", A::ask},
        {"~/notes.txt", A::open},
        {"file://" + dir + "/notes.txt", A::open},
        {dir, A::open},
        {"~/missing.txt", A::ignore},
        {"notes.txt", A::ignore},
        {"./run.sh", A::ignore},
        {"ssh://host", A::ask},
        {"javascript:alert(1)", A::ask},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkPolicy::decide(c.link, dir).action, c.action) << c.link;
    EXPECT_EQ(LinkPolicy::decide("~/notes.txt", dir).url,
              QUrl::fromLocalFile(home.filePath("notes.txt")));
}

TEST(LinkPolicy, AskedLinksOpenOnlyWhenConfirmed) {
    QStringList asked;
    // The callback records the URL and declines. Only the ssh link may reach it; the relative path
    // below is ignored before any question is asked.
    LinkPolicy::open("ssh://host", "/", [&](const QUrl &url) {
        asked << url.toString();
        return false;
    });
    LinkPolicy::open("notes.txt", "/", [&](const QUrl &url) {
        asked << url.toString();
        return false;
    });
    EXPECT_EQ(asked, QStringList{"ssh://host"});
}
