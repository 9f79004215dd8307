/*
 * Edits the easing of one keyframe, named by an annotation index and a key index, in a popup with
 * preset segments, a curve editor and four number fields. Each of these inputs writes through
 * edit() into the canvas's document and then updates the other controls to match. The curve is
 * read back from the document through currentCurve() instead of being kept here, so typed values
 * and saved presets start from what is stored. Deleting the keyframe closes the popup.
 */
#include "editor/video/KeyframeEasePopover.h"

#include "canvas/CanvasView.h"
#include "canvas/CanvasViewKeyframes.h"
#include "canvas/setters/KeyframeEasing.h"
#include "editor/video/EasingSection.h"
#include "foundation/Localization.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Defaults.h"
#include "video/timeline/TLTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The custom segment's picture while the keyframe follows a preset.
const std::vector<double> sCurve{0.6, 0, 0.4, 1};

QFont popoverDigitFont(double size, QFont::Weight weight) {
    QFont f = EditorTheme::font(size, weight);
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Qt's top-left frame of a frame given from the content's bottom-left corner.
QRect popoverFrame(int x, int y, int w, int h) {
    // A larger y sits higher: a button at y 4 with height 24 has its top at contentHeight − 28 and
    // ends 4 above the bottom edge.
    return {x, KeyframeEasePopover::contentHeight - y - h, w, h};
}

} // namespace

KeyframeEasePopover::KeyframeEasePopover(Hooks hooks, std::int64_t annIndex, std::int64_t keyIndex,
                                         QWidget *parent)
    : QWidget(parent, Qt::Popup), hooks_(std::move(hooks)), ann_(annIndex), key_(keyIndex) {
    setObjectName(QStringLiteral("keyframeEasePopover"));
    // Closing also deletes the popover, so code that runs after close() must not rely on its
    // members.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(contentWidth, contentHeight);
    setPalette(EditorTheme::sheetPalette(palette()));
    setAutoFillBackground(true);

    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    // These values stand when there is no canvas or an index is out of range: the first segment
    // and time zero.
    int ease = 0;
    double t = 0;
    std::optional<std::vector<double>> custom;
    if (canvas) {
        const auto &list = canvas->document().annotations();
        // The annotation index is checked first, because the key index is checked against that
        // annotation's own keys.
        if (ann_ >= 0 && std::size_t(ann_) < list.size() && key_ >= 0 &&
            std::size_t(key_) < list[std::size_t(ann_)].animKeys.size()) {
            const AnimKeyframe &k = list[std::size_t(ann_)].animKeys[std::size_t(key_)];
            ease = int(k.ease);
            t = k.t;
        }
        custom = KeyframeEasing::keyframeEaseCP(canvas->document(), ann_, key_);
    }

    title_ = new QLabel(titleText(t), this);
    title_->setObjectName(QStringLiteral("easePopoverTitle"));
    title_->setGeometry(popoverFrame(15, 298, 250, 16));
    title_->setFont(popoverDigitFont(11, QFont::DemiBold));
    QPalette tp = title_->palette();
    tp.setColor(QPalette::WindowText, TLTheme::textSecondary());
    title_->setPalette(tp);

    seg_ = new IV2Seg(this);
    seg_->setObjectName(QStringLiteral("easePopoverSeg"));
    seg_->setSegmentCount(5);
    seg_->setGeometry(popoverFrame(15, 264, 250, 30));
    // Segments 0 to 3 are the raw ease values and segment 4 is the custom curve. All four must
    // convert, since value() throws on an empty optional.
    for (int i = 0; i < 4; ++i) {
        const auto row = KeyframeEasing::presetControlPoints(KeyframeEaseInfo::fromRaw(i).value());
        seg_->setImage(QIcon(QPixmap::fromImage(
                           easeCurveImage(std::vector<double>(row.begin(), row.end()), false))),
                       i);
        seg_->setSegmentToolTip(LE(QString::fromUtf8(EasingSection::easeLabelSource(i))), i);
    }
    seg_->setSegmentToolTip(LE(QStringLiteral("カスタム")), 4);
    // A keyframe on a preset shows what a custom curve could look like, without its points.
    seg_->setImage(
        QIcon(QPixmap::fromImage(easeCurveImage(custom ? *custom : sCurve, custom.has_value()))),
        4);
    seg_->setSelectedSegment(custom ? 4 : ease);
    // Set only after the initial selection, so filling in the popover cannot reach
    // easeSegChanged() and write to the document. The curve's callbacks below likewise follow its
    // first control points.
    seg_->onAction = [this] { easeSegChanged(seg_->selectedSegment()); };

    curve_ = new KeyframeCurveEditor(this);
    curve_->setObjectName(QStringLiteral("easePopoverCurve"));
    curve_->setGeometry(popoverFrame(15, 88, 250, 170));
    curve_->setControlPoints(currentCurve());
    curve_->model().onBegin = [this] { curveBegin(); };
    curve_->model().onChange = [this](const std::vector<double> &cp) { curveChanged(cp); };

    for (int i = 0; i < 4; ++i) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QStringLiteral("easePopoverCP%1").arg(i));
        // Fields are 58 wide at steps of 64, leaving gaps of 6; the last spans 207 to 265 and ends
        // flush with the curve above.
        f->setGeometry(popoverFrame(15 + 64 * i, 58, 58, 20));
        f->setFont(popoverDigitFont(10.5, QFont::Normal));
        f->setAlignment(Qt::AlignCenter);
        // The field number is also the index into the control points, in the order x1, y1, x2, y2.
        connect(f, &QLineEdit::editingFinished, this, [this, i] { cpFieldChanged(i); });
        fields_.push_back(f);
    }
    showFields(currentCurve());

    auto *del = new QPushButton(LE(QStringLiteral("このキーフレームを削除")), this);
    del->setObjectName(QStringLiteral("easePopoverDelete"));
    del->setFlat(true);
    del->setGeometry(popoverFrame(11, 32, 170, 20));
    del->setFont(EditorTheme::font(11));
    del->setStyleSheet(QStringLiteral("QPushButton { color: #ff453a; text-align: left; border: "
                                      "none; background: transparent; }"));
    connect(del, &QPushButton::clicked, this, [this] { deletePressed(); });

    auto *save = new QPushButton(LE(QStringLiteral("プリセットに保存")), this);
    save->setObjectName(QStringLiteral("easePopoverSave"));
    save->setGeometry(popoverFrame(15, 4, 124, 24));
    connect(save, &QPushButton::clicked, this, [this] { savePreset(); });

    auto *ok = new QPushButton(LE(QStringLiteral("適用")), this);
    ok->setObjectName(QStringLiteral("easePopoverApply"));
    ok->setGeometry(popoverFrame(201, 4, 64, 24));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { apply(); });
}

QString KeyframeEasePopover::titleText(double t) {
    // 75.3 gives 1 minute and 15.3 seconds, shown as "01:15.3"; the width of 4 counts the point
    // and the decimal, so 5 seconds read "05.0".
    const int minutes = int(t / 60);
    const double seconds = std::fmod(t, 60);
    return LE(QStringLiteral("◆ %02d:%04.1f · 補間"), minutes, seconds);
}

std::optional<std::vector<double>>
KeyframeEasePopover::typedCurve(const std::vector<double> &current, int tag, const QString &text) {
    if (tag < 0 || std::size_t(tag) >= current.size())
        return std::nullopt;
    // The minus sign as typography writes it reads as the ASCII one.
    QString s = text.trimmed();
    s.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    std::vector<double> cp = current;
    // Even positions are x, kept within 0 to 1 so that the curve never runs backwards in time; odd
    // ones are y and may overshoot by half. Typing 2 gives 1 for x1 but 1.5 for y1.
    cp[std::size_t(tag)] = tag % 2 == 0 ? std::clamp(v, 0.0, 1.0) : std::clamp(v, -0.5, 1.5);
    return cp;
}

nlohmann::json KeyframeEasePopover::presetsWith(const std::optional<nlohmann::json> &stored,
                                                const std::vector<double> &curve) {
    nlohmann::json list = nlohmann::json::array();
    // One entry that is not an array of numbers discards the whole stored list. The check comes
    // before the conversion below, which would throw on such an entry; an empty array passes.
    bool valid = stored && stored->is_array();
    if (valid)
        for (const auto &entry : *stored) {
            if (!entry.is_array() ||
                !std::all_of(entry.begin(), entry.end(), [](auto &v) { return v.is_number(); })) {
                valid = false;
                break;
            }
        }
    list.push_back(curve);
    // The new curve leads and an equal stored one is left out, so saving b over a, b, c gives b,
    // a, c. Entries past maxPresets fall off the end.
    if (valid)
        for (const auto &entry : *stored)
            if (entry.get<std::vector<double>>() != curve && list.size() < maxPresets)
                list.push_back(entry);
    return list;
}

QImage KeyframeEasePopover::easeCurveImage(const std::vector<double> &cp, bool custom) {
    const qreal dpr = 2;
    // 44 by 32 pixels, drawn in 22 by 16 coordinates because of the pixel ratio.
    QImage image(int(22 * dpr), int(16 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    // Too few points give a transparent image rather than a read past the end.
    if (cp.size() < 4)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame inset 3 across and 2.5 down, y upwards.
    const QRectF r = QRectF(0, 0, 22, 16).adjusted(3, 2.5, -3, -2.5);
    // Maps curve space to the inset frame: (0, 0) lands at (3, 13.5) and (1, 1) at (19, 2.5). A y
    // of 1.5 lands at −3, above the image, and is clipped.
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.bottom() - y * r.height());
    };
    QPainterPath path(at(0, 0));
    path.cubicTo(at(cp[0], cp[1]), at(cp[2], cp[3]), at(1, 1));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(path);
    // Only a custom curve shows its two control points as dots; a preset is a bare line.
    if (custom) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (QPointF c : {at(cp[0], cp[1]), at(cp[2], cp[3])})
            p.drawEllipse(c, 1.5, 1.5);
    }
    return image;
}

QLineEdit *KeyframeEasePopover::field(int tag) const {
    return tag >= 0 && std::size_t(tag) < fields_.size() ? fields_[std::size_t(tag)] : nullptr;
}

std::vector<double> KeyframeEasePopover::currentCurve() const {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    // Without a canvas the curve is a straight line: both control points lie on the diagonal.
    if (!canvas)
        return {1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
    return EasingSection::currentCurve(canvas->document(), ann_, key_);
}

void KeyframeEasePopover::showFields(const std::vector<double> &cp) {
    // Only the text is rounded to two decimals. An edit in one field starts from currentCurve(),
    // so the other three values are not reread from their rounded texts.
    for (std::size_t i = 0; i < cp.size() && i < fields_.size(); ++i)
        fields_[i]->setText(QString::asprintf("%.2f", cp[i]));
}

void KeyframeEasePopover::setCustomIcon(const std::vector<double> &cp) {
    seg_->setImage(QIcon(QPixmap::fromImage(easeCurveImage(cp, true))), 4);
}

void KeyframeEasePopover::edit(const std::function<bool(CanvasDocument &)> &write) {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!canvas)
        return;
    // The write is captured by reference and the canvas by pointer, so this closure is good only
    // while edit() is running and must not be stored by whoever receives it.
    const auto run = [canvas, &write] { return write(canvas->document()); };
    // The owner's hook, when set, takes the place of the direct retime; either one gets the
    // annotation index and the closure that does the write.
    if (hooks_.editEasing)
        hooks_.editEasing(ann_, run);
    else
        CanvasViewKeyframes::retime(*canvas, ann_, run);
}

void KeyframeEasePopover::easeSegChanged(int segment) {
    // A segment that is a raw ease value is a preset: the ease itself is written, and its control
    // points only refresh the curve and the fields. The custom segment takes the other branch.
    if (const auto ease = KeyframeEaseInfo::fromRaw(segment)) {
        edit([&](CanvasDocument &doc) {
            return KeyframeEasing::writeKeyframeEase(doc, ann_, key_, *ease, true);
        });
        const auto row = KeyframeEasing::presetControlPoints(*ease);
        curve_->setControlPoints({row.begin(), row.end()});
        showFields({row.begin(), row.end()});
    } else {
        // The custom choice keeps the curve shown as the keyframe's own.
        const std::vector<double> cp = currentCurve();
        // The points were read before this write, so switching from a preset to custom starts with
        // that preset's shape.
        edit([&](CanvasDocument &doc) {
            return KeyframeEasing::writeKeyframeEaseCP(doc, ann_, key_, cp, true);
        });
        curve_->setControlPoints(cp);
        setCustomIcon(cp);
    }
}

// Writes the curve unchanged as the keyframe's own before the first change arrives. The last
// argument is true here and false for the changes that follow in curveChanged().
void KeyframeEasePopover::curveBegin() {
    const std::vector<double> cp = currentCurve();
    edit([&](CanvasDocument &doc) {
        return KeyframeEasing::writeKeyframeEaseCP(doc, ann_, key_, cp, true);
    });
}

void KeyframeEasePopover::curveChanged(const std::vector<double> &cp) {
    // The fields and the icon need exactly two points of two coordinates; other sizes are ignored.
    if (cp.size() != 4)
        return;
    edit([&](CanvasDocument &doc) {
        return KeyframeEasing::writeKeyframeEaseCP(doc, ann_, key_, cp, false);
    });
    // Shaping the curve makes it custom, so the selection leaves the preset. The curve editor is
    // not set again, as the points came from it.
    seg_->setSelectedSegment(4);
    setCustomIcon(cp);
    showFields(cp);
}

void KeyframeEasePopover::cpFieldChanged(int tag) {
    QLineEdit *f = field(tag);
    if (!f)
        return;
    const auto cp = typedCurve(currentCurve(), tag, f->text());
    if (!cp)
        return; // not a number: the field keeps what was typed
    edit([&](CanvasDocument &doc) {
        return KeyframeEasing::writeKeyframeEaseCP(doc, ann_, key_, *cp, true);
    });
    // The curve and the fields get the clamped values back, so typing 2 into the first field shows
    // "1.00".
    curve_->setControlPoints(*cp);
    seg_->setSelectedSegment(4);
    showFields(*cp);
}

void KeyframeEasePopover::deletePressed() {
    if (CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr)
        CanvasViewKeyframes::deleteKeyframe(*canvas, ann_, key_);
    // Copied out before close(), which sets off the popover's deletion; the calls below then no
    // longer depend on hooks_. The owner hears of the deletion first and seeks afterwards.
    const auto deleted = hooks_.keyDeleted;
    const auto seekAfter = hooks_.seek;
    close();
    if (deleted)
        deleted();
    if (seekAfter)
        seekAfter();
}

void KeyframeEasePopover::savePreset() {
    Defaults &defaults = hooks_.defaults ? *hooks_.defaults : Defaults::standard();
    // Reads the stored list, merges the current curve in and writes the whole list back, so an
    // unusable stored value is replaced by a list holding just this curve.
    defaults.setArray(presetsKey, presetsWith(defaults.array(presetsKey), currentCurve()));
    if (hooks_.toast)
        hooks_.toast(QStringLiteral("イージングをプリセットに保存しました"), 2);
}

} // namespace pictavo
