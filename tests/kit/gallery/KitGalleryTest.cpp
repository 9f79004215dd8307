#include "LookGrab.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/choosers/CapsuleSegmentedControl.h"
#include "kit/feedback/EditorSelectionNotice.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/PillToggleButton.h"
#include "kit/pills/PulldownPill.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/PresetThumb.h"
#include "kit/presets/WrapStack.h"
#include "kit/rows/HistoryThumbButton.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/settings/SettingsPills.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"

#include "document/Annotation.h"
#include "document/presets/FramingPreset.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

// Every kit control in its states, and a thumbnail per background kind and frame style, grabbed
// to PNG for a designer's eye (PICTAVO_GRAB_DIR, else a folder of the test process's own).
namespace {

QString galleryDir() {
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("kit-gallery"));
    QDir().mkpath(dir);
    return dir;
}

class Panel : public QWidget {
public:
    explicit Panel(const QColor &bg) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, bg);
        setPalette(pal);
    }
};

QLabel *caption(const QString &text) {
    auto *l = new QLabel(text);
    l->setFont(EditorTheme::font(10));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, EditorTheme::textFaint());
    l->setPalette(pal);
    return l;
}

void save(QWidget &w, const QString &name) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);
    const QString path = galleryDir() + QLatin1Char('/') + name;
    ASSERT_TRUE(w.grab().save(path)) << path.toStdString();
    std::printf("gallery: %s\n", qPrintable(path));
}

std::vector<QPixmap> symbols(const QStringList &names) {
    std::vector<QPixmap> out;
    for (const QString &n : names)
        out.push_back(KitIcons::symbol(n, 13, Qt::white));
    return out;
}

} // namespace

TEST(KitGalleryTest, Controls) {
    Panel page(EditorTheme::panelBg());
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    int row = 0;

    auto *rail = new QHBoxLayout;
    for (int state = 0; state < 3; ++state) {
        auto *b = new EditorRailButton(EditorPanel(state == 2 ? 3 : state));
        b->setSelected(state == 1);
        b->setEnabled(state != 2);
        b->appearanceChanged();
        rail->addWidget(b);
    }
    rail->addStretch();
    grid->addWidget(caption(QStringLiteral("rail: idle, selected, disabled")), row, 0);
    grid->addLayout(rail, row++, 1);

    auto *pills = new QHBoxLayout;
    auto *pull = new PulldownPill(QStringLiteral("Helvetica Neue"));
    pull->setFixedSize(140, 26);
    auto *pullOff = new PulldownPill(QStringLiteral("Disabled"));
    pullOff->setFixedSize(110, 26);
    pullOff->setEnabled(false);
    pills->addWidget(pull);
    pills->addWidget(pullOff);
    const QPixmap italic = KitIcons::symbol(QStringLiteral("star"), 14, Qt::white);
    for (int state = 0; state < 3; ++state) {
        auto *t = new PillToggleButton(italic);
        t->setChecked(state >= 1);
        t->setEnabled(state != 2);
        pills->addWidget(t);
    }
    pills->addStretch();
    grid->addWidget(caption(QStringLiteral("pulldown, toggles off/on/disabled")), row, 0);
    grid->addLayout(pills, row++, 1);

    auto *capsules = new QHBoxLayout;
    for (int sel = 0; sel < 3; ++sel) {
        auto *c = new CapsuleSegmentedControl(
            symbols({QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("bolt")}), {},
            96, 24, std::nullopt);
        c->select(sel);
        capsules->addWidget(c);
    }
    capsules->addStretch();
    grid->addWidget(caption(QStringLiteral("capsule, selected 0/1/2")), row, 0);
    grid->addLayout(capsules, row++, 1);

    auto *bubble = new BubbleTabPanel;
    bubble->setFixedSize(244, 48);
    bubble->setSegments(
        QStringList{QStringLiteral("四角"), QStringLiteral("楕円"), QStringLiteral("三角")}, {});
    bubble->select(1, false);
    auto *iconBubble = new BubbleTabPanel;
    iconBubble->setFixedSize(244, 48);
    iconBubble->setSegments(symbols({QStringLiteral("star"), QStringLiteral("heart"),
                                     QStringLiteral("bolt"), QStringLiteral("flag")}),
                            {});
    iconBubble->select(3, false);
    auto *bubbles = new QHBoxLayout;
    bubbles->addWidget(bubble);
    bubbles->addWidget(iconBubble);
    bubbles->addStretch();
    grid->addWidget(caption(QStringLiteral("bubble panels")), row, 0);
    grid->addLayout(bubbles, row++, 1);

    auto *cards = new QHBoxLayout;
    auto *busy = new EditorWorkflowState(QStringLiteral("背景を削除しています…"), {},
                                         QStringLiteral("sparkles"), true, std::nullopt, nullptr);
    busy->setFixedWidth(268);
    auto *signedOut = new EditorWorkflowState(
        QStringLiteral("クラウドにサインインしていません"),
        QStringLiteral("サインインすると、チームのファイルがここに表示されます。"),
        QStringLiteral("exclamationmark.triangle"), false, QStringLiteral("サインイン"), nullptr);
    signedOut->setFixedWidth(268);
    auto *notice = new EditorSelectionNotice(268);
    Annotation a(Tool::rect, {0, 0}, {10, 10}, Color::rgba(1, 0, 0));
    Annotation locked = a, hidden = a;
    locked.locked = true;
    hidden.timelineHidden = true;
    notice->update({&a, &locked, &hidden});
    cards->addWidget(busy, 0, Qt::AlignTop);
    cards->addWidget(signedOut, 0, Qt::AlignTop);
    cards->addWidget(notice, 0, Qt::AlignTop);
    cards->addStretch();
    grid->addWidget(caption(QStringLiteral("state cards, notice")), row, 0, Qt::AlignTop);
    grid->addLayout(cards, row++, 1);

    auto *presets = new QHBoxLayout;
    const char *names[] = {"Ocean", "Default", "Edited"};
    for (int i = 0; i < 3; ++i) {
        auto *card = new PresetCardView(QString::fromLatin1(names[i]));
        card->setFixedSize(130, 86);
        FramingPreset p;
        p.bgKind = i == 0 ? 6 : i == 1 ? 3 : 1;
        p.frame = i;
        p.padding = 64;
        card->setThumbnail(PresetThumb::render(p, {260, 172}, false));
        card->setDefaultBadgeVisible(i == 1);
        card->setDirty(i == 2);
        presets->addWidget(card);
    }
    auto *wrap = new WrapStack;
    wrap->setFixedWidth(200);
    for (const char *chip : {"Padding 64", "Corner 12", "Shadow", "Mac window", "Gradient 3"}) {
        auto *l = caption(QString::fromLatin1(chip));
        l->setStyleSheet(QStringLiteral("background:#303033;border-radius:5px;padding:2px 6px;"));
        wrap->addArranged(l);
    }
    presets->addWidget(wrap, 0, Qt::AlignTop);
    presets->addStretch();
    grid->addWidget(caption(QStringLiteral("preset cards, wrap stack")), row, 0, Qt::AlignTop);
    grid->addLayout(presets, row++, 1);

    auto *rows = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    QImage shot(320, 200, QImage::Format_ARGB32);
    shot.fill(QColor(90, 120, 200));
    auto *thumb =
        new HistoryThumbButton(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), shot,
                               QStringLiteral("Screenshot 2026-12-13.png"),
                               QStringLiteral("1280×800 · 2.1 MB"), true, true, true, nullptr);
    thumb->setFixedWidth(268);
    auto *multi = new HistoryThumbButton(QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")), shot,
                                         QStringLiteral("b.png"), QStringLiteral("640×400"), false,
                                         false, false, nullptr);
    multi->setMultiSelected(true);
    multi->setFixedWidth(268);
    list->addWidget(thumb);
    list->addWidget(multi);
    auto *folders = new QVBoxLayout;
    auto *back =
        new SidebarFolderRow(QStringLiteral("戻る"), SidebarFolderRow::Kind::back, {}, nullptr);
    auto *folder = new SidebarFolderRow(QStringLiteral("A folder with a rather long name"),
                                        SidebarFolderRow::Kind::folder, 128, nullptr);
    for (auto *r : {back, folder}) {
        r->setFixedWidth(220);
        folders->addWidget(r);
    }
    auto *tabs = new InspectorTabBar({QStringLiteral("アート"), QStringLiteral("単色"),
                                      QStringLiteral("グラデーション"), QStringLiteral("画像")},
                                     268, false);
    tabs->select(2);
    tabs->setDots(1, {QColor(255, 59, 48), QColor(0, 122, 255)});
    folders->addWidget(tabs);
    rows->addLayout(list);
    rows->addLayout(folders);
    rows->addStretch();
    grid->addWidget(caption(QStringLiteral("library rows, folders, tabs")), row, 0, Qt::AlignTop);
    grid->addLayout(rows, row++, 1);

    // The settings pills in the dark look and, on a light panel, the light one.
    auto *settings = new QHBoxLayout;
    for (bool light : {false, true}) {
        auto *box = new Panel(light ? QColor(236, 236, 236) : EditorTheme::panelBg());
        auto *bl = new QHBoxLayout(box);
        auto *dd = new PVDropdown<int>(
            {{0, QStringLiteral("PNG")}, {1, QStringLiteral("JPEG")}}, [] { return 1; },
            [](const int &) {});
        dd->setFixedSize(110, 26);
        bl->addWidget(dd);
        bl->addWidget(new PVPillButton(QStringLiteral("Open"), true, nullptr));
        bl->addWidget(new PVPillButton(QStringLiteral("Reset"), false, nullptr));
        bl->addWidget(new PVSegmented(
            {QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("bolt")}, {}, 96, 24,
            [] { return 1; }, nullptr));
        settings->addWidget(box);
    }
    settings->addStretch();
    grid->addWidget(caption(QStringLiteral("settings pills dark/light")), row, 0);
    grid->addLayout(settings, row++, 1);

    auto *video = new QHBoxLayout;
    auto *bar = new Panel(EditorTheme::transportBg());
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto pill = [](const char *t) {
        auto *b = new PulldownPill(QString::fromLatin1(t));
        b->setFixedSize(70, 26);
        return b;
    };
    auto *snap = new PillToggleButton(EditorVideoControlRow::magnetIcon().pixmap(16, 16));
    barLayout->addWidget(new EditorVideoControlRow({snap, pill("1x")}, {pill("Play")},
                                                   {pill("Zoom"), pill("Fit"), pill("Mix")}));
    bar->setFixedSize(560, 45);
    auto *summary = new EditorTrackSummary(268);
    summary->update(QStringLiteral("Intro clip"), 1.5, 3.25);
    video->addWidget(bar, 0, Qt::AlignTop);
    video->addWidget(summary, 0, Qt::AlignTop);
    video->addStretch();
    grid->addWidget(caption(QStringLiteral("video bar row, track summary")), row, 0, Qt::AlignTop);
    grid->addLayout(video, row++, 1);

    page.resize(1000, 900);
    save(page, QStringLiteral("kit-controls.png"));
}

TEST(KitGalleryTest, Thumbnails) {
    Panel page(EditorTheme::panelBg());
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    for (int kind = 0; kind <= 7; ++kind) {
        FramingPreset p;
        p.bgKind = kind == 7 ? 42 : kind;
        p.bgGradient = 2;
        p.bgColor = {0.2, 0.5, 0.9, 1};
        p.frame = 1;
        auto *l = new QLabel;
        l->setPixmap(QPixmap::fromImage(PresetThumb::render(p, {130, 86}, false)));
        grid->addWidget(l, 0, kind);
        grid->addWidget(caption(QStringLiteral("bg %1").arg(p.bgKind)), 1, kind);
    }
    for (int frame = 0; frame <= 8; ++frame) {
        FramingPreset p;
        p.bgKind = 6;
        p.frame = frame == 8 ? 99 : frame;
        p.padding = frame * 40;
        p.corner = 20;
        auto *l = new QLabel;
        l->setPixmap(QPixmap::fromImage(PresetThumb::render(p, {130, 86}, false)));
        grid->addWidget(l, 2, frame);
        grid->addWidget(caption(QStringLiteral("frame %1, padding %2").arg(p.frame).arg(p.padding)),
                        3, frame);
    }
    save(page, QStringLiteral("kit-thumbnails.png"));
}

TEST(KitGalleryTest, Shell) {
    auto *header = new Panel(EditorTheme::titleBg());
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(4);
    std::vector<QAbstractButton *> tools;
    for (const char *s : {"cursorarrow", "arrow.right", "star", "heart", "bolt", "flag", "link"}) {
        auto *t = new PillToggleButton(KitIcons::symbol(QString::fromLatin1(s), 14, Qt::white));
        t->setToolTip(QString::fromLatin1(s));
        rl->addWidget(t);
        tools.push_back(t);
    }
    auto *strip = new EditorToolStrip(row, tools, header);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(80, 8, 16, 8);
    hl->addWidget(strip);
    auto *center = new CanvasScrollView;
    auto *canvas = new Panel(Qt::white);
    canvas->resize(520, 340);
    center->setCanvas(canvas);
    auto *inspector = new QWidget;
    auto *il = new QVBoxLayout(inspector);
    il->addWidget(caption(QStringLiteral("inspector")));
    il->addStretch();
    EditorShellView shell(header, strip, center, inspector, new QWidget, new QWidget);
    shell.resize(1100, 640);
    save(shell, QStringLiteral("kit-shell.png"));
    shell.state = {EditorPanel::history, EditorPanel::canvas, false};
    shell.updatePanel();
    shell.resize(560, 640);
    strip->setMaximumWidth(200); // narrower than its row: the overflow button shows
    save(shell, QStringLiteral("kit-shell-collapsed-narrow.png"));
    EXPECT_FALSE(strip->overflowButton()->isHidden());
}
