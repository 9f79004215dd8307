/*
 * Tests the picture sheets of icons and cursors together with the name search behind them.
 * IconSearch turns a query into a list of names; ContactSheet lays the hits out in square cells
 * and returns the PNG, the image and the full names together. Sizes are checked from outside, by
 * writing the PNG to disk and running pngcheck and identify, so both programs must be installed.
 * Colours are read straight from the image. A limit of 0 or a query without a match gives no sheet
 * at all rather than a blank one.
 */
#include "canvas/icons/ContactSheet.h"
#include "LookGrab.h"
#include "TestEnvironment.h"
#include "canvas/icons/IconSearch.h"
#include "canvas/icons/Icons.h"

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Writes the sheet's PNG and reads it back with identify; checks it with pngcheck.
QString identifySize(const ContactSheet::Sheet &sheet, const std::string &stem) {
    const fs::path file = test::tempHome() / (stem + ".png");
    // A repeated stem overwrites the earlier file. The temporary stream closes at the end of the
    // statement, so the tools read a complete file.
    std::ofstream(file, std::ios::binary) << sheet.png.toStdString();
    EXPECT_EQ(QProcess::execute("pngcheck", {"-q", QString::fromStdString(file.string())}), 0);
    QProcess identify;
    identify.start("identify", {"-format", "%wx%h", QString::fromStdString(file.string())});
    // If identify cannot be started, the returned text is empty and the caller's size comparison
    // fails.
    identify.waitForFinished(10000);
    return QString::fromUtf8(identify.readAllStandardOutput());
}

TEST(ContactSheet, SheetsHaveTheirGridAndNames) {
    struct Case {
        const char *name;
        ObjectSource source;
        QString query;
        int limit;
        const char *size;
        int names;
    };
    // Cells are 150 pixels square, six to a full row, and a single short row is only as wide as
    // its hits. Ten cursors need two rows, 900x300; 60 icons need ten, 900x1500. A limit of 1
    // still lists both hand cursors, and a query of blanks counts as empty.
    const Case cases[] = {
        {"all cursors", ObjectSource::cursor, "", 60, "900x300", 10},
        {"hand cursors", ObjectSource::cursor, "ハンド", 60, "300x150", 2},
        {"hand cursors, limit 1", ObjectSource::cursor, "ハンド", 1, "300x150", 2},
        {"blank outline query", ObjectSource::lucide, " \t ", 60, "900x1500", 60},
        {"one match", ObjectSource::lucide, "heart-crack", 60, "150x150", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = ContactSheet::catalogPNG(c.source, c.query, c.limit);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(identifySize(*sheet, "sheet"), c.size);
        EXPECT_EQ(sheet->names.size(), c.names);
    }
    const auto cursors = ContactSheet::catalogPNG(ObjectSource::cursor, "ハンド", 1);
    EXPECT_EQ(cursors->names, (QStringList{"オープンハンド", "クローズハンド"}));
    const auto blank = ContactSheet::catalogPNG(ObjectSource::lucide, "", 60);
    EXPECT_EQ(blank->names, Icons::lucide()->names().mid(0, 60));
    // The last two cells of the cursor sheet's second row stay background.
    const auto all = ContactSheet::catalogPNG(ObjectSource::cursor, "", 60);
    // x = 825, y = 225 is the centre of the twelfth cell, while the ten cursors end at the tenth.
    EXPECT_EQ(all->image.pixelColor(5 * 150 + 75, 150 + 75), QColor(Qt::white));
}

TEST(ContactSheet, TheLimitIsGuarded) {
    EXPECT_FALSE(ContactSheet::catalogPNG(ObjectSource::lucide, "", 0));
    EXPECT_FALSE(ContactSheet::catalogPNG(ObjectSource::lucide, "", -5));
    EXPECT_FALSE(ContactSheet::catalogPNG(ObjectSource::cursor, "", 0));
    // A negative limit means no names, not an unlimited list. An oversized one is cut to maxLimit,
    // which the test can only see while the set holds at least that many icons.
    EXPECT_TRUE(IconSearch::matchNames(ObjectSource::lucide, "", -1).isEmpty());
    EXPECT_EQ(IconSearch::matchNames(ObjectSource::lucide, "", 100000).size(),
              IconSearch::maxLimit);
    EXPECT_FALSE(ContactSheet::catalogPNG(ObjectSource::lucide, "no-such-icon-anywhere", 60));
}

TEST(ContactSheet, CategoryWordsFindTheirIcons) {
    // Both words name the same category. The English one is trimmed and compared without regard to
    // case; the Japanese one has to match exactly.
    const QStringList animals = IconSearch::matchNames(ObjectSource::lucide, "動物", 500);
    ASSERT_FALSE(animals.isEmpty());
    for (const QString &q : {QString(" ANIMAL "), QString("animal"), QString("\tAnimal")})
        EXPECT_EQ(IconSearch::matchNames(ObjectSource::lucide, q, 500), animals) << q.toStdString();
    EXPECT_TRUE(animals.contains("cat"));
    EXPECT_TRUE(animals.contains("dog"));
    EXPECT_NE(IconSearch::matchNames(ObjectSource::lucide, "animals", 500), animals);
    EXPECT_NE(IconSearch::matchNames(ObjectSource::lucide, " 動物", 500), animals)
        << "a category word counts only as written";

    const QStringList marks = IconSearch::matchNames(ObjectSource::lucide, "トンボ", 500);
    ASSERT_FALSE(marks.isEmpty());
    for (const QString &n : marks)
        EXPECT_TRUE(n.contains("crosshair") || n.contains("plus") || n.contains("target"))
            << n.toStdString();
    EXPECT_TRUE(marks.contains("crosshair"));

    // A list made by hand shows the rules apart from the icon set: a query matches anywhere in a
    // name, case is ignored, hits keep the list's order and the limit cuts the end. The word food
    // finds Apple through its category, since the name does not contain it.
    const QStringList names{"Apple", "dog-bowl", "hotdog", "cat", "x"};
    EXPECT_EQ(IconSearch::matchNamesIn(names, "DOG", 10), (QStringList{"dog-bowl", "hotdog"}));
    EXPECT_EQ(IconSearch::matchNamesIn(names, "food", 10), (QStringList{"Apple"}));
    EXPECT_EQ(IconSearch::matchNamesIn(names, "", 2), (QStringList{"Apple", "dog-bowl"}));
    EXPECT_EQ(IconSearch::categoryHints().size(), 19u);
}

TEST(ContactSheet, ColoursFollowTheBackground) {
    struct Case {
        QColor bg;
        bool light;
        double tint, label;
    };
    // The green has a plain mean of only 0.33 yet counts as light, so a rule based on the mean
    // would fail here; its strongest channel is 0.6.
    const Case cases[] = {
        {Qt::black, false, 0.95, 0.75},
        {Qt::white, true, 0.1, 0.35},
        {QColor::fromRgbF(0.5, 0.5, 0.5), false, 0.95, 0.75}, // exactly 0.5 counts as dark
        {QColor::fromRgbF(0.2, 0.6, 0.2), true, 0.1, 0.35},
    };
    for (const Case &c : cases) {
        const auto colors = ContactSheet::colorsFor(c.bg);
        EXPECT_EQ(colors.light, c.light) << c.bg.name().toStdString();
        EXPECT_EQ(colors.tint, c.tint);
        EXPECT_EQ(colors.label, c.label);
    }
    // On black the icon strokes are drawn near white 0.95 and nothing brighter.
    const auto sheet = ContactSheet::catalogPNG(ObjectSource::lucide, "square", 1, Qt::black);
    ASSERT_TRUE(sheet);
    int brightest = 0;
    // The scanned box is 88 pixels wide and centred in the 150 pixel cell, (150 - 88) / 2 = 31.
    // White 0.95 is 0.95 * 255, about 242.
    for (int y = 14; y < 14 + 88; ++y)
        for (int x = 31; x < 31 + 88; ++x)
            brightest = std::max(brightest, qGray(sheet->image.pixel(x, y)));
    EXPECT_NEAR(brightest, 242, 3);
}

TEST(ContactSheet, LabelsAreCutButNamesAreNot) {
    // A label keeps the first 18 characters.
    EXPECT_EQ(ContactSheet::labelFor("a-very-long-icon-name-indeed"), "a-very-long-icon-n");
    EXPECT_EQ(ContactSheet::labelFor("short"), "short");
    const QStringList longNames = IconSearch::matchNames(ObjectSource::lucide, "arrow-down", 500);
    QString longest;
    for (const QString &n : longNames)
        if (n.size() > longest.size())
            longest = n;
    ASSERT_GT(longest.size(), 18);
    // The longest hit is contained in no other hit, as that one would have to be longer, so
    // searching for it with a limit of 1 brings back the same icon.
    const auto sheet = ContactSheet::catalogPNG(ObjectSource::lucide, longest, 1);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->names.front(), longest);
}

TEST(ContactSheet, GrabOfASheetForLooking) {
    const QString dir = test::lookGrabFolder(QStringLiteral("ContactSheet"));
    // These sheets are meant to be looked at, so without a folder to keep them in there is nothing
    // to do.
    if (dir.isEmpty())
        GTEST_SKIP() << "set PICTAVO_GRAB_DIR to keep the sheets";
    const auto animals = ContactSheet::catalogPNG(ObjectSource::lucide, "動物", 60);
    ASSERT_TRUE(animals);
    animals->image.save(QString(dir) + "/sheet-animals.png");
    const auto cursors = ContactSheet::catalogPNG(ObjectSource::cursor, "", 60, Qt::black);
    ASSERT_TRUE(cursors);
    cursors->image.save(QString(dir) + "/sheet-cursors-black.png");
}

} // namespace
} // namespace pictavo
