// The kit's custom-drawn controls, each in its states, drawn offscreen and compared with small
// golden pictures by ImageMagick (`compare -metric AE -fuzz 2%`): a control that draws a
// different picture (a lost highlight, a shifted label, a wrong tint) fails here.
//
// The goldens live in tests/kit/gallery/goldens/. After a change of look made on purpose, look
// at the new pictures and regenerate them with
//   PICTAVO_UPDATE_GOLDENS=1 build/tests/kit/kit_tests --gtest_filter='KitGoldens.*'
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/choosers/CapsuleSegmentedControl.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/PillToggleButton.h"
#include "kit/presets/PresetThumb.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/theme/EditorTheme.h"

#include "document/presets/FramingPreset.h"

#include "../SourceLanguage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace pictavo;

namespace {

// A row of one control's states on the panel colour, as the gallery shows them.
std::unique_ptr<QWidget> goldenRow(const std::vector<QWidget *> &states) {
    auto row = std::make_unique<QWidget>();
    row->setAutoFillBackground(true);
    QPalette pal = row->palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    row->setPalette(pal);
    // The layout belongs to the row, and adding a control to it makes the control a child of the
    // row. The returned pointer therefore owns every state, and the callers never delete the
    // controls they made with new.
    auto *h = new QHBoxLayout(row.get());
    h->setContentsMargins(6, 6, 6, 6);
    h->setSpacing(6);
    for (QWidget *w : states)
        h->addWidget(w, 0, Qt::AlignTop);
    // The row is never shown, so nothing else would give it its size. The grabbed picture is as
    // large as the row, and pictures of different sizes cannot be compared, so a changed size hint
    // fails the case too.
    row->adjustSize();
    return row;
}

// Keeps the order of the names, so an index passed to select() counts along the list given here.
std::vector<QPixmap> goldenSymbols(const QStringList &names) {
    std::vector<QPixmap> out;
    for (const QString &n : names)
        out.push_back(KitIcons::symbol(n, 13, Qt::white));
    return out;
}

// The name serves as the file name of the golden, without its extension, and as the label in
// failure messages. The control is made through a function because the table is built before main,
// when there is no QApplication yet and no widget may be created.
struct GoldenCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// A new entry fails until its golden has been written, because a missing picture counts as one
// that cannot be compared.
const GoldenCase goldenCases[] = {
    {"rail-buttons",
     [] {
         std::vector<QWidget *> states;
         for (int state = 0; state < 3; ++state) {
             // State 0 is plain, 1 is selected and 2 is disabled. The first two take the panels
             // numbered 0 and 1, the last one the history panel.
             auto *b = new EditorRailButton(state == 2 ? EditorPanel::history
                                                       : EditorPanel(state));
             b->setSelected(state == 1);
             b->setEnabled(state != 2);
             b->appearanceChanged();
             states.push_back(b);
         }
         return goldenRow(states);
     }},
    {"capsule-segments",
     [] {
         std::vector<QWidget *> states;
         for (int sel = 0; sel < 3; ++sel) {
             auto *c = new CapsuleSegmentedControl(
                 goldenSymbols({QStringLiteral("star"), QStringLiteral("heart"),
                                QStringLiteral("bolt")}),
                 {}, 96, 24, std::nullopt);
             c->select(sel);
             states.push_back(c);
         }
         return goldenRow(states);
     }},
    {"bubble-panels",
     [] {
         auto *text = new BubbleTabPanel;
         text->setFixedSize(200, 48);
         text->setSegments(
             QStringList{QStringLiteral("四角"), QStringLiteral("楕円"), QStringLiteral("三角")},
             {});
         text->select(1, false);
         auto *icons = new BubbleTabPanel;
         icons->setFixedSize(200, 48);
         icons->setSegments(goldenSymbols({QStringLiteral("star"), QStringLiteral("heart"),
                                           QStringLiteral("bolt"), QStringLiteral("flag")}),
                            {});
         icons->select(3, false);
         return goldenRow({text, icons});
     }},
    {"pill-toggles",
     [] {
         std::vector<QWidget *> states;
         const QPixmap star = KitIcons::symbol(QStringLiteral("star"), 14, Qt::white);
         for (int state = 0; state < 3; ++state) {
             auto *t = new PillToggleButton(star);
             t->setFixedSize(t->sizeHint());
             // State 0 is off, 1 is on, and 2 is on and disabled, so the disabled look is pictured
             // only for a checked button.
             t->setChecked(state >= 1);
             t->setEnabled(state != 2);
             states.push_back(t);
         }
         return goldenRow(states);
     }},
    {"tab-bar",
     [] {
         auto *tabs = new InspectorTabBar({QStringLiteral("アート"), QStringLiteral("単色"),
                                           QStringLiteral("グラデーション"),
                                           QStringLiteral("画像")},
                                          268, false);
         tabs->select(2);
         // The dots go to index 1 while index 2 is selected, so one picture covers both the
         // highlight and the dots of a tab that is not selected.
         tabs->setDots(1, {QColor(255, 59, 48), QColor(0, 122, 255)});
         return goldenRow({tabs});
     }},
    {"preset-thumbs",
     [] {
         std::vector<QWidget *> states;
         for (int frame : {0, 1, 3}) {
             FramingPreset p;
             // Frames 0 and 1 use background kind 6 and frame 3 uses kind 1; gradient and colour
             // are set for all three. The padding grows with the frame number: 64, 104 and 184.
             p.bgKind = frame == 3 ? 1 : 6;
             p.bgGradient = 2;
             p.bgColor = {0.2, 0.5, 0.9, 1};
             p.frame = frame;
             p.padding = 64 + frame * 40;
             p.corner = 20;
             auto *l = new QLabel;
             l->setPixmap(QPixmap::fromImage(PresetThumb::render(p, {104, 68}, false)));
             states.push_back(l);
         }
         return goldenRow(states);
     }},
};

QString goldenDir() {
    // The macro has to expand to a string literal, since the two parts are joined at compile time.
    return QStringLiteral(PICTAVO_KIT_TESTS_DIR "/gallery/goldens");
}

// The number of pixels differing by more than 2%, as ImageMagick counts them; -1 when the
// pictures cannot be compared (different sizes, a missing file).
long goldenDifference(const QString &golden, const QString &drawn, QString &why) {
    QProcess compare;
    compare.start(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"),
                                              QStringLiteral("-fuzz"), QStringLiteral("2%"),
                                              golden, drawn, QStringLiteral("null:")});
    // This also returns false when the program could not be started, so both cases end as -1. The
    // comma operator stores the reason first and then yields the result.
    if (!compare.waitForFinished(30000))
        return why = QStringLiteral("compare did not finish"), -1;
    // The metric arrives on standard error, not on standard output. Some builds add a second
    // figure, as in "12 (0.0002)", so only the first word is parsed, and as a double because large
    // counts may be written like 1.2e+06. An error message starts with a word that is no number,
    // which leaves ok false.
    why = QString::fromUtf8(compare.readAllStandardError()).trimmed();
    bool ok = false;
    const double n = why.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    // Exit code 0 means alike and 1 means different, both valid results; 2 is an error.
    return ok && compare.exitCode() <= 1 ? long(n) : -1;
}

} // namespace

TEST(KitGoldens, CustomDrawnControlsMatchTheirPictures) {
    if (QStandardPaths::findExecutable(QStringLiteral("compare")).isEmpty())
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    test::SourceLanguage japanese;
    // Only the presence of the variable counts: setting it to 0 rewrites the goldens as well.
    const bool update = qEnvironmentVariableIsSet("PICTAVO_UPDATE_GOLDENS");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const GoldenCase &c : goldenCases) {
        std::unique_ptr<QWidget> w = c.make();
        const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".png");
        const QString golden = goldenDir() + QLatin1Char('/') + name;
        if (update) {
            // Saving does not create directories, so the folder has to exist first.
            QDir().mkpath(goldenDir());
            ASSERT_TRUE(drawn.save(golden)) << golden.toStdString();
            std::printf("golden written: %s\n", qPrintable(golden));
            continue;
        }
        const QString path = out.filePath(name);
        ASSERT_TRUE(drawn.save(path));
        QString why;
        const long differing = goldenDifference(golden, path, why);
        // A few pixels of antialiasing may move between font builds; a control drawn
        // differently changes hundreds.
        EXPECT_GE(differing, 0) << c.name << ": " << why.toStdString();
        // The limit is half a percent of the picture, in whole pixels: a 418 by 60 row allows
        // 25080 / 200 = 125. A result of -1 would pass here, which is why the check above is
        // needed.
        EXPECT_LE(differing, drawn.width() * drawn.height() / 200)
            << c.name << " differs from its golden in " << differing << " pixels; the picture: "
            << path.toStdString();
        // Any difference, even a tolerated one or a failed comparison, keeps the temporary folder,
        // so the path in the message can still be opened. The flag is never set back, so one such
        // case keeps the pictures of all cases.
        if (differing != 0)
            out.setAutoRemove(false);
    }
}
