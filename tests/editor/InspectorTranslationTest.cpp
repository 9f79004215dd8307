// The inspector column in English shows no Japanese: the framing section with every chip open
// and the annotation rows with each tool selected, every text a user can read or a screen reader
// can speak. The kit widgets translate their texts at run time, so a text without a row in the
// editor strings table only shows up here.
#include "EditorTestSupport.h"
#include "LookGrab.h"

#include "canvas/CanvasView.h"
#include "canvas/state/CanvasDocument.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/ObjectShadowSection.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/state/EditorState.h"
#include "foundation/Localization.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/controls/FrameButtons.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/tabs/InspectorTabBar.h"
#include "platform/Defaults.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <set>

namespace pictavo {
namespace {

bool hasJapanese(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF))
            return true;
    }
    return false;
}

// Texts that are data rather than interface: they are shown as the user or the system named
// them, in whatever script that is.
bool isData(const QWidget *w) {
    // The font pills show the family names the system reports.
    const QString name = w->objectName();
    return name.contains(QStringLiteral("fontFamily"), Qt::CaseInsensitive);
}

// Every Japanese text under the widgets, with where it was seen.
class JapaneseTexts {
public:
    void collect(QObject *root, const QString &where) {
        if (!root)
            return;
        visit(root, where);
        for (QObject *o : root->findChildren<QObject *>())
            visit(o, where);
    }
    void menu(QMenu *m, const QString &where) {
        if (!m)
            return;
        for (QAction *a : m->actions()) {
            add(a->text(), where + QStringLiteral(" menu item"));
            add(a->toolTip() == a->text().remove(QLatin1Char('&')) ? QString() : a->toolTip(),
                where + QStringLiteral(" menu tooltip"));
            if (a->menu())
                menu(a->menu(), where);
        }
    }
    const std::set<std::string> &found() const { return found_; }

private:
    void add(const QString &text, const QString &where) {
        if (hasJapanese(text))
            found_.insert((text + QStringLiteral("   [") + where + QStringLiteral("]")).toStdString());
    }
    void visit(QObject *o, const QString &where) {
        if (auto *m = qobject_cast<QMenu *>(o)) {
            menu(m, where);
            return;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || isData(w))
            return;
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        const QString at = where + QLatin1Char(' ') + kind;
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l->text(), at);
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b->text(), at);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e->placeholderText(), at + QStringLiteral(" placeholder"));
        add(w->toolTip(), at + QStringLiteral(" tooltip"));
        add(w->accessibleName(), at + QStringLiteral(" accessible name"));
        add(w->accessibleDescription(), at + QStringLiteral(" accessible description"));
        if (auto *s = dynamic_cast<IV2Seg *>(w))
            for (int i = 0; i < s->segmentCount(); ++i) {
                add(s->label(i), at + QStringLiteral(" segment"));
                add(s->segmentToolTip(i), at + QStringLiteral(" segment tooltip"));
            }
        if (auto *b = dynamic_cast<BubbleTabPanel *>(w))
            for (int i = 0; i < b->segmentCount(); ++i) {
                add(b->segmentTitle(i), at + QStringLiteral(" bubble tab"));
                add(b->segmentToolTip(i), at + QStringLiteral(" bubble tab tooltip"));
            }
        if (auto *c = dynamic_cast<InspectorTabBar::Cell *>(w))
            add(c->title(), at + QStringLiteral(" tab"));
        for (QAction *a : w->actions())
            add(a->text(), at + QStringLiteral(" action"));
    }
    std::set<std::string> found_;
};

// The inspector column as the editor builds it: the framing section over the annotation rows
// with the object shadow section and frame buttons; every menu a pill opens is kept.
struct EnglishColumn {
    AppLanguage language = L10n::shared().language();
    std::unique_ptr<CanvasView> canvas;
    EditorState state = EditorState::initial(Defaults::standard());
    std::unique_ptr<FramingInspector> framing;
    std::unique_ptr<AnnotationInspector> inspector;
    std::unique_ptr<InspectorModeController> controller;
    std::vector<std::pair<QString, QMenu *>> menus;
    QWidget window;

    EnglishColumn() {
        L10n::shared().setLanguage(AppLanguage::en);
        canvas = test::openCanvas(test::plainCapture(600, 400));
        FramingInspector::Hooks fh;
        fh.canvas = [this] { return canvas.get(); };
        fh.popUpMenu = [this](QWidget *, QMenu *m) { menus.emplace_back(QStringLiteral("framing"), m); };
        fh.presentPicker = [](QWidget *) {};
        fh.confirmDeletion = [](const QString &) { return false; };
        framing = std::make_unique<FramingInspector>(std::move(fh), state, Defaults::standard());
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [this] { return canvas.get(); };
        hooks.popUpMenu = [this](QWidget *, QMenu *m) { menus.emplace_back(QStringLiteral("rows"), m); };
        hooks.updateInspectorMode = [this] {
            if (controller)
                controller->updateInspectorMode();
        };
        hooks.syncObjectControls = [this] {
            if (controller)
                controller->syncObjectControls();
        };
        inspector = std::make_unique<AnnotationInspector>(std::move(hooks), &Defaults::standard());
        auto *stack = new QVBoxLayout(&window);
        stack->addWidget(framing->build());
        stack->addWidget(inspector->build());
        ObjectShadowSection::build(*inspector);
        inspector->append(FrameButtons::makeRow([](int) {}), "rowObjectFrame");
        framing->refreshPanel();
        InspectorModeController::Hooks modeHooks;
        modeHooks.canvas = [this] { return canvas.get(); };
        modeHooks.showHeader = [this](const InspectorModePlan &p) {
            header.push_back(p.title);
            header.push_back(p.subtitle);
        };
        controller = std::make_unique<InspectorModeController>(*inspector, std::move(modeHooks));
        window.resize(296, 1400);
        window.show();
        QApplication::processEvents();
    }
    ~EnglishColumn() { L10n::shared().setLanguage(language); }

    std::vector<QString> header;

    // Clicks every pill of a registry so that the menu it holds is handed to the hook.
    void openPills(const InspectorRowRegistry &rows) {
        for (const std::string &name : rows.names())
            if (name.find("Pill") != std::string::npos)
                if (QWidget *pill = rows.get(name); pill && pill->isEnabled())
                    QTest::mouseClick(pill, Qt::LeftButton);
    }
};

Annotation shapeOf(Tool t, QPointF a, QPointF b) {
    return Annotation(t, a, b, Color::rgba(0.9, 0.2, 0.2));
}

// One object of each kind the rows are built for; each state selects some of them (none, one
// kind, two kinds) and hands the column, laid out, to `visit`.
void forEachSelection(EnglishColumn &c,
                      const std::function<void(const QString &where)> &visit) {
    Annotation text = shapeOf(Tool::text, {40, 40}, {200, 80});
    text.text = QStringLiteral("Hello");
    c.canvas->document().setAnnotations(
        {shapeOf(Tool::rect, {20, 20}, {220, 180}), test::arrowAt({250, 250}, {400, 300}), text,
         shapeOf(Tool::counter, {300, 60}, {330, 90}), shapeOf(Tool::blur, {400, 40}, {520, 120}),
         shapeOf(Tool::magnifier, {100, 200}, {180, 280}),
         shapeOf(Tool::callout, {60, 300}, {200, 360}), shapeOf(Tool::star, {420, 200}, {500, 280}),
         shapeOf(Tool::spotlight, {220, 100}, {300, 180}),
         shapeOf(Tool::leader, {30, 380}, {160, 320}), shapeOf(Tool::pencil, {500, 300}, {560, 380}),
         shapeOf(Tool::highlight, {300, 20}, {420, 40}),
         shapeOf(Tool::object, {440, 320}, {540, 390})});
    const std::pair<const char *, std::set<std::int64_t>> states[] = {
        {"select", {}},      {"rect", {0}},      {"arrow", {1}},      {"text", {2}},
        {"counter", {3}},    {"blur", {4}},      {"magnifier", {5}},  {"callout", {6}},
        {"star", {7}},       {"spotlight", {8}}, {"leader", {9}},     {"pencil", {10}},
        {"highlight", {11}}, {"object", {12}},   {"mixed", {0, 6}},
    };
    for (const auto &[tool, selection] : states) {
        c.canvas->pointer().setTool(Tool::select);
        c.canvas->document().setSelection(selection);
        c.controller->updateInspectorMode();
        QApplication::processEvents();
        visit(QString::fromLatin1(tool));
    }
}

// The framing section with each chip open in turn.
void forEachFramingChip(EnglishColumn &c, const std::function<void(const QString &id)> &visit) {
    for (const IV2Group &g : c.framing->layout().chipGroups) {
        ASSERT_TRUE(c.framing->panel()->selectChip(g.id)) << g.id.toStdString();
        QApplication::processEvents();
        visit(g.id);
    }
}

TEST(InspectorTranslation, TheColumnInEnglishShowsNoJapanese) {
    EnglishColumn c;
    JapaneseTexts texts;
    // The framing section with each chip open, its pills' menus and its registered rows (the
    // popovers' contents live there, outside the section until they are shown).
    forEachFramingChip(c, [&](const QString &id) {
        texts.collect(c.framing->section(), QStringLiteral("framing/") + id);
    });
    for (const std::string &name : c.framing->rows().names())
        texts.collect(c.framing->rows().get(name), QString::fromStdString("framing row " + name));
    for (const char *pill : {"fgShadowContourPill"})
        texts.menu(c.framing->shadowMenu(pill), QStringLiteral("framing shadow menu"));
    c.openPills(c.framing->rows());

    // The annotation rows with each tool's object selected.
    forEachSelection(c, [&](const QString &tool) {
        const QString where = QStringLiteral("rows/") + tool;
        texts.collect(c.inspector->column(), where);
        for (const std::string &name : c.inspector->rows().names())
            texts.collect(c.inspector->rows().get(name), where + QString::fromStdString(" " + name));
        c.openPills(c.inspector->rows());
    });
    for (const auto &[where, menu] : c.menus)
        texts.menu(menu, where + QStringLiteral(" pill"));
    for (const QString &h : c.header)
        if (hasJapanese(h))
            ADD_FAILURE() << "header: " << h.toStdString();

    std::string list;
    for (const std::string &t : texts.found())
        list += "\n  " + t;
    EXPECT_TRUE(texts.found().empty()) << texts.found().size() << " Japanese texts:" << list;
}

// Texts wider than the room they are drawn in, under `root`: a segment's label wider than its
// segment (the control elides it), a one-line label whose text is wider than the label.
std::set<std::string> clippedTexts(QWidget *root, const QString &where) {
    std::set<std::string> out;
    if (!root || !root->isVisible())
        return out;
    auto note = [&](const QString &text, const QString &kind, double need, double room) {
        out.insert(QStringLiteral("%1   [%2 %3: needs %4, has %5]")
                       .arg(text, where, kind)
                       .arg(std::ceil(need))
                       .arg(std::floor(room))
                       .toStdString());
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        if (auto *s = dynamic_cast<IV2Seg *>(w)) {
            const QFontMetricsF fm(IV2::segFont());
            for (int i = 0; i < s->segmentCount(); ++i) {
                const double room = s->segmentRect(i).width() - 8;
                if (!s->label(i).isEmpty() && fm.horizontalAdvance(s->label(i)) > room)
                    note(s->label(i), QStringLiteral("segment"), fm.horizontalAdvance(s->label(i)),
                         room);
            }
        }
        auto *l = qobject_cast<QLabel *>(w);
        if (l && !l->wordWrap() && !l->text().isEmpty() && l->textFormat() != Qt::RichText &&
            !Qt::mightBeRichText(l->text())) {
            const double need = QFontMetricsF(l->font()).horizontalAdvance(l->text()) +
                                l->contentsMargins().left() + l->contentsMargins().right();
            if (need > l->width() + 0.5)
                note(l->text(), QStringLiteral("label"), need, l->width());
        }
    }
    return out;
}

// The English texts fit where they are drawn: no segment label is elided and no caption cut,
// in the framing section with each chip open and in the rows of each selection. With
// PICTAVO_GRAB_DIR set, each state is written there as a PNG to be looked at.
TEST(InspectorTranslation, TheEnglishTextsFitTheirControls) {
    EnglishColumn c;
    const QString dir = test::lookGrabFolder(QStringLiteral("InspectorTranslation"));
    std::set<std::string> clipped;
    auto check = [&](QWidget *root, const QString &where) {
        // Texts set during the last pass relay their rows only once the layouts are asked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const std::string &t : clippedTexts(root, where))
            clipped.insert(t);
        if (!dir.isEmpty())
            root->grab().save(QStringLiteral("%1/english-%2.png").arg(dir, where));
    };
    forEachFramingChip(
        c, [&](const QString &id) { check(c.framing->section(), QStringLiteral("framing-") + id); });
    forEachSelection(
        c, [&](const QString &tool) { check(c.inspector->column(), QStringLiteral("rows-") + tool); });

    std::string list;
    for (const std::string &t : clipped)
        list += "\n  " + t;
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " texts do not fit:" << list;
}

} // namespace
} // namespace pictavo
