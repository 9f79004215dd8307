/*
 * Builds the widgets of the onboarding pages: headers, permission and consent rows, key hints,
 * demo pictures, a waiting indicator and two kinds of button. The make... functions return a
 * widget without a parent, which the caller places in a layout or deletes. Text goes through
 * okLabel, whose OKText measures and paints with the same flags, so that wrapped heights reach the
 * layouts correctly. State flows one way: rows take their values when they are built and report
 * clicks through std::function callbacks, which may be empty. OKWaitingDots alone changes by
 * itself, on a timer that moves a phase its dots read while painting.
 */
#include "app/onboarding/OKComponents.h"

#include "app/onboarding/OKTheme.h"
#include "canvas/painters/IconLibrary.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

// A wrapped text at the kit's font. Measured and drawn as plain text, so its height for a width
// is exact (the platform's extra line spacing of the headers is left out for that reason).
// A text measured and drawn by the same font metrics, so a layout's height for a width is
// exactly what the text needs: wrapped at word boundaries (when `wrap`), aligned as given.
class OKText : public QLabel {
public:
    // The height-for-width flag has to be in the size policy as well as in the overrides below,
    // because a layout asks the policy. Text that does not wrap gets a fixed width, so neighbours
    // in a row cannot squeeze it.
    OKText(const QString &text, bool wrap) : QLabel(text), wrap_(wrap) {
        QSizePolicy policy(wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                           QSizePolicy::Preferred);
        policy.setHeightForWidth(wrap);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return wrap_; }
    // Rounded up, since a height cut to a whole pixel could clip the last line.
    int heightForWidth(int w) const override { return int(std::ceil(textRect(w).height())); }
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        // The huge rectangle gives wrapping no reason to break a line, so this is the width of the
        // text laid out in full.
        const int natural =
            int(std::ceil(m.boundingRect(QRectF(0, 0, 1e6, 1e6), flags(), text()).width()));
        // The cap keeps a long paragraph from asking for a window as wide as its text: a natural
        // width of 500 becomes 296 with the height of the wrapped lines, while 120 stays 120. It
        // is only a hint, and a layout may still give more or less.
        const int w = wrap_ ? std::min(natural, 296) : natural;
        return QSize(w, wrap_ ? heightForWidth(w) : int(std::ceil(m.height())));
    }
    // Wrapped text may be made narrower than its hint, because it then grows in height. Text on
    // one line has no such way out and keeps its full size.
    QSize minimumSizeHint() const override { return wrap_ ? QSize(0, 0) : sizeHint(); }

protected:
    // Replaces QLabel's own painting, so the label's margin, indent and rich text have no effect
    // here. A change to the font or the flags must reach textRect and sizeHint too, or the painted
    // lines no longer match the measured height.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(rect()), flags(), text());
    }

private:
    int flags() const { return int(alignment()) | (wrap_ ? Qt::TextWordWrap : 0); }
    QRectF textRect(int w) const {
        // The width is at least 1, so a layout that probes with 0 still measures against a real
        // rectangle. The height is practically unlimited, so it does not limit the result.
        return QFontMetricsF(font()).boundingRect(QRectF(0, 0, std::max(1, w), 1e6), flags(),
                                                  text());
    }
    bool wrap_;
};

// Makes a label without a parent; adding it to a layout that belongs to a widget gives it one. The
// colour is stored in the label's palette now, unlike the colours the paintEvent methods here
// fetch at each paint. Pass wrap as false for a short word that must stay on one line.
QLabel *okLabel(const QString &text, double size, QFont::Weight weight, const QColor &color,
                Qt::Alignment align, bool wrap = true) {
    auto *label = new OKText(text, wrap);
    label->setTextFormat(Qt::PlainText);
    label->setFont(OKTheme::font(size, weight));
    label->setAlignment(align);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The new layout becomes the owner's top layout, so the owner must not have one yet. Margins are
// zeroed because the style's defaults would otherwise add to the distances set here.
QVBoxLayout *okColumn(QWidget *owner, int spacing) {
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void okSpacer(QVBoxLayout *column, int minimum) {
    // The Minimum policy makes the height a lower bound: the gap can grow when the column has
    // height to spare, but does not shrink below it. The column owns the item.
    column->addSpacerItem(new QSpacerItem(0, minimum, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

// A symbol of the bundled table drawn at `pointSize` in `color`, centred in `rect`.
void okPaintSymbol(QPainter &p, const QString &name, double pointSize, const QColor &color,
                   const QRectF &rect) {
    // The symbol is requested in device pixels and drawn in logical ones, which keeps it sharp: a
    // 40 point symbol on a screen with ratio 2 is requested at 80 and fills a 40 by 40 square.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage image = IconLibrary::symbolImage(name, color, pointSize * dpr);
    // Without a picture nothing is drawn, and the background the caller has painted stays.
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    const QSizeF s(pointSize, pointSize);
    // In the 92 by 92 badge a 40 point symbol starts at 46 - 20 = 26 on both axes.
    p.drawImage(QRectF(rect.center() - QPointF(s.width() / 2, s.height() / 2), s), image);
}

class OKReadyBadge : public QWidget {
public:
    OKReadyBadge() { setFixedSize(92, 92); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(OKTheme::withOpacity(OKTheme::green(), 0.14));
        p.drawEllipse(rect());
        okPaintSymbol(p, "checkmark", 40, OKTheme::green(), rect());
    }
};

// The rounded square at the left of a permission row. A granted permission swaps the given icon
// for a green check mark; the state is fixed at construction, so a change needs a new tile.
class OKPermissionTile : public QWidget {
public:
    OKPermissionTile(QString icon, bool granted) : icon_(std::move(icon)), granted_(granted) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(granted_ ? OKTheme::withOpacity(OKTheme::green(), 0.15)
                            : OKTheme::withOpacity(OKTheme::accent(), 0.14));
        p.drawRoundedRect(rect(), 8, 8);
        okPaintSymbol(p, granted_ ? QStringLiteral("checkmark") : icon_, 15,
                      granted_ ? OKTheme::green() : OKTheme::accent(), rect());
    }

private:
    QString icon_;
    bool granted_;
};

// A check box painted as a sliding switch. QCheckBox still supplies the state, the keyboard
// handling and the toggled signal; just the look and the clickable area are replaced.
class OKPageSwitch : public QCheckBox {
public:
    OKPageSwitch() { setFixedSize(38, 22); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? OKTheme::accent()
                               : OKTheme::withOpacity(OKTheme::primary(this), 0.15));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob keeps 2 pixels from the track's edge. In the 38 by 22 widget the track is 36 by
        // 20 starting at 1, so the knob is 16 wide and its left edge is at 3 when off and at 37 -
        // 2 - 16 = 19 when on.
        const double d = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    }
    // QCheckBox accepts clicks where the style would put its indicator and label, which is not
    // where this switch is painted, so the whole widget is made clickable.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

OKAppIcon::OKAppIcon(double size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
}

void OKAppIcon::paintEvent(QPaintEvent *) {
    // Parsed once, at the first paint, and shared by all the icons. Widgets paint on the GUI
    // thread, so the shared renderer needs no lock.
    static QSvgRenderer renderer(QStringLiteral(":/app/com.zantrel.Pictavo.svg"));
    if (!renderer.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The drawing is scaled by overscale around the widget's centre while the widget keeps its
    // size in the layout; whatever falls outside the widget is clipped.
    const double side = size_ * overscale;
    const QPointF centre(width() / 2.0, height() / 2.0);
    renderer.render(&p, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
}

QWidget *makeWelcomeHeader(const QString &title, const QString &body) {
    auto *w = new QWidget;
    auto *column = okColumn(w, 14);
    okSpacer(column, 10);
    column->addWidget(new OKAppIcon(92), 0, Qt::AlignHCenter);
    // A nested column keeps title and body 8 apart, closer than the 14 between the outer column's
    // items. The labels get their parent when addLayout attaches this column to the outer one.
    auto *inner = new QVBoxLayout;
    inner->setSpacing(8);
    inner->addWidget(okLabel(title, 20, QFont::Bold, OKTheme::primary(nullptr),
                             Qt::AlignHCenter | Qt::AlignTop));
    inner->addWidget(okLabel(body, 12, QFont::Normal, OKTheme::secondary(nullptr),
                             Qt::AlignHCenter | Qt::AlignTop));
    column->addLayout(inner);
    okSpacer(column, 26);
    return w;
}

QWidget *makeStepHeader(const QString &title, const std::optional<QString> &body) {
    auto *w = new QWidget;
    auto *column = okColumn(w, 6);
    column->setContentsMargins(0, 0, 0, 6);
    column->addWidget(okLabel(title, 17, QFont::Bold, OKTheme::primary(nullptr),
                              Qt::AlignHCenter | Qt::AlignTop));
    // Only an absent body leaves the label out; an empty string would still add one, along with
    // the spacing before it.
    if (body)
        column->addWidget(okLabel(*body, 12, QFont::Normal, OKTheme::secondary(nullptr),
                                  Qt::AlignHCenter | Qt::AlignTop));
    return w;
}

QWidget *makeReadyHeader(const QString &title, const std::optional<QString> &body) {
    auto *w = new QWidget;
    auto *column = okColumn(w, 14);
    okSpacer(column, 6);
    column->addWidget(new OKReadyBadge, 0, Qt::AlignHCenter);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(8);
    inner->addWidget(okLabel(title, 20, QFont::Bold, OKTheme::primary(nullptr),
                             Qt::AlignHCenter | Qt::AlignTop));
    if (body)
        inner->addWidget(okLabel(*body, 12, QFont::Normal, OKTheme::secondary(nullptr),
                                 Qt::AlignHCenter | Qt::AlignTop));
    column->addLayout(inner);
    okSpacer(column, 14);
    return w;
}

// Shows either the granted word or a button that runs the action, chosen once from granted.
// Nothing here switches a finished row over, so a new state needs a new row.
OKPermissionRow::OKPermissionRow(const QString &icon, const QString &title, const QString &body,
                                 bool granted, const QString &grantTitle,
                                 const QString &grantedTitle, std::function<void()> action)
    : granted_(granted) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new OKPermissionTile(icon, granted), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(okLabel(title, 13, QFont::DemiBold, OKTheme::primary(nullptr),
                             Qt::AlignLeft | Qt::AlignTop));
    texts->addWidget(okLabel(body, 11, QFont::Normal, OKTheme::secondary(nullptr),
                             Qt::AlignLeft | Qt::AlignTop));
    // The stretch gives the texts all the width the tile and the right-hand item leave, so it is
    // they that wrap in a narrow row.
    row->addLayout(texts, 1);
    row->addSpacing(6);
    if (granted) {
        row->addWidget(okLabel(grantedTitle, 11, QFont::Bold, OKTheme::green(),
                               Qt::AlignRight | Qt::AlignVCenter, false),
                       0, Qt::AlignVCenter);
    } else {
        auto *button = new QPushButton(grantTitle);
        button->setFont(OKTheme::font(11, QFont::Medium));
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; "
                           "border: none; border-radius: 5px; padding: 3px 10px; }")
                .arg(OKTheme::accent().name()));
        // The action is captured by value because the click comes long after the constructor's
        // parameter is gone. Calling an empty std::function would throw, hence the test.
        QObject::connect(button, &QPushButton::clicked, button, [action] {
            if (action)
                action();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void OKPermissionRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    OKTheme::paintRowBackground(p, rect(), 10, OKTheme::primary(this));
}

OKConsentRow::OKConsentRow(const QString &title, const QString &body, std::function<bool()> read,
                           std::function<void(bool)> write) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        okLabel(title, 12, QFont::Medium, OKTheme::primary(nullptr), Qt::AlignLeft | Qt::AlignTop));
    texts->addWidget(okLabel(body, 10, QFont::Normal, OKTheme::secondary(nullptr),
                             Qt::AlignLeft | Qt::AlignTop));
    row->addLayout(texts, 1);
    row->addSpacing(6);
    auto *toggle = new OKPageSwitch;
    // Set before the signal is connected, so showing the stored value does not write it back: with
    // the two swapped, a stored true would call write(true) as the row is built. Without a reader
    // the switch starts off.
    toggle->setChecked(read ? read() : false);
    // The switch has no text of its own, so a screen reader gets the row's title.
    toggle->setAccessibleName(title);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [write](bool on) {
        if (write)
            write(on);
    });
    row->addWidget(toggle, 0, Qt::AlignTop);
}

void OKConsentRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    OKTheme::paintRowBackground(p, rect(), 10, OKTheme::primary(this));
}

// Places the optional symbol first, then one keycap for each key in list order, then the label,
// which takes the remaining width. An empty key list adds no caps.
QWidget *makeHintRow(const QStringList &keys, const std::optional<QString> &icon,
                     const QString &label) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (icon) {
        auto *symbol = new QLabel;
        // A fixed column lets the labels of stacked icon rows start at the same x, however wide
        // each symbol is.
        symbol->setFixedWidth(24);
        const QImage image = IconLibrary::symbolImage(*icon, OKTheme::accent(), 13);
        symbol->setPixmap(QPixmap::fromImage(image));
        symbol->setAlignment(Qt::AlignCenter);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    for (const QString &key : keys)
        row->addWidget(new OKKeycap(key), 0, Qt::AlignVCenter);
    row->addWidget(okLabel(label, 12, QFont::Normal, OKTheme::secondary(nullptr),
                           Qt::AlignLeft | Qt::AlignVCenter),
                   1);
    return w;
}

OKKeycap::OKKeycap(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    setFont(OKTheme::font(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OKKeycap::sizeHint() const {
    // Counts what a reader sees as characters, not UTF-16 units, so a letter with a combining
    // accent counts as one. The finder returns -1 past the end, which stops the loop; an empty
    // text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
    int characters = 0;
    while (finder.toNextBoundary() >= 0)
        ++characters;
    const double padding = characters >= 2 ? 8 : 0;
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text_);
    // A single narrow character gets the minimum cap of 26 by 24. A word such as "Ctrl" counts 4
    // and gets 8 on each side: a text 22.5 wide gives 38.5, rounded up to 39.
    return QSize(std::max(26, int(std::ceil(textWidth + 2 * padding))), 24);
}

void OKKeycap::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = OKTheme::primary(this);
    p.setPen(Qt::NoPen);
    p.setBrush(OKTheme::withOpacity(primary, 0.06));
    p.drawRoundedRect(rect(), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(OKTheme::withOpacity(primary, 0.12), 0.5));
    // Half of the 0.5 pen falls on each side of the path, so an inset of 0.25 keeps the outline
    // inside the widget, and the radius shrinks by the same amount to follow the filled shape.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5.75, 5.75);
    p.setPen(primary);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

OKDemoCanvas::OKDemoCanvas(double height, QWidget *content) {
    setFixedHeight(int(std::lround(height)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of the canvas, which then owns it and paints its
    // background beneath it.
    layout->addWidget(content);
}

void OKDemoCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor::fromRgbF(0.23f, 0.36f, 0.63f));
    g.setColorAt(1, QColor::fromRgbF(0.42f, 0.31f, 0.66f));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 10, 10);
}

void SelectionDemo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    // The frame is given in fractions of the widget, so it follows any size: at 300 by 150 it
    // starts at (84, 24) and measures 198 by 102.
    const QRectF r(0.28 * W, 0.16 * H, 0.66 * W, 0.68 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
    p.drawRect(r);
    QPen dashed(QColor::fromRgbF(1, 1, 1, 0.9f), 1.5);
    // Qt counts dash lengths in pen widths, so dividing by 1.5 gives dashes of 5 and gaps of 4
    // pixels before the line caps. A new pen width must be changed in the divisors too.
    dashed.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side and the high bit the row: 0 is top left, 1 top right, 2
        // bottom left, 3 bottom right. The handles come last so that they cover the dashed line.
        const QPointF c(i % 2 ? r.right() : r.left(), i > 1 ? r.bottom() : r.top());
        p.drawEllipse(c, 3.5, 3.5);
    }
}

namespace {

// The three dots of OKWaitingDots; the lit one follows the owner's phase.
class OKDots : public QWidget {
public:
    // The width follows from the painting: three dots of 4 at a step of 7 end at 14 + 4 = 18.
    explicit OKDots(const OKWaitingDots *owner) : owner_(owner) { setFixedSize(18, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(OKTheme::withOpacity(OKTheme::accent(), i == owner_->phase() ? 1.0 : 0.25));
            p.drawEllipse(QRectF(i * 7.0, 0, 4, 4));
        }
    }

private:
    // Not owned. The owner's layout makes this widget its child, so the owner outlives it.
    const OKWaitingDots *owner_;
};

} // namespace

OKWaitingDots::OKWaitingDots(const QString &text, QWidget *parent)
    : QWidget(parent), timer_(new QTimer(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // The argument is the owner whose phase is read, not a Qt parent; the row sets the parent.
    row->addWidget(new OKDots(this), 0, Qt::AlignVCenter);
    row->addWidget(okLabel(text, 11, QFont::Normal, OKTheme::tertiary(nullptr),
                           Qt::AlignLeft | Qt::AlignVCenter),
                   1);
    timer_->setInterval(400);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { advance(); });
    // Runs from construction until the widget is destroyed, hidden or not. At 400 ms a step the
    // light passes all three dots in 1.2 seconds.
    timer_->start();
}

void OKWaitingDots::advance() {
    // The remainder keeps the phase at 0, 1 or 2, the indexes OKDots compares with; after 2 comes
    // 0.
    phase_ = (phase_ + 1) % 3;
    // The dots are separate widgets, so they have to be told to repaint. The text label is
    // repainted along with them.
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

QWidget *makePrimaryButton(const QString &title, std::function<void()> action) {
    auto *button = new QPushButton(title);
    button->setFont(OKTheme::font(13, QFont::Medium));
    button->setFixedHeight(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both colours are read when the button is made. The pressed one is the accent with its
    // brightness divided by 1.2.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 8px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(OKTheme::accent().name(), OKTheme::accent().darker(120).name()));
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

QWidget *makePlainButton(const QString &title, const QColor &color, std::function<void()> action) {
    auto *button = new QPushButton(title);
    button->setFont(OKTheme::font(11));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Written as rgba because the colour may be translucent: name(), which the filled buttons use,
    // would drop the alpha.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: rgba(%1,%2,%3,%4); "
                                         "padding: 0; }")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alphaF()));
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace pictavo
