// Picture fills of the card: the desktop picture, the screenshot and the user's pictures in the
// background's and the edited outline's grids (the annotations' grids follow); adding and
// deleting pictures.
#include "editor/framing/FramingInspector.h"
#include "kit/rows/RetireLayoutItems.h"

#include "document/library/FrameSourceProvider.h"
#include "document/library/FrameSourceStore.h"
#include "editor/framing/FramingFills.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/PaintSwatchGrids.h"
#include "editor/inspector/SwatchBuilders.h"
#include "foundation/Localization.h"
#include "kit/pills/DeleteBadge.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/rows/InspectorRows.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/theme/EditorTheme.h"

#include <QFileDialog>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace pictavo {

namespace {

const QSizeF framingThumbSize = SwatchBuilders::thumbSize;
constexpr double framingDesktopRefreshSeconds = 20;

// The user's picture that a list of sources holds under `name`, as a picture index (0: none).
long long framingPictureIndexNamed(const std::vector<FrameSource> &sources,
                                   const std::string &name) {
    for (std::size_t i = 1; i < sources.size(); ++i)
        if (sources[i].id == name)
            return (long long)i;
    return 0;
}

// The screenshot swatch's thumbnail, kept for the canvas and capture it was made from.
SwatchBuilders::ScreenshotThumb &framingShotThumb() {
    static SwatchBuilders::ScreenshotThumb thumb;
    return thumb;
}

} // namespace

QWidget *FramingInspector::buildPictureGrid(bool background) {
    QWidget *holder = swatchHolder(background ? "wallpaperHolder" : "insetImageGrid");
    if (!background)
        rebuildPictureGrids();
    return holder;
}

std::vector<FramingInspector::PictureGrid> FramingInspector::pictureGrids() {
    QPointer<FramingInspector> self(this);
    std::vector<PictureGrid> grids;
    if (QWidget *bg = rows_.get("wallpaperHolder"))
        grids.push_back({bg, QStringLiteral("bg"), true, [self](long long tag) {
                             if (self)
                                 self->wallpaperPicked(tag);
                         }});
    if (QWidget *inset = rows_.get("insetImageGrid"))
        grids.push_back({inset, QStringLiteral("inset"), false, [self](long long tag) {
                             if (self)
                                 self->insetImagePicked(tag);
                         }});
    return grids;
}

QImage FramingInspector::screenshotSwatchThumb(CanvasView &c) {
    // Kept per canvas and picture: rebuilding the six grids renders the capture once.
    return framingShotThumb().screenshotSwatchThumb(c, framingThumbSize);
}

void FramingInspector::rebuildPictureGrids() {
    QPointer<FramingInspector> self(this);
    CanvasView *c = canvas();
    FrameSourceProvider &provider = FrameSourceProvider::shared();
    const std::vector<FrameSource> sources = provider.sources();
    // A picture file not read yet shows an empty swatch until it arrives: the grids are made
    // again then.
    const auto fetch = FrameSourceProvider::Fetch::later([self] {
        if (self)
            self->rebuildPictureGrids();
    });
    QImage desktop;
    if (!sources.empty())
        if (auto thumb = provider.thumbnail(sources.front(), framingThumbSize))
            desktop = *thumb;
    for (const PictureGrid &grid : pictureGrids()) {
        const bool background = grid.deletable;
        if (background) {
            backgroundPictureTags_.clear();
            frameThumbsLoaded_ = !desktop.isNull();
        }
        auto *stack = static_cast<QVBoxLayout *>(grid.holder->layout());
        retireLayoutItems(stack);
        const auto picked = grid.picked;
        const bool blank = !c || c->document().image().isBlankCanvas;
        std::vector<QWidget *> cells;
        for (const SwatchBuilders::PictureItem &item :
             SwatchBuilders::pictureItems(sources.size(), blank, background)) {
            if (item.kind == SwatchBuilders::PictureItem::Kind::add) {
                FramingSwatchButton *add = SwatchBuilders::addImageDashedButton([self] {
                    if (self)
                        self->addWallpaperPressed();
                });
                add->setObjectName(grid.prefix + QStringLiteral("PictureAdd"));
                cells.push_back(add);
                continue;
            }
            const long long tag = item.tag;
            QImage thumb;
            if (tag == 0)
                thumb = desktop;
            else if (tag == -1)
                thumb = screenshotSwatchThumb(*c);
            else if (std::size_t(tag) < sources.size())
                if (auto t = provider.thumbnail(sources[std::size_t(tag)], framingThumbSize, fetch))
                    thumb = *t;
            FramingSwatchButton *b =
                SwatchBuilders::frameSwatchButton(thumb, tag, [picked](long long t) { picked(t); });
            b->setObjectName(QStringLiteral("%1Picture%2").arg(grid.prefix).arg(tag));
            if (background)
                backgroundPictureTags_.push_back(tag);
            cells.push_back(item.deletable ? SwatchBuilders::deletableSwatch(
                                                 b, tag,
                                                 [self](long long index) {
                                                     if (self)
                                                         self->deleteWallpaperPressed(index);
                                                 })
                                           : b);
        }
        for (std::size_t i = 0; i < cells.size(); i += 3) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            for (std::size_t j = i; j < std::min(cells.size(), i + 3); ++j)
                h->addWidget(cells[j]);
            h->addStretch(1);
            stack->addWidget(row);
        }
    }
    if (objectInspector_)
        PaintSwatchGrids::rebuildPictures(*objectInspector_);
}

void FramingInspector::requestDesktopPicture(std::function<void()> completion) {
    if (hooks_.requestDesktopPicture)
        hooks_.requestDesktopPicture(std::move(completion));
    else
        FrameSourceProvider::shared().requestDesktopWallpaper(std::move(completion));
}

bool FramingInspector::desktopPictureRequesting() const {
    if (hooks_.desktopPictureRequesting)
        return hooks_.desktopPictureRequesting();
    return FrameSourceProvider::shared().desktopRequesting();
}

void FramingInspector::rebuildFrameGrids() {
    if (!rows_.get("wallpaperHolder")) {
        // Made with the background's chooser, which then fills them.
        frameGridsWanted_ = section_ != nullptr;
        return;
    }
    // A changed desktop picture or picture file is read again on the next draw.
    if (CanvasView *c = canvas()) {
        c->cardImages().dropBackgroundPictures();
        c->refresh();
    }
    rebuildPictureGrids();
}

void FramingInspector::windowBecameKey() {
    // The desktop picture or a picture file may have changed while another window was key: the
    // grids are made again, at once when no fetch is needed, else when the fetch arrives.
    const bool fetching = desktopPictureRequesting();
    ensureDesktopWallpaperLazy();
    if (!fetching && !desktopPictureRequesting())
        rebuildFrameGrids();
    if (!desktopRefreshDue_)
        desktopRefreshDue_ = desktopClock_ + framingDesktopRefreshSeconds;
}

void FramingInspector::ensureDesktopWallpaperLazy() {
    if (frameThumbsLoaded_ || FrameSourceProvider::shared().desktopWallpaper() ||
        desktopPictureRequesting())
        return;
    QPointer<FramingInspector> self(this);
    requestDesktopPicture([self] {
        if (!self)
            return;
        self->rebuildFrameGrids();
        self->syncControls();
        if (CanvasView *c = self->canvas())
            c->refresh();
    });
}

void FramingInspector::refreshDesktopThumb() {
    FrameSourceProvider &provider = FrameSourceProvider::shared();
    const std::vector<FrameSource> sources = provider.sources();
    if (sources.empty())
        return;
    const auto thumb = provider.thumbnail(sources.front(), framingThumbSize);
    if (!thumb)
        return;
    // The swatches have no meta-object of their own: a search by Qt type would also return the
    // delete badges, so each button is checked for its C++ type.
    std::vector<QWidget *> holders;
    for (const PictureGrid &grid : pictureGrids())
        holders.push_back(grid.holder);
    if (objectInspector_)
        for (const char *grid :
             {"fillImageGrid", "strokeImageGrid", "outlineImageGrid", "outline2ImageGrid"})
            if (QWidget *holder = objectInspector_->rows().get(grid))
                holders.push_back(holder);
    for (QWidget *holder : holders)
        for (auto *button : holder->findChildren<QAbstractButton *>())
            if (auto *b = dynamic_cast<FramingSwatchButton *>(button);
                b && b->tag == 0 && b->onPress && !b->objectName().endsWith(u"Add"))
                b->setImage(*thumb);
    if (CanvasView *c = canvas()) {
        c->cardImages().dropBlurredSources();
        c->refresh();
    }
}

void FramingInspector::advanceDesktopClock(double seconds) {
    desktopClock_ += seconds;
    if (!desktopRefreshDue_ || desktopClock_ < *desktopRefreshDue_)
        return;
    desktopRefreshDue_ = desktopClock_ + framingDesktopRefreshSeconds;
    if (!frameThumbsLoaded_ || desktopPictureRequesting())
        return;
    QPointer<FramingInspector> self(this);
    requestDesktopPicture([self] {
        if (self)
            self->refreshDesktopThumb();
    });
}

void FramingInspector::wallpaperPicked(long long tag) {
    ensureDesktopWallpaperLazy();
    // Picking the desktop picture always fetches the current one.
    if (tag == 0 && !desktopPictureRequesting()) {
        QPointer<FramingInspector> self(this);
        requestDesktopPicture([self] {
            if (self)
                self->refreshDesktopThumb();
        });
    }
    pick([&](CanvasView &c) {
        CanvasFraming &f = c.document().framing;
        if (f.bgKind == BGKind::wallpaper && f.bgWallpaper == tag) {
            // The current picture toggles the background off.
            c.document().commitTextField();
            f.bgKind = BGKind::none;
        } else {
            FramingFills::bumpFramingIfBare(c);
            c.document().commitTextField();
            f.bgKind = BGKind::wallpaper;
            f.bgWallpaper = tag;
        }
        c.refreshCard(CardRefresh::relayout);
    });
}

void FramingInspector::addWallpaperPressed() {
    const std::optional<long long> index = addPictureFile();
    if (!index)
        return;
    pick([&](CanvasView &c) {
        c.document().commitTextField();
        c.document().framing.bgKind = BGKind::wallpaper;
        c.document().framing.bgWallpaper = *index;
        c.refreshCard(CardRefresh::relayout);
    });
}

std::optional<long long> FramingInspector::addPictureFile() {
    std::optional<QString> chosen;
    if (hooks_.chooseImageFile) {
        chosen = hooks_.chooseImageFile();
    } else {
        const QString path = QFileDialog::getOpenFileName(
            section_ ? section_->window() : nullptr, QString(), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tiff *.gif)"));
        if (!path.isEmpty())
            chosen = path;
    }
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const std::filesystem::path from = chosen->toStdString();
    std::set<std::string> before;
    for (const auto &url : FrameSourceStore::userImageURLs())
        before.insert(url.filename().string());
    if (!FrameSourceStore::addImage(from)) {
        if (hooks_.showToast)
            hooks_.showToast(LE(QStringLiteral("画像を追加できませんでした")), 2);
        return std::nullopt;
    }
    rebuildFrameGrids();
    // The new picture is followed by its file name: the list is sorted by name, so it need not
    // be the last. A picture added again is the file that ends with its name.
    std::string added;
    for (const auto &url : FrameSourceStore::userImageURLs()) {
        const std::string name = url.filename().string();
        if (!before.count(name))
            added = name;
    }
    const std::vector<FrameSource> sources = FrameSourceProvider::shared().sources();
    long long index = framingPictureIndexNamed(sources, added);
    if (added.empty()) {
        const std::string suffix = "-" + from.filename().string();
        for (std::size_t i = 1; i < sources.size() && !index; ++i)
            if (sources[i].id.size() >= suffix.size() &&
                sources[i].id.compare(sources[i].id.size() - suffix.size(), suffix.size(),
                                      suffix) == 0)
                index = (long long)i;
    }
    if (!index)
        index = sources.empty() ? 0 : (long long)sources.size() - 1;
    return index;
}

void FramingInspector::deleteWallpaperPressed(long long tag) {
    const std::vector<FrameSource> sources = FrameSourceProvider::shared().sources();
    if (tag < 1 || tag >= (long long)sources.size() || !sources[std::size_t(tag)].url)
        return;
    FrameSourceStore::remove(*sources[std::size_t(tag)].url);
    if (CanvasView *c = canvas()) {
        CanvasFraming &f = c->document().framing;
        // The background follows its picture: the deleted one falls back to the desktop picture,
        // one further down the list moves up with the list.
        if (f.bgKind == BGKind::wallpaper && f.bgWallpaper == tag) {
            c->document().commitTextField();
            f.bgWallpaper = 0;
            c->refreshCard(CardRefresh::relayout);
        } else if (f.bgKind == BGKind::wallpaper && f.bgWallpaper > tag) {
            f.bgWallpaper -= 1;
            c->refreshCard(CardRefresh::relayout);
        }
    }
    rebuildFrameGrids();
    syncControls();
    markFramingEdited();
}

void FramingInspector::insetImagePicked(long long tag) {
    pick([&](CanvasView &c) {
        setEditedInsetKind(c, InsetKind::image);
        CanvasFraming &f = c.document().framing;
        (outlineEditTarget() == 2 ? f.bgInset2Image : f.bgInsetImage) = tag;
        c.refreshCard(CardRefresh::redraw);
    });
}

} // namespace pictavo
