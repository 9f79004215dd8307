/*
 * Checks how a family name, weight and slant become a real font, and how the catalogue of families
 * and faces is read and refreshed. Expected values come from known faces of the DejaVu and Noto
 * families, from Qt's own system fonts or from fontconfig's fc-list, whose answers are compared
 * with those of AnnotationFont. The font registry belongs to the process, so a family registered
 * by one test is still there for later ones. The last two tests cover the cached lookups, first
 * across a registration and then from several threads.
 */
#include "document/text/AnnotationFont.h"
#include "TestEnvironment.h"
#include "TextTestSupport.h"
#include "document/text/FontStore.h"
#include "document/text/FontWeightScale.h"
#include "document/text/TextLineSetting.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

using namespace pictavo;

namespace {
// System fonts these tests rely on: DejaVu Sans Book/Bold (fonts-dejavu-core), its ExtraLight and
// Oblique faces and DejaVu Serif (fonts-dejavu-extra), Noto Sans CJK JP (fonts-noto-cjk). Every
// package named here must be in scripts/install-deps.
const QString dejavu = QStringLiteral("DejaVu Sans");
// Stands for a family that covers Japanese but has no slanted face, the opposite of DejaVu Sans on
// both counts.
const QString cjk = QStringLiteral("Noto Sans CJK JP");

// QFontInfo reports the font that was matched, not the name that was asked for, so a fallback to
// another family becomes visible.
QString familyOf(const QFont &f) {
    return QFontInfo(f).family();
}

// Runs fc-list with a format; empty when fontconfig's tool is missing.
QStringList fcList(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("fc-list"), args);
    // Also fails when the tool cannot be started, takes longer than 20 seconds or returns an
    // error. Callers treat the empty list as a reason to skip, not as a failure.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(FontWeightScale, AnchorsAndClamping) {
    struct Case {
        double weight;
        int weightClass;
    } cases[] = {{-1, 100},  {-0.8, 100}, {-0.6, 200}, {-0.4, 300}, {0, 400}, {0.23, 500},
                 {0.3, 600}, {0.4, 700},  {0.56, 800}, {0.62, 900}, {1, 900}};
    for (const Case &c : cases) {
        EXPECT_EQ(FontWeightScale::toOpenType(c.weight), c.weightClass) << c.weight;
        // Weights outside the anchors are clamped and cannot be turned back: 1 becomes 900, which
        // gives 0.62.
        if (c.weight >= -0.8 && c.weight <= 0.62) {
            EXPECT_DOUBLE_EQ(FontWeightScale::fromOpenType(c.weightClass), c.weight);
        }
    }
    // Between two anchors the scale is linear: 0.115 is halfway from 0 to 0.23 and so lands
    // halfway from 400 to 500.
    EXPECT_EQ(FontWeightScale::toOpenType(0.115), 450);
    // NaN compares false with everything and so fits no interval; it must come out as the regular
    // weight.
    EXPECT_EQ(FontWeightScale::toOpenType(NAN), 400);
}

TEST(AnnotationFont, ReservedNamesGiveSystemFonts) {
    // The expected families are asked of Qt at run time, so the test does not depend on which
    // fonts the system has set as its defaults.
    const QString system = familyOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QString mono = familyOf(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const std::optional<QString> &name :
         {std::optional<QString>(), std::optional<QString>(""),
          std::optional<QString>("__system__"), std::optional<QString>("__rounded__")})
        EXPECT_EQ(familyOf(AnnotationFont::make(name, 0, false, 20)), system);
    EXPECT_EQ(familyOf(AnnotationFont::make(QString("__mono__"), 0, false, 20)), mono);
    // An unknown family still gives a font: the system font.
    EXPECT_EQ(familyOf(AnnotationFont::make(QString("No Such Family 42"), 0, false, 20)), system);
}

TEST(AnnotationFont, FractionalSizesAreKept) {
    // DejaVu Sans advances of "Hello" sum to 5191 of 2048 units.
    const QFont f = AnnotationFont::make(dejavu, 0, false, 37.5);
    // The expected width is about 95.05. Rounding the size to 37 or 38 would give about 93.78 or
    // 96.32, far outside the tolerance of 0.02.
    EXPECT_NEAR(TextLineSetting::setLine("Hello", {f, 0, 0}).width, 5191.0 / 2048 * 37.5, 0.02);
    EXPECT_NEAR(TextLineSetting::pixelSize(f), 37.5, 1e-9);
}

TEST(AnnotationFont, MembersWeightsAndNearest) {
    const auto members = AnnotationFont::members(dejavu);
    ASSERT_FALSE(members.empty());
    // Condensed faces are a family of their own.
    for (const auto &m : members)
        EXPECT_FALSE(m.style.contains("Condensed")) << m.style.toStdString();
    const std::vector<double> expected{-0.6, 0, 0.4}; // ExtraLight, Book, Bold
    // Each weight is listed once and in rising order, even though upright and oblique faces share
    // some of them.
    EXPECT_EQ(AnnotationFont::weights(dejavu), expected);

    // Slant is matched before weight: -0.7 in italic gives Oblique at weight 0, because the
    // ExtraLight face is upright. Among faces of the right slant the closest weight wins, so 0.25
    // goes to Bold, 0.15 away, and not to Book, 0.25 away.
    struct Case {
        double weight;
        bool italic;
        const char *style;
    } cases[] = {{0.1, false, "Book"}, {0.25, false, "Bold"},       {-0.5, false, "ExtraLight"},
                 {0, true, "Oblique"}, {0.4, true, "Bold Oblique"}, {-0.7, true, "Oblique"}};
    for (const Case &c : cases) {
        const auto m = AnnotationFont::nearestMember(dejavu, c.weight, c.italic);
        // The member is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->style.toStdString(), c.style) << c.weight << " " << c.italic;
        EXPECT_EQ(m->italic, c.italic);
        EXPECT_FALSE(m->ps.isEmpty());
    }
    EXPECT_FALSE(AnnotationFont::nearestMember("No Such Family 42", 0, false));
}

TEST(AnnotationFont, ItalicIsNeverSynthesized) {
    // A family with a slanted face gets it; a family without one stays upright (the glyph
    // outlines slant it later, visibly and once).
    const QFont dv = AnnotationFont::make(dejavu, 0, true, 20);
    EXPECT_TRUE(AnnotationFont::hasItalicTrait(dv));
    EXPECT_EQ(familyOf(dv), dejavu);
    const QFont jp = AnnotationFont::make(cjk, 0, true, 20);
    // The request for italic must change neither the trait nor the family: the font stays upright
    // and is not swapped for another family that does have a slanted face.
    EXPECT_FALSE(AnnotationFont::hasItalicTrait(jp));
    EXPECT_EQ(familyOf(jp), cjk);
    EXPECT_FALSE(AnnotationFont::hasItalicTrait(AnnotationFont::make(dejavu, 0, false, 20)));
    // The style name is that of the matched face, which shows that a real bold face was chosen.
    EXPECT_EQ(QFontInfo(AnnotationFont::make(cjk, 0.4, false, 20)).styleName(), "Bold");
}

TEST(AnnotationFont, ProbesAndMeta) {
    EXPECT_TRUE(AnnotationFont::supportsJapanese(cjk));
    EXPECT_FALSE(AnnotationFont::supportsJapanese(dejavu));
    EXPECT_FALSE(AnnotationFont::supportsJapanese("No Such Family 42"));
    // An unknown family gets an empty class, and its own name is returned as the localized one.
    EXPECT_EQ(AnnotationFont::classify("No Such Family 42"), "");
    EXPECT_EQ(AnnotationFont::localizedFamilyName("No Such Family 42"), "No Such Family 42");
    const nlohmann::json meta = AnnotationFont::meta(dejavu);
    // Pins the number of keys, so adding one to the result means changing this test too.
    EXPECT_EQ(meta.size(), 5u);
    EXPECT_EQ(meta["family"], "DejaVu Sans");
    EXPECT_EQ(meta["cjk"], false);
    EXPECT_EQ(meta["italic"], true);
    EXPECT_EQ(meta["weights"].size(), 3u);
    EXPECT_EQ(AnnotationFont::meta(cjk)["italic"], false);
}

TEST(AnnotationFont, SpecimenSizesAndCap) {
    // Each family takes 78 pixels on top of a fixed 52, and an empty list is as tall as one row:
    // 78 + 52 = 130. Three names give 3 x 78 + 52 = 286, with the empty and reserved names counted
    // as rows. A list of 500 is cut at maxSpecimenFamilies.
    struct Case {
        QStringList families;
        int height;
    } cases[] = {{{}, 130},
                 {{"", "__mono__", dejavu}, 286},
                 {QStringList(500, dejavu), AnnotationFont::maxSpecimenFamilies * 78 + 52}};
    for (const Case &c : cases) {
        const auto png = AnnotationFont::specimenPNG(c.families);
        ASSERT_TRUE(png);
        QImage image;
        ASSERT_TRUE(image.loadFromData(*png, "PNG"));
        EXPECT_EQ(image.width(), 1600);
        EXPECT_EQ(image.height(), c.height);
        // The top right corner lies outside the text, so it shows that the background is opaque
        // white.
        EXPECT_EQ(image.pixelColor(1599, 0), QColor(Qt::white));
    }
}

TEST(AnnotationFont, FamiliesAgreeWithFontconfig) {
    const QStringList fc = fcList({"--format", "%{family}\n"});
    if (fc.isEmpty())
        GTEST_SKIP() << "fc-list not available";
    // fontconfig may give one family several names, separated by commas. The check runs both ways
    // with different strictness: a family in the catalogue may match any of them, but the first
    // name of each must be in the catalogue.
    std::set<QString> anyName, firstName;
    for (const QString &line : fc) {
        const QStringList names = line.split(QLatin1Char(','));
        firstName.insert(names.front());
        for (const QString &n : names)
            anyName.insert(n);
    }
    const QStringList families = AnnotationFont::availableFamilies();
    // Faces the tests register for this process only ("Zq …") are unknown to fc-list; which of
    // them exist here depends on which tests ran before.
    for (const QString &f : families)
        if (!f.startsWith(QLatin1String("Zq "))) {
            EXPECT_TRUE(anyName.count(f)) << "not known to fontconfig: " << f.toStdString();
        }
    for (const QString &f : firstName)
        EXPECT_TRUE(families.contains(f)) << "missing from the catalogue: " << f.toStdString();
    // Compares code points, because QString's own order goes by UTF-16 units and would put
    // characters above U+FFFF before those from U+E000 to U+FFFF.
    EXPECT_TRUE(
        std::is_sorted(families.begin(), families.end(),
                       [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); }));
}

TEST(AnnotationFont, WeightsAndSlantsAgreeWithFontconfig) {
    for (const QString &family : {dejavu, cjk, QStringLiteral("DejaVu Serif")}) {
        // fontconfig weight -> OpenType class, slant 0 upright; normal width (100) only.
        const QStringList fc = fcList({family, "--format", "%{weight}|%{slant}|%{width}\n"});
        if (fc.isEmpty())
            GTEST_SKIP() << "fc-list not available";
        static const std::map<int, int> toOpenType{{0, 100},   {40, 200},  {50, 300},  {55, 350},
                                                   {75, 380},  {80, 400},  {100, 500}, {180, 600},
                                                   {200, 700}, {205, 800}, {210, 900}};
        // Sets are used because the same face may be listed more than once and the two sources
        // need not agree on order.
        std::set<std::pair<double, bool>> expected, actual;
        for (const QString &line : fc) {
            const QStringList f = line.split(QLatin1Char('|'));
            // Condensed faces drop out here, in line with members(), which leaves them to a family
            // of their own.
            if (f.size() != 3 || f[2].toInt() != 100)
                continue;
            const auto ot = toOpenType.find(f[0].toInt());
            // A weight missing from the table fails the test, so a face cannot slip out of the
            // comparison unnoticed.
            ASSERT_NE(ot, toOpenType.end()) << line.toStdString();
            const int cls = ot->second;
            // The set compares doubles exactly, so both sides are rounded to two decimals first. A
            // bold face goes from 200 to class 700 and then to 0.4.
            expected.insert(
                {std::round(FontWeightScale::fromOpenType(cls) * 100) / 100, f[1].toInt() != 0});
        }
        for (const auto &m : AnnotationFont::members(family))
            actual.insert({std::round(m.weight * 100) / 100, m.italic});
        EXPECT_EQ(actual, expected) << family.toStdString();
    }
}

// The lookups before the registration matter: they give the cache a chance to remember that the
// family is empty, and registering must undo that. The new name starts with "Zq " because the
// comparison with fontconfig passes over such families.
TEST(AnnotationFont, RegisteringAFontRefreshesACachedEmptyFamily) {
    // A copy of DejaVu Sans renamed to a family nobody has.
    const QString to = "Zq Pictavo1";
    const QByteArray bytes = test::renamedDejaVuSans(to);
    if (bytes.isEmpty())
        GTEST_SKIP() << "DejaVuSans.ttf not installed";
    const QString path = QString::fromStdString((test::tempHome() / "renamed.ttf").string());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the bytes to disk before the font is registered by its path.
    out.close();

    EXPECT_TRUE(AnnotationFont::members(to).empty());
    EXPECT_FALSE(AnnotationFont::hasFamily(to));
    // Asked for the same font before and after: the family registered in between is seen.
    EXPECT_NE(familyOf(AnnotationFont::make(to, 0, false, 20)), to);
    const QStringList added = FontStore::registerFontFile(path);
    ASSERT_TRUE(added.contains(to)) << added.join(",").toStdString();
    EXPECT_TRUE(AnnotationFont::hasFamily(to));
    EXPECT_FALSE(AnnotationFont::members(to).empty());
    EXPECT_EQ(familyOf(AnnotationFont::make(to, 0, false, 20)), to);
    // A file that is not there adds no families and gives an empty list.
    EXPECT_TRUE(FontStore::registerFontFile(path + ".missing").isEmpty());
}

TEST(AnnotationFont, ConcurrentLookupsWhileTheCacheIsDropped) {
    // Atomic because all six threads add to it.
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // Only thread 0 drops the cache, ten times in its 40 rounds, while the others are
                // in the middle of their lookups.
                if (t == 0 && i % 4 == 0)
                    AnnotationFont::fontsChanged();
                // Alternates between two families that are both installed, so each lookup must
                // succeed whether it finds the cache filled or has to fill it again.
                if (AnnotationFont::nearestMember(i % 2 ? dejavu : cjk, 0, false))
                    ++found;
            }
        });
    // All threads must have ended before the total is read and before the locals they hold by
    // reference go away.
    for (auto &th : threads)
        th.join();
    // 6 threads x 40 lookups; a smaller number means that a lookup came back empty while the cache
    // was being dropped.
    EXPECT_EQ(found.load(), 240);
}
