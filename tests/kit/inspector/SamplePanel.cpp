/*
 * Fills an inspector layout with sample rows and pairs it with a builder whose container is 268
 * wide. The constructor creates the rows without a parent, records them in `rows_` and puts the
 * same pointers into the layout's groups. A caller then passes the layout to the builder's
 * rebuild() to show it. Rows may change parents or be deleted along the way, so `rows_` tracks
 * them with QPointer, and the destructor takes things down in a fixed order.
 */
#include "SamplePanel.h"

#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Defaults.h"

#include <QLabel>

namespace pictavo::test {

namespace {

// Plain pointers are enough here, as string literals live as long as the program. The text is
// UTF-8 and is converted when the groups are built.
struct ChipSpec {
    const char *id;
    const char *title;
    const char *icon;
    std::vector<std::pair<const char *, double>> sliders; // title, maximum
};

} // namespace

SamplePanel::SamplePanel(int extraSliders) : container_(std::make_unique<QWidget>()) {
    // Without this a child widget would not paint the Window colour set below.
    container_->setAutoFillBackground(true);
    QPalette pal = container_->palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    container_->setPalette(pal);
    container_->setContentsMargins(0, 0, 0, 0);
    builder_ = std::make_unique<IV2PanelBuilder>(container_.get(), 268, Defaults::standard());

    // Every row goes through here, or the destructor would not delete it and sliderCount() would
    // miss it. The widget is returned so that the call fits inside an initialiser.
    const auto keep = [this](QWidget *w) {
        rows_.emplace_back(w);
        return w;
    };
    // Runs from 0 to `max` and starts at a quarter of it, so a maximum of 200 starts at 50.
    const auto slider = [&](const char *title, double max, const QString &key) {
        auto *s = new LabeledSlider(QString::fromUtf8(title), 0, max, 244);
        s->animKey = key;
        s->setValue(max / 4);
        return keep(s);
    };

    auto *presets = new QLabel(QStringLiteral("Preset cards"));
    presets->setFixedSize(268, 64);
    presets->setAlignment(Qt::AlignCenter);
    presets->setStyleSheet(
        QStringLiteral("background: #303033; color: #a6a8b0; border-radius: 8px;"));
    layout_.presetRows = {keep(presets)};
    layout_.presetTitle = QStringLiteral("プリセット");
    layout_.collapsiblePresets = true;
    layout_.presetCount = [] { return 3; };
    layout_.chipColumns = 3;

    IV2Group canvas;
    canvas.id = QStringLiteral("canvas");
    canvas.title = QStringLiteral("キャンバス");
    canvas.rows = {slider("余白", 200, QStringLiteral("padding")),
                   slider("角丸", 100, QStringLiteral("corner"))};
    canvas.headerNote = QStringLiteral("背景とカードの大きさ");
    IV2Group place;
    place.id = QStringLiteral("place");
    place.title = QStringLiteral("配置");
    auto *seg = new IV2Seg;
    seg->setSegmentCount(3);
    seg->setLabel(QStringLiteral("左"), 0);
    seg->setLabel(QStringLiteral("中央"), 1);
    seg->setLabel(QStringLiteral("右"), 2);
    seg->setSelectedSegment(1);
    seg->setFixedWidth(244);
    place.rows = {keep(seg)};
    // The groups are copied, but their rows are pointers, so the copies share the same widgets.
    layout_.mainGroups = {canvas, place};

    const std::vector<ChipSpec> chips = {
        {"crop", "クロップ", "crop", {{"上", 100}, {"下", 100}}},
        {"frame", "フレーム", "macwindow", {{"フレームの厚み", 40}}},
        {"radius", "角丸", "square", {{"角丸", 100}}},
        {"outline", "アウトライン", "square.dashed", {{"アウトライン", 20}}},
        {"shadow", "影", "shadow", {{"ぼかし", 100}, {"距離", 100}}},
        {"rotate", "回転", "rotate.right", {{"角度", 360}}},
        {"halftone", "網点", "circle.grid.3x3", {{"網点サイズ", 40}}},
        {"opacity", "不透明度", "circle.lefthalf.filled", {{"不透明度", 100}}},
    };
    for (const ChipSpec &c : chips) {
        IV2Group g;
        g.id = QString::fromUtf8(c.id);
        g.title = QString::fromUtf8(c.title);
        g.icon = QString::fromUtf8(c.icon);
        int n = 0;
        for (const auto &[title, max] : c.sliders)
            g.rows.push_back(slider(title, max, g.id + QString::number(n++)));
        // The id is captured by value because `g` ends with this loop pass while the copy in the
        // layout lives on.
        g.dot = [id = g.id] {
            return id == QStringLiteral("radius") || id == QStringLiteral("shadow");
        };
        g.reset = [] {};
        layout_.chipGroups.push_back(g);
    }
    // Extra sliders go round the chip groups in turn: with eight groups, 0 and 8 both land in
    // "crop". The "x" keeps their keys apart from the group's own, "cropx0" against "crop0".
    for (int i = 0; i < extraSliders; ++i) {
        IV2Group &g = layout_.chipGroups[std::size_t(i) % layout_.chipGroups.size()];
        g.rows.push_back(slider("強さ", 100, g.id + QStringLiteral("x") + QString::number(i)));
    }
    layout_.footerRows = {keep(IV2::note(QStringLiteral("変更はすぐに反映されます"), 10, 244))};
}

// The builder goes first, while the container it was given still exists. Rows are deleted by hand
// because QPointer owns nothing and a row without a parent would leak; one that is already gone
// reads as null, which delete ignores. The container goes last.
SamplePanel::~SamplePanel() {
    builder_.reset();
    for (const QPointer<QWidget> &row : rows_)
        delete row.data();
    container_.reset();
}

// A deleted row reads as null, fails the cast and is not counted. Without extras the sum is 2
// canvas sliders plus 10 in the chips, which is `ownSliders`.
int SamplePanel::sliderCount() const {
    int n = 0;
    for (const auto &row : rows_)
        n += dynamic_cast<LabeledSlider *>(row.data()) != nullptr;
    return n;
}

// Null for an unknown id and for a group without rows. The panel still owns the row.
QWidget *SamplePanel::firstRow(const QString &groupID) const {
    const IV2Group *g = layout_.chipGroup(groupID);
    return g && !g->rows.empty() ? g->rows.front() : nullptr;
}

} // namespace pictavo::test
