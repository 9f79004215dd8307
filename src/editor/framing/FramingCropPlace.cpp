// The crop section (balance, four edges, the link buttons) and the placement section (nine
// alignment buttons and the edge margin).
#include "editor/framing/FramingInspector.h"

#include "canvas/icons/IconSet.h"
#include "canvas/icons/Icons.h"
#include "editor/framing/LinkedCrop.h"
#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace pictavo {

namespace {

// An outline icon of 14 points, an empty one when the set lacks it.
QIcon framingLinkIcon(const QString &name, const QColor &tint) {
    // 28 pixels at a device ratio of 2 make 14 points, which is why the icon is drawn into a 14 by
    // 14 rectangle.
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    if (IconSet *set = Icons::lucide())
        if (auto icon = set->image(name, tint, std::nullopt)) {
            QPainter p(&image);
            icon->draw(p, QRectF(0, 0, 14, 14));
        }
    return QIcon(QPixmap::fromImage(image));
}

QWidget *framingRow(const std::vector<QWidget *> &views, int spacing, Qt::Alignment align) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (QWidget *v : views)
        h->addWidget(v, 0, align);
    // The stretch takes up the spare width, so the widgets stay together at the left of the
    // fixed-width row.
    h->addStretch(1);
    row->setFixedWidth(InspectorRows::rowWidth);
    return row;
}

} // namespace

void FramingInspector::buildCrop() {
    QPointer<FramingInspector> self(this);
    auto *balance = rows_.add("autoBalanceSwitch", toggle([self](bool on) {
                                  if (self)
                                      self->autoBalanceToggled(on);
                              }));
    // Makes one link button. Its state is stored in cropLinkTB or cropLinkLR, which cropChanged
    // reads to decide whether the opposite edge follows.
    auto link = [&](const char *name, const char *tooltip, bool topBottom) {
        auto *b = rows_.add(name, new QToolButton);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedWidth(30);
        QIcon icon = framingLinkIcon(QStringLiteral("link-2-off"), EditorTheme::textDim());
        // The linked picture is added for the On state, so the icon changes with the checked state
        // and needs no handler.
        icon.addPixmap(
            framingLinkIcon(QStringLiteral("link-2"), EditorTheme::text()).pixmap(QSize(14, 14)),
            QIcon::Normal, QIcon::On);
        b->setIcon(icon);
        b->setIconSize(QSize(14, 14));
        b->setToolTip(LE(QString::fromUtf8(tooltip)));
        QObject::connect(b, &QToolButton::toggled, b, [self, topBottom](bool on) {
            if (!self)
                return;
            (topBottom ? self->cropLinkTB : self->cropLinkLR) = on;
        });
        return b;
    };
    QWidget *balanceRow = InspectorRows::labelRow(QStringLiteral("自動調整"), balance);
    QWidget *tb = framingRow({slider("cropTopLS"), link("cropLinkTBButton", "上下をリンク", true),
                              slider("cropBottomLS")},
                             8, Qt::AlignVCenter);
    QWidget *lr = framingRow({slider("cropLeftLS"), link("cropLinkLRButton", "左右をリンク", false),
                              slider("cropRightLS")},
                             8, Qt::AlignVCenter);
    columnRows("fgCropSection", {balanceRow, tb, lr});
}

void FramingInspector::buildPlace() {
    QPointer<FramingInspector> self(this);
    // Placement: the nine alignment buttons beside the edge margin.
    std::vector<QWidget *> buttons;
    // Cells are numbered row by row, three to a row, and alignPicked works out the alignment from
    // that number.
    for (int t = 0; t < 9; ++t) {
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("align%1").arg(t));
        b->setProperty("tag", qlonglong(t));
        b->setCheckable(true);
        b->setFixedSize(28, 26);
        b->setFlat(true);
        // The cell the card sits in is filled with the accent; a card between cells marks none.
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; "
                                        "border-radius: 6px; } QPushButton:checked { "
                                        "background: %3; border: 1px solid %3; }")
                             .arg(EditorTheme::field().name(QColor::HexArgb),
                                  EditorTheme::fieldBorder().name(QColor::HexArgb),
                                  EditorTheme::accent().name(QColor::HexArgb)));
        // A checkable button flips itself before it reports the click. The handler flips it back,
        // so the press alone never marks a cell.
        QObject::connect(b, &QPushButton::clicked, b, [self, b, t] {
            // The state shows the card's place, set by whoever refreshes the buttons.
            b->setChecked(!b->isChecked());
            if (self)
                self->alignPicked(t);
        });
        buttons.push_back(b);
    }
    rows_.add("alignButtons", InspectorRows::grid(buttons, 3));
    // The grid is fetched by name, so it must be registered before this row is built.
    QWidget *row =
        framingRow({rows_.get("alignButtons"), slider("edgeMarginLS")}, 14, Qt::AlignTop);
    QWidget *heading = InspectorRows::labeledDivider(QStringLiteral("配置"));
    // The card titles the section: its own heading stays hidden.
    heading->hide();
    columnRows("fgPlaceSection", {heading, row});
}

// Works from the values the four sliders show, lets LinkedCrop::step work out all four edges for
// the moved one, and applies the result. If any slider is missing it stops before changing
// anything.
void FramingInspector::cropChanged(int edge, double value) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // edge serves both as an index into this list and as a LinkedCrop::Edge, and the values below
    // follow the same order: top, bottom, left, right. Changing the order in one place would move
    // the wrong slider.
    static const char *const names[] = {"cropTopLS", "cropBottomLS", "cropLeftLS", "cropRightLS"};
    LabeledSlider *s[4];
    for (int i = 0; i < 4; ++i)
        if (!(s[i] = rows_.slider(names[i])))
            return;
    const LinkedCrop::Sliders before{s[0]->value(), s[1]->value(), s[2]->value(), s[3]->value()};
    const LinkedCrop::Sliders after = LinkedCrop::step(
        before, LinkedCrop::Edge(edge), value, c->document().framing, cropLinkTB, cropLinkLR);
    // Only the partner slider is moved here; the dragged one shows its own value.
    const double values[] = {after.top, after.bottom, after.left, after.right};
    for (int i = 0; i < 4; ++i)
        if (i != edge && values[i] != s[i]->value())
            s[i]->setValue(values[i]);
    LinkedCrop::apply(*c, after);
}

// Commits the crop that cropChanged has been applying during the drag.
void FramingInspector::cropEnded() {
    if (CanvasView *c = canvas())
        c->commitCrop();
    markFramingEdited();
}

void FramingInspector::alignPicked(int tag) {
    if (tag < 0 || tag > 8)
        return;
    pick([&](CanvasView &c) {
        // The alignment and the offsets change inside the callback so that the annotations are
        // held in place across the whole move.
        c.keepingAnnotationsAnchored([&] {
            CanvasFraming &f = c.document().framing;
            // The remainder gives the column and the quotient the row, in steps of one half. Tag 5
            // gives 2 * 0.5 = 1 across and 1 * 0.5 = 0.5 down: the right edge, at middle height.
            // The offsets return to 0 so the card sits exactly there.
            f.bgAlignX = (tag % 3) * 0.5;
            f.bgAlignY = (tag / 3) * 0.5;
            f.bgOffsetX = 0;
            f.bgOffsetY = 0;
        });
        c.refreshCard(CardRefresh::relayout);
    });
}

void FramingInspector::autoBalanceToggled(bool on) {
    pick([&](CanvasView &c) { c.setBgAutoBalance(on); });
    CanvasView *c = canvas();
    // Asked after the balance has been switched on, so the answer is about the balanced card.
    // Switching it off shows no message.
    if (on && c && c->autoBalanceClipped() && hooks_.showToast)
        hooks_.showToast(
            LE(QStringLiteral("コンテンツが端で見切れています (その辺は余白を足せません)")), 2);
}

} // namespace pictavo
