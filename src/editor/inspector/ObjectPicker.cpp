/*
 * Fills an inspector section with a grid of swatches for the chosen category and arms the canvas
 * with the one that is clicked. A category or search change runs rebuildObjectGrid, which puts the
 * names into filtered_, and layoutObjectGridWindow then gives entries only to swatches in the rows
 * near the viewport. Pictures come from imageCache_, are drawn at once, or are queued for
 * background tasks whose results return to the main thread through imagesArrived. Swatches, cache
 * and background results are matched by swatch key, since a swatch widget is reused for other
 * entries. The controls sit in a bar inside the scrolled document that is moved with the scroll
 * position. makeObjectPickerSection has to run before attachInspector, which gives that bar its
 * parent.
 */
#include "editor/inspector/ObjectPicker.h"

#include "canvas/CanvasView.h"
#include "canvas/icons/Icons.h"
#include "editor/inspector/ObjectPickerGrid.h"
#include "foundation/Localization.h"
#include "kit/controls/ClearButtonOnShow.h"
#include "kit/feedback/Spinner.h"
#include "kit/hosting/FillView.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Dispatch.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace G = ObjectPickerGrid;
using json = nlohmann::json;

namespace {

constexpr double pickerSwatchSide = 26;
// Matches the pinned content: 268 wide controls between side margins of 14 make 14 + 268 + 14 =
// 296.
constexpr int pickerStickyBarWidth = 296;

QColor pickerWithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Position and size are rounded separately, so equal cell sizes give equal widget sizes wherever
// the cell starts.
QRect pickerRounded(const QRectF &r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

// The picture `draw` gives one swatch, scaled down to fit its square at `dpr`; null when there is
// none. Touches nothing but its arguments: it runs on background threads too.
QImage pickerDrawSwatch(const decltype(ObjectPickerSource::image) &draw, ObjectSource source,
                        const QString &name, std::int64_t kind, const QColor &tint, double dpr) {
    const double side = pickerSwatchSide * dpr;
    QImage image = draw ? draw(source, name, kind, tint, side) : QImage();
    if (image.isNull())
        return image;
    // The longer side decides the scale. At a ratio of 2 the square is 52 pixels, so a 104 x 52
    // picture is scaled by 0.5 to 52 x 26. The 1.0 keeps the divisor from being zero.
    const double scale = side / std::max({double(image.width()), double(image.height()), 1.0});
    // A very thin picture would round to nothing: 1000 x 5 pixels scaled by 0.052 has a height of
    // 0.26, which the lower bound raises to 1.
    image = image.scaled(std::max(1, int(std::lround(image.width() * scale))),
                         std::max(1, int(std::lround(image.height() * scale))),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set once the pixel size is final, so that 52 pixels at a ratio of 2 count as 26 points when
    // painted.
    image.setDevicePixelRatio(dpr);
    return image;
}

// Pictures drawn in the background go out this many to a task: the first ones show while the
// rest are drawn, on as many threads as the pool has.
constexpr std::size_t pickerImagesPerTask = 6;

// The scroller style the inspector shows: its scroll bars take no width when they float over
// the content.
const char *pickerScrollerStyle(const QScrollArea *scroll) {
    // A null scroller answers "legacy", as does any policy other than always off.
    return scroll && scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? "overlay"
                                                                                 : "legacy";
}

} // namespace

ObjectSwatchButton::ObjectSwatchButton(const QImage &image, QWidget *parent)
    : QAbstractButton(parent), image_(image) {
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus alone; objectSwatchPicked hands it to the canvas.
    setFocusPolicy(Qt::NoFocus);
}

void ObjectSwatchButton::setArmed(bool armed) {
    // The highlight pass calls this on the swatches of the grid, so an unchanged state must not
    // cost a repaint.
    if (armed_ == armed)
        return;
    armed_ = armed;
    update();
}

void ObjectSwatchButton::setImage(const QImage &image) {
    image_ = image;
    update();
}

void ObjectSwatchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double border = armed_ ? 2 : 1;
    // A pen is centred on its path, so the face is inset by half the border to keep the stroke
    // inside the widget: 1 on each side for the armed border of 2, 0.5 for the plain one.
    const QRectF face = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(armed_ ? EditorTheme::accent() : EditorTheme::fieldBorder(), border));
    p.setBrush(armed_ ? pickerWithAlpha(EditorTheme::accent(), 0.18) : EditorTheme::field());
    p.drawRoundedRect(face, 7, 7);
    if (image_.isNull())
        return;
    // The picture keeps its proportions and is only ever scaled down.
    const double dpr = std::max(image_.devicePixelRatio(), 1.0);
    // From pixels to points: 52 pixels at a ratio of 2 take up 26.
    QSizeF size = QSizeF(image_.size()) / dpr;
    // The 1.0 among the candidates rules out enlarging. A 26 point picture in a widget 13 wide
    // gets 0.5, while in one 40 wide it stays at 1.0.
    const double fit = std::min(
        {1.0, width() / std::max(size.width(), 1.0), height() / std::max(size.height(), 1.0)});
    size *= fit;
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    p.drawImage(target, image_);
}

ObjectPicker::ObjectPicker(std::function<CanvasView *()> canvas, ObjectPickerSource source,
                           QObject *parent)
    : QObject(parent), canvas_(std::move(canvas)), source_(std::move(source)) {
    QPointer<ObjectPicker> self(this);
    // Only emoji and symbols are built again here, as theirs are the names that may still be
    // loading when the grid is first filled. The token is kept because the destructor has to
    // remove the observer.
    iconsToken_ = NotificationCenter::shared().addObserver(Icons::iconsReady, [self](auto &) {
        if (self && (self->category_ == 2 || self->category_ == 3))
            self->rebuildObjectGrid();
    });
}

ObjectPicker::~ObjectPicker() {
    NotificationCenter::shared().removeObserver(iconsToken_);
    // Until attachInspector gives the bar a parent, nothing else owns it or the controls inside
    // it. Once it has one, the parent deletes it, and the QPointer is null if that has already
    // happened.
    if (stickyBar_ && !stickyBar_->parent())
        delete stickyBar_.data();
}

QWidget *ObjectPicker::stickyBar() const {
    return stickyBar_;
}
IV2Seg *ObjectPicker::categoryControl() const {
    return catSeg_;
}
QLineEdit *ObjectPicker::searchField() const {
    return searchField_;
}
QLabel *ObjectPicker::countLabel() const {
    return countLabel_;
}

// The controls are created without a parent and get one when the layout of stickyContent_ takes
// them; that content belongs to the sticky bar. The returned section holds only the grid and
// becomes the parent of the picker, so deleting the section deletes the picker too.
QWidget *ObjectPicker::makeObjectPickerSection() {
    QPointer<ObjectPicker> self(this);

    catSeg_ = new IV2Seg;
    catSeg_->setObjectName(QStringLiteral("objectCatSeg"));
    // The segment index is the category number that rebuildObjectGrid switches on: 0 cursors, 1
    // icons, 2 emoji, 3 symbols. Reordering the labels means reordering those cases as well.
    catSeg_->setSegmentCount(4);
    catSeg_->setLabel(LE(QStringLiteral("カーソル")), 0);
    catSeg_->setLabel(LE(QStringLiteral("アイコン")), 1);
    catSeg_->setLabel(LE(QStringLiteral("絵文字")), 2);
    catSeg_->setLabel(LE(QStringLiteral("シンボル")), 3);
    catSeg_->setTrackingMode(IV2Seg::Tracking::selectOne);
    catSeg_->setSelectedSegment(0);
    catSeg_->actionName = QStringLiteral("objectCategoryChanged:");
    catSeg_->setFixedSize(268, 26);
    catSeg_->onAction = [self] {
        if (self && self->catSeg_)
            self->objectCategoryChanged(self->catSeg_->selectedSegment());
    };

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("objectSearchField"));
    searchField_->setPlaceholderText(LE(QStringLiteral("検索 (例: heart, arrow, star)")));
    searchField_->setFont(EditorTheme::font(13));
    searchField_->setFixedSize(268, 28);
    // A rounded field of the dark inspector, not the desktop's white entry.
    searchField_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 7px; padding: 0 6px; selection-background-color: %4; }")
            .arg(EditorTheme::text().name(QColor::HexArgb),
                 EditorTheme::field().name(QColor::HexArgb),
                 EditorTheme::fieldBorder().name(QColor::HexArgb),
                 EditorTheme::accent().name(QColor::HexArgb)));
    QPalette fieldPal = searchField_->palette();
    fieldPal.setColor(QPalette::PlaceholderText, EditorTheme::textFaint());
    searchField_->setPalette(fieldPal);
    enableClearButtonOnShow(searchField_);
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The picker starts in category 0, whose list is not searched, so the field stays hidden until
    // another category is chosen.
    searchField_->hide();
    // Every keystroke filters; Return rebuilds as well.
    connect(searchField_, &QLineEdit::textChanged, this, [self] {
        if (self)
            self->rebuildObjectGrid();
    });
    connect(searchField_, &QLineEdit::returnPressed, this, [self] {
        if (self)
            self->objectSearchChanged();
    });

    countLabel_ = new QLabel;
    countLabel_->setObjectName(QStringLiteral("objectCountLabel"));
    countLabel_->setFont(EditorTheme::mono());
    QPalette pal = countLabel_->palette();
    pal.setColor(QPalette::WindowText, EditorTheme::textFaint());
    countLabel_->setPalette(pal);

    gridDoc_ = new QWidget;
    gridDoc_->setObjectName(QStringLiteral("objectGridDoc"));
    // The height is provisional; rebuildObjectGrid sets it from the number of entries.
    gridDoc_->setFixedSize(int(G::width), 26);

    stickyContent_ = new QWidget;
    stickyContent_->setObjectName(QStringLiteral("objectStickyContent"));
    auto *content = new QVBoxLayout(stickyContent_);
    content->setContentsMargins(14, 14, 14, 8);
    content->setSpacing(10);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->addWidget(catSeg_, 0, Qt::AlignLeft);
    content->addWidget(searchField_, 0, Qt::AlignLeft);
    content->addWidget(countLabel_, 0, Qt::AlignLeft);

    stickyBar_ = new FillView;
    stickyBar_->setObjectName(QStringLiteral("objectStickyBar"));
    stickyBar_->fill = EditorTheme::panelBg();
    // The bar has no layout of its own, so updateObjectStickyPosition sizes this content by hand.
    stickyContent_->setParent(stickyBar_);
    stickyContent_->move(0, 0);
    stickyBar_->hide();

    section_ = new QWidget;
    section_->setObjectName(QStringLiteral("objectPickerSection"));
    auto *column = new QVBoxLayout(section_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(gridDoc_, 0, Qt::AlignLeft);
    // The grid follows the section: shown, it lays out its rows and pins the header.
    section_->installEventFilter(this);
    stickyContent_->installEventFilter(this);

    // inSection finds the picker by looking for it among the direct children of the section, so
    // this parent link is also the way from a canvas to its picker.
    setParent(section_);
    // No scroller is attached yet on a first build, so no rows are laid out here. The rebuild also
    // queues a layout for the next turn of the event loop, which can succeed if attachInspector
    // has run by then.
    rebuildObjectGrid();
    return section_;
}

ObjectPicker *ObjectPicker::of(const QWidget &canvas) {
    const QWidget *window = canvas.window();
    return window ? inSection(window->findChild<QWidget *>(QStringLiteral("objectPickerSection")))
                  : nullptr;
}

ObjectPicker *ObjectPicker::inSection(const QWidget *section) {
    return section ? section->findChild<ObjectPicker *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void ObjectPicker::attachInspector(const Inspector &inspector) {
    scroll_ = inspector.scroll;
    docView_ = inspector.docView;
    stack_ = inspector.stack;
    headerRow_ = inspector.headerRow;
    headerHair_ = inspector.headerHair;
    objectSection_ = inspector.objectSection;
    // Moves the bar, and with it all the controls, into the scrolled document. This needs the bar
    // to exist, hence makeObjectPickerSection first.
    if (stickyBar_ && docView_)
        stickyBar_->setParent(docView_);
    if (scroll_) {
        QPointer<ObjectPicker> self(this);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
            // Scrolling does no grid work while the section is hidden; showing it queues a fresh
            // placement through the event filter.
            if (self && self->section_ && !self->section_->isHidden()) {
                self->layoutObjectGridWindow();
                self->updateObjectStickyPosition();
            }
        });
    }
}

bool ObjectPicker::eventFilter(QObject *watched, QEvent *event) {
    // Shown or hidden, or the pinned header's content changed size: place the header and the
    // grid's rows again after the inspector's layout pass, once however many events came.
    const bool sectionToggled =
        watched == section_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    const bool headerChanged = watched == stickyContent_ && event->type() == QEvent::LayoutRequest;
    if ((sectionToggled || headerChanged) && !placementQueued_) {
        placementQueued_ = true;
        QPointer<ObjectPicker> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // Cleared before the placement runs, so that a header change caused by the placement
            // itself can queue another pass instead of being dropped.
            self->placementQueued_ = false;
            self->updateObjectStickyPosition();
            self->layoutObjectGridWindow();
        });
    }
    return QObject::eventFilter(watched, event);
}

QString ObjectPicker::objectSwatchKey(std::int64_t index, const QString &name) const {
    return G::swatchKey(category_, index, name);
}

// Views are detached before they are deleted, because deleteLater leaves them alive until the
// event loop runs and findChildren would otherwise still return them to the next layout. The delay
// also protects a widget whose own event led here.
void ObjectPicker::clearGrid(bool keepSwatches) {
    if (!gridDoc_)
        return;
    for (QWidget *child : gridDoc_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (keepSwatches && dynamic_cast<ObjectSwatchButton *>(child))
            continue;
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

// Collects the names of the current category, filters them and shows one of three things:
// swatches, a spinner while names are loading, or a line saying that nothing matches. Entries take
// precedence, so the spinner appears only when the list is empty and loading_ is set.
void ObjectPicker::rebuildObjectGrid() {
    const QString query = G::normalizedQuery(searchField_ ? searchField_->text() : QString());
    QStringList names;
    bool isLoading = false;
    bool searchable = true;
    switch (category_) {
    case 3:
        // For symbols an empty list means not loaded yet: it starts a prefetch and counts as
        // loading. The names are read again afterwards, so whatever the source has by then is
        // shown.
        if (source_.symbolNames && source_.symbolNames().isEmpty()) {
            isLoading = true;
            if (source_.prefetchSymbols)
                source_.prefetchSymbols();
        }
        if (source_.symbolNames)
            names = source_.symbolNames();
        break;
    case 2:
        // For emoji the attempt, not the list, tells whether loading is over. If it was made but
        // gave no names, value_or yields an empty list and the grid shows the no match line rather
        // than a spinner.
        if (source_.emojiAttempted && !source_.emojiAttempted()) {
            isLoading = true;
            if (source_.prefetchEmoji)
                source_.prefetchEmoji();
        }
        if (source_.emojiAttempted && source_.emojiAttempted() && source_.emojiNames)
            names = source_.emojiNames().value_or(QStringList());
        break;
    case 1:
        if (source_.lucideNames)
            names = source_.lucideNames();
        break;
    default:
        names = G::cursorNames();
        searchable = false;
        break;
    }
    filtered_ = searchable ? G::filter(names, query) : names;
    loading_ = isLoading;
    if (countLabel_)
        countLabel_->setText(loading_ ? LE(QStringLiteral("読み込み中…"))
                                      : LE(QStringLiteral("%d 件"), qlonglong(filtered_.size())));
    if (!gridDoc_)
        return;
    gridDoc_->setFixedHeight(int(G::gridHeight(filtered_.size())));
    // Swatches are given their new entries by the layout below rather than made anew.
    clearGrid(!filtered_.isEmpty());
    // A new list can cover the same rows as the old one, and layoutObjectGridWindow returns early
    // when the row window is unchanged. Forgetting the window forces the swatches to take their
    // new entries.
    renderedRows_.reset();
    if (scroll_)
        scroll_->verticalScrollBar()->setValue(0);

    QPointer<ObjectPicker> self(this);
    // The positions used by the layout below may date from before the inspector's own layout pass.
    // This second run, one turn later, corrects the rows and does little if the window turns out
    // the same.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->layoutObjectGridWindow();
        self->updateObjectStickyPosition();
    });

    if (!filtered_.isEmpty()) {
        layoutObjectGridWindow();
        if (!renderedRows_)
            clearGrid(); // nothing laid out: no swatch may keep an entry of the old list
        return;
    }
    if (loading_) {
        // The spinner is centred vertically: 22 above, 28 of its own and 22 below make 72.
        gridDoc_->setFixedHeight(72);
        auto *spinner = new Spinner(gridDoc_);
        spinner->setObjectName(QStringLiteral("objectGridSpinner"));
        spinner->setFixedSize(28, 28);
        spinner->move(120, 22);
        spinner->show();
        return;
    }
    auto *none = new QLabel(LE(QStringLiteral("該当なし")), gridDoc_);
    none->setObjectName(QStringLiteral("objectGridEmpty"));
    none->setFont(EditorTheme::font(11));
    QPalette pal = none->palette();
    pal.setColor(QPalette::WindowText, EditorTheme::textFaint());
    none->setPalette(pal);
    none->setGeometry(0, 8, 244, 18);
    none->show();
}

// Works out which rows lie near the viewport and hands their entries to the swatches in order,
// making or removing widgets only for the difference. It does nothing without a scroller, with an
// empty list, or while the grid is outside the document view, because mapFrom needs that view as
// an ancestor.
void ObjectPicker::layoutObjectGridWindow() {
    if (!gridDoc_ || !scroll_ || !docView_ || filtered_.isEmpty() ||
        !docView_->isAncestorOf(gridDoc_))
        return;
    const int scrollY = scroll_->verticalScrollBar()->value();
    const int viewH = scroll_->viewport()->height();
    // The viewport's top edge in grid coordinates. With the grid 200 below the top of the document
    // and a scroll of 500, a viewport 600 high covers 300 to 900 of the grid. At a scroll of 50
    // the top is -150, above the grid.
    const double minY = gridDoc_->mapFrom(docView_, QPoint(0, scrollY)).y();
    const double maxY = minY + viewH;
    const auto window = G::rowWindow(minY, maxY, filtered_.size());
    if (!window || renderedRows_ == window)
        return;
    renderedRows_ = window;
    // The swatches there are given the window's entries; only the missing ones are made and
    // only the ones left over go.
    std::vector<ObjectSwatchButton *> spare;
    for (QWidget *child : gridDoc_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *b = dynamic_cast<ObjectSwatchButton *>(child))
            spare.push_back(b);
    std::size_t used = 0;
    // Both ends of the window are included. The last row may be partly filled: with 8 columns and
    // 20 entries, row 2 starts at index 16 and stops after 19.
    for (int r = window->first; r <= window->second; ++r)
        for (int c = 0; c < G::columns; ++c) {
            const std::int64_t i = std::int64_t(r) * G::columns + c;
            if (i >= filtered_.size())
                break;
            ObjectSwatchButton *b = used < spare.size() ? spare[used] : makeObjectSwatchButton();
            ++used;
            showObjectSwatch(*b, i);
        }
    for (std::size_t k = used; k < spare.size(); ++k) {
        spare[k]->hide();
        spare[k]->setParent(nullptr);
        spare[k]->deleteLater();
    }
    // Sent only after the whole window has been assigned, so that the missing pictures go out in
    // batches rather than one by one.
    drawQueuedImages();
}

ObjectSwatchButton *ObjectPicker::makeObjectSwatchButton() {
    auto *b = new ObjectSwatchButton(QImage(), gridDoc_);
    QPointer<ObjectPicker> self(this);
    // The swatch stands for whichever entry it was last given.
    connect(b, &QAbstractButton::clicked, this, [self, b] {
        if (self)
            self->objectSwatchPicked(b->property("tag").toLongLong());
    });
    return b;
}

// The index must lie within filtered_, which the layout loop checks beforehand. The armed mark is
// worked out again from armedKey_, so it follows the entry and not the widget when a swatch is
// reused during scrolling.
void ObjectPicker::showObjectSwatch(ObjectSwatchButton &b, std::int64_t index) {
    const QString &name = filtered_[qsizetype(index)];
    b.key = objectSwatchKey(index, name);
    b.setImage(cachedObjectSwatchImage(index, name));
    b.setProperty("tag", qlonglong(index));
    b.setToolTip(LE(name));
    b.setArmed(armedKey_ && *armedKey_ == b.key);
    b.cell = G::cellFrame(index);
    b.setGeometry(pickerRounded(b.cell));
    b.show();
}

ObjectPicker::ImageRequest ObjectPicker::imageRequest(std::int64_t index,
                                                      const QString &name) const {
    // The kind starts out as the index in the shown list. For a cursor it becomes the position in
    // the full cursor list, and keeps the index if the name is not found there.
    ImageRequest r{objectSwatchKey(index, name), name, index};
    if (G::sourceOf(category_) == ObjectSource::cursor)
        if (const auto at = G::cursorNames().indexOf(name); at >= 0)
            r.kind = at;
    return r;
}

// Answers from the cache first. A source drawn in the background gets a null picture for now and a
// queued request; any other source is drawn here, on the calling thread.
QImage ObjectPicker::cachedObjectSwatchImage(std::int64_t index, const QString &name) {
    ImageRequest request = imageRequest(index, name);
    if (const auto it = imageCache_.constFind(request.key); it != imageCache_.constEnd())
        return *it;
    const ObjectSource source = G::sourceOf(category_);
    if (source_.drawnInBackground && source_.drawnInBackground(source)) {
        // Shown empty until it arrives; asked for once however often the grid is laid out.
        if (!pendingImages_.contains(request.key)) {
            // The key stays pending from here until imagesArrived removes it, which covers both
            // the wait in the queue and the drawing.
            pendingImages_.insert(request.key);
            queuedImages_.push_back(std::move(request));
        }
        return {};
    }
    const double dpr = gridDoc_ ? std::max(gridDoc_->devicePixelRatioF(), 1.0) : 1.0;
    QImage image = pickerDrawSwatch(source_.image, source, request.name, request.kind,
                                    EditorTheme::text(), dpr);
    if (!image.isNull()) // not remembered when null: it may exist later
        imageCache_.insert(request.key, image);
    return image;
}

void ObjectPicker::drawQueuedImages() {
    if (queuedImages_.empty())
        return;
    std::vector<ImageRequest> queued = std::move(queuedImages_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly
    // before the next layout adds to it.
    queuedImages_.clear();
    // Requests carry no source of their own, so the category must not change between queuing them
    // and this call. Ratio and tint are also read here, on the main thread, and passed on by
    // value.
    const ObjectSource source = G::sourceOf(category_);
    const double dpr = gridDoc_ ? std::max(gridDoc_->devicePixelRatioF(), 1.0) : 1.0;
    const QColor tint = EditorTheme::text();
    const QPointer<ObjectPicker> self(this);
    // Fourteen requests become tasks of 6, 6 and 2; the std::min below ends the last one at the
    // end of the queue.
    for (std::size_t from = 0; from < queued.size(); from += pickerImagesPerTask) {
        const auto first = queued.begin() + std::ptrdiff_t(from);
        const auto last =
            queued.begin() + std::ptrdiff_t(std::min(from + pickerImagesPerTask, queued.size()));
        // The task takes copies of its requests and of the drawing function and does not look into
        // the picker. Only the callback on the main thread does, after checking that it still
        // exists.
        Dispatch::background([self, part = std::vector<ImageRequest>(first, last),
                              draw = source_.image, source, tint, dpr] {
            std::vector<std::pair<QString, QImage>> images;
            for (const ImageRequest &r : part)
                images.emplace_back(r.key,
                                    pickerDrawSwatch(draw, source, r.name, r.kind, tint, dpr));
            Dispatch::onMain([self, images = std::move(images)] {
                if (self)
                    self->imagesArrived(images);
            });
        });
    }
}

void ObjectPicker::imagesArrived(const std::vector<std::pair<QString, QImage>> &images) {
    bool any = false;
    for (const auto &[key, image] : images) {
        // Removed even when the picture is null, so a later layout can ask for it again.
        pendingImages_.remove(key);
        if (image.isNull())
            continue;
        imageCache_.insert(key, image);
        any = true;
    }
    if (!any || !gridDoc_)
        return;
    // Swatches may have been given other entries while the pictures were drawn, so each empty one
    // looks up its present key instead of relying on the order of arrival. Pictures for entries no
    // longer shown just stay in the cache.
    for (QWidget *child : gridDoc_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *b = dynamic_cast<ObjectSwatchButton *>(child); b && b->image().isNull())
            if (const auto it = imageCache_.constFind(b->key); it != imageCache_.constEnd())
                b->setImage(*it);
}

void ObjectPicker::refreshObjectSwatchHighlights() {
    if (!gridDoc_)
        return;
    for (QWidget *child : gridDoc_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        auto *b = dynamic_cast<ObjectSwatchButton *>(child);
        if (!b)
            continue;
        const std::int64_t tag = b->property("tag").toLongLong();
        // A swatch can still carry a tag from a longer, earlier list, which would index past the
        // end of filtered_.
        if (tag < 0 || tag >= filtered_.size())
            continue;
        b->setArmed(armedKey_ && *armedKey_ == objectSwatchKey(tag, filtered_[qsizetype(tag)]));
    }
}

void ObjectPicker::armObject(ObjectSource source, const QString &id, std::int64_t kind) {
    // The canvas is asked for on each call, as the editor may have replaced or closed it; without
    // one nothing is armed.
    CanvasView *canvas = canvas_ ? canvas_() : nullptr;
    if (!canvas)
        return;
    ObjectInsertion &insertion = canvas->insertion();
    insertion.lastObjectSource = source;
    insertion.lastObjectID = id;
    insertion.lastObjectKind =
        source == ObjectSource::cursor ? ObjectInsertion::cursorKind(id, kind) : kind;
}

void ObjectPicker::objectSwatchPicked(std::int64_t tag) {
    if (tag < 0 || tag >= filtered_.size())
        return;
    const QString name = filtered_[qsizetype(tag)];
    // Icons, emoji and symbols are armed by name with kind 0. Cursors are armed by position: their
    // list is shown unfiltered, so the tag equals the index in the full cursor list, and a click
    // on the fourth swatch passes 3.
    if (category_ >= 1 && category_ <= 3)
        armObject(G::sourceOf(category_), name, 0);
    else
        armObject(ObjectSource::cursor, QString(), tag);
    // Stored before the refresh, which compares the swatches with it to move the mark from the old
    // pick to the new one.
    armedKey_ = objectSwatchKey(tag, name);
    refreshObjectSwatchHighlights();
    if (CanvasView *canvas = canvas_ ? canvas_() : nullptr)
        canvas->setFocus(Qt::OtherFocusReason);
}

void ObjectPicker::setSearchText(const QString &text) {
    if (!searchField_)
        return;
    // Without the blocker, textChanged would rebuild the grid here and the callers, which rebuild
    // right afterwards, would do the work twice.
    const QSignalBlocker quiet(searchField_.data());
    searchField_->setText(text);
}

// The old search text is dropped before the rebuild, so the new category opens unfiltered. Hiding
// or showing the field changes the height of the pinned content, and the resulting layout request
// makes the event filter place the header again.
void ObjectPicker::objectCategoryChanged(int segment) {
    category_ = G::clampCategory(segment);
    if (searchField_)
        searchField_->setHidden(category_ == 0);
    setSearchText(QString());
    rebuildObjectGrid();
}

void ObjectPicker::objectSearchChanged() {
    rebuildObjectGrid();
}

void ObjectPicker::debugSetObjectPicker(std::int64_t category, const QString &query) {
    category_ = G::clampCategory(category);
    if (catSeg_)
        catSeg_->setSelectedSegment(int(category_));
    if (searchField_)
        searchField_->setHidden(category_ == 0);
    setSearchText(query);
    rebuildObjectGrid();
}

// Moves the header row, its hairline and the object section between the inspector's stack and the
// pinned content. The ancestor checks make repeated calls harmless, which matters because
// updateObjectStickyPosition calls this on each scroll step.
void ObjectPicker::setObjectHeaderSticky(bool sticky) {
    if (!headerRow_ || !headerHair_ || !stickyContent_ || !stack_)
        return;
    auto *content = static_cast<QVBoxLayout *>(stickyContent_->layout());
    if (sticky) {
        if (!stickyContent_->isAncestorOf(headerRow_)) {
            stack_->removeWidget(headerRow_);
            stack_->removeWidget(headerHair_);
            // The row and its hairline, then 12 points to the controls.
            if (!stickyHead_) {
                stickyHead_ = new QWidget;
                stickyHead_->setObjectName(QStringLiteral("objectStickyHead"));
                auto *head = new QVBoxLayout(stickyHead_);
                // The content layout adds its own spacing below this block, so only the rest is
                // needed as a margin: with a spacing of 10 the margin is 2, and together they make
                // 12.
                head->setContentsMargins(0, 0, 0, 12 - content->spacing());
                head->setSpacing(content->spacing());
            }
            auto *head = static_cast<QVBoxLayout *>(stickyHead_->layout());
            head->addWidget(headerRow_, 0, Qt::AlignLeft);
            head->addWidget(headerHair_, 0, Qt::AlignLeft);
            content->insertWidget(0, stickyHead_, 0, Qt::AlignLeft);
            stickyHead_->show();
        }
        if (objectSection_ && !stickyContent_->isAncestorOf(objectSection_)) {
            stack_->removeWidget(objectSection_);
            // The object section goes directly above the category control, giving the order
            // header, object section, controls; without that control it goes to the end.
            const int at = catSeg_ ? content->indexOf(catSeg_.data()) : -1;
            content->insertWidget(at < 0 ? content->count() : at, objectSection_, 0, Qt::AlignLeft);
        }
    } else {
        if (stickyContent_->isAncestorOf(headerRow_)) {
            // The row goes back to index 0 and the hairline to 1, so they head the stack again in
            // the same order. The emptied holder is kept hidden for the next time.
            stack_->insertWidget(0, headerRow_, 0, Qt::AlignLeft);
            stack_->insertWidget(1, headerHair_, 0, Qt::AlignLeft);
            if (stickyHead_) {
                content->removeWidget(stickyHead_);
                stickyHead_->hide();
            }
        }
        if (objectSection_ && stickyContent_->isAncestorOf(objectSection_)) {
            content->removeWidget(objectSection_);
            // Back in the stack, the object section belongs right before the picker's section, or
            // at the end if that section is not in the stack.
            const int at = section_ ? stack_->indexOf(section_.data()) : -1;
            if (at < 0)
                stack_->addWidget(objectSection_, 0, Qt::AlignLeft);
            else
                stack_->insertWidget(at, objectSection_, 0, Qt::AlignLeft);
        }
    }
    stickyContent_->adjustSize();
}

void ObjectPicker::updateObjectStickyPosition() {
    if (!stickyBar_ || !section_ || !docView_)
        return;
    // isHidden looks at the section's own flag, so a section inside a hidden window still counts
    // as shown as long as it was not hidden itself.
    const bool shown = !section_->isHidden() && docView_->isAncestorOf(section_);
    if (!shown) {
        stickyBar_->hide();
        setObjectHeaderSticky(false);
        return;
    }
    stickyBar_->show();
    // Has to come before the measuring below, since the moved header and object section add to the
    // height of the content.
    setObjectHeaderSticky(true);
    const int h = stickyContent_->sizeHint().height();
    stickyContent_->resize(stickyContent_->sizeHint());
    if (auto *column = section_->layout()) {
        // Reserves room above the grid for the bar covering it. A content height of 150 gives a
        // bar of 158 and an inset of 144; very small heights are held at 0.
        const int inset = std::max(h + 8 - 14, 0);
        // Margins are set only when they differ, so scrolling does not start a new layout pass at
        // each step.
        if (std::abs(column->contentsMargins().top() - inset) > 0)
            column->setContentsMargins(0, inset, 0, 0);
    }
    const int scrollY = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // The bar is a child of the scrolled document, so moving it down by the scroll offset keeps it
    // at the top of the viewport.
    stickyBar_->setGeometry(0, scrollY, pickerStickyBarWidth, h + 8);
    // Keeps the bar above its siblings in the document, so the grid scrolls beneath it.
    stickyBar_->raise();
}

json ObjectPicker::debugGridProbe() const {
    // Starts from the answers for a missing picker and overwrites those for which a view exists,
    // so the keys are present in either case.
    json r = probeWithoutPicker(scroll_);
    if (gridDoc_) {
        r["docH"] = gridDoc_->height();
        const auto children = gridDoc_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Counts all direct children of the grid, so a spinner or the no match line counts as one
        // too.
        r["btnCount"] = children.size();
        r["firstBtnY"] = children.isEmpty() ? -1 : children.front()->y();
        if (docView_ && docView_->isAncestorOf(gridDoc_))
            r["gridDocY"] = gridDoc_->mapTo(docView_.data(), QPoint(0, 0)).y();
    }
    if (stickyBar_) {
        r["stickyHidden"] = stickyBar_->isHidden();
        r["stickyY"] = stickyBar_->y();
        r["stickyH"] = stickyBar_->height();
    }
    if (stickyContent_)
        r["phH"] = stickyContent_->sizeHint().height();
    return r;
}

// Sizes and positions that need a picker are given as -1, apart from docH, which is 0. viewH is
// the height of the scroll area itself, whereas the grid layout measures its viewport.
json ObjectPicker::probeWithoutPicker(const QScrollArea *scroll) {
    const char *style = pickerScrollerStyle(scroll);
    return {
        {"ok", true},
        {"style", style},
        // No desktop-wide scroller preference exists here: the inspector's own style stands.
        {"preferred", style},
        {"scrollerClass", scroll ? scroll->verticalScrollBar()->metaObject()->className() : "none"},
        {"docH", 0},
        {"stickyHidden", true},
        {"stickyY", -1},
        {"stickyH", -1},
        {"phH", -1},
        {"gridDocY", -1},
        {"firstBtnY", -1},
        {"btnCount", -1},
        {"scrollY", scroll ? scroll->verticalScrollBar()->value() : 0},
        {"viewH", scroll ? scroll->height() : 0}};
}

} // namespace pictavo
