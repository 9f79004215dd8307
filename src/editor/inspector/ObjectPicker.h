#pragma once

#include "editor/inspector/ObjectPickerSource.h"
#include "platform/NotificationCenter.h"

#include <QAbstractButton>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pictavo {

class CanvasView;
class FillView;
class IV2Seg;

// One swatch of the object grid: its picture centred on a rounded field, or, when armed, on the
// accent tint with a two-point accent border.
class ObjectSwatchButton : public QAbstractButton {
public:
    ObjectSwatchButton(const QImage &image, QWidget *parent = nullptr);
    void setArmed(bool armed);
    bool isArmed() const { return armed_; }
    // The picture, once a picture drawn in the background arrives.
    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    // The swatch key of what it shows.
    QString key;
    // The cell it stands in, in the grid's coordinates (the widget's geometry is this rounded).
    QRectF cell;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage image_;
    bool armed_ = false;
};

// The object tool's picker: a category control (cursors, icons, emoji, symbols), a search
// field, a count line and a grid of swatches of which only the rows near the visible part of
// the inspector exist. A pick arms the canvas: its next click with the object tool places that
// object. While the picker shows, its controls, with the inspector's header row and the object
// section, stay pinned at the top of the scrolled inspector. Main thread only.
class ObjectPicker : public QObject {
    Q_OBJECT

public:
    // `canvas` answers the editor's canvas of the moment (none once it is gone).
    explicit ObjectPicker(std::function<CanvasView *()> canvas,
                          ObjectPickerSource source = ObjectPickerSource::standard(),
                          QObject *parent = nullptr);
    ~ObjectPicker() override;

    // Builds the controls and returns the section (the grid alone), which becomes the picker's
    // parent; the controls live in the sticky bar. Fills the grid.
    QWidget *makeObjectPickerSection();

    // The inspector the picker sits in: its scroll view, document view and main stack, and the
    // views the sticky header carries. The sticky bar becomes a child of the document view and
    // scrolling lays out the grid again.
    struct Inspector {
        QScrollArea *scroll = nullptr;
        QWidget *docView = nullptr;
        QVBoxLayout *stack = nullptr;
        QWidget *headerRow = nullptr;
        QWidget *headerHair = nullptr;
        QWidget *objectSection = nullptr;
    };
    void attachInspector(const Inspector &inspector);

    void rebuildObjectGrid();
    void layoutObjectGridWindow();
    QImage cachedObjectSwatchImage(std::int64_t index, const QString &name);
    QString objectSwatchKey(std::int64_t index, const QString &name) const;
    void refreshObjectSwatchHighlights();
    void setObjectHeaderSticky(bool sticky);
    void updateObjectStickyPosition();

    void objectCategoryChanged(int segment);
    void objectSearchChanged();
    void objectSwatchPicked(std::int64_t tag);

    // "objectPicker": the category (brought into 0…3) and the search text, then a rebuild.
    void debugSetObjectPicker(std::int64_t category, const QString &query);
    // "gridProbe".
    nlohmann::json debugGridProbe() const;
    // What "gridProbe" answers for an inspector without a picker.
    static nlohmann::json probeWithoutPicker(const QScrollArea *scroll);
    // The picker in the window that shows `canvas`, if any (the picker is a child of its
    // section).
    static ObjectPicker *of(const QWidget &canvas);
    // The picker of a section the picker built; none for any other view.
    static ObjectPicker *inSection(const QWidget *section);

    std::int64_t category() const { return category_; }
    const QStringList &filtered() const { return filtered_; }
    bool loading() const { return loading_; }
    std::optional<std::pair<int, int>> renderedRows() const { return renderedRows_; }
    const std::optional<QString> &armedKey() const { return armedKey_; }
    std::size_t cachedImageCount() const { return std::size_t(imageCache_.size()); }
    // Pictures asked of the background and not yet arrived.
    std::size_t pendingImageCount() const { return std::size_t(pendingImages_.size()); }

    QWidget *section() const { return section_; }
    QWidget *gridDoc() const { return gridDoc_; }
    IV2Seg *categoryControl() const;
    QLineEdit *searchField() const;
    QLabel *countLabel() const;
    QWidget *stickyBar() const;
    QWidget *stickyContent() const { return stickyContent_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ObjectSwatchButton *makeObjectSwatchButton();
    // Gives a swatch the entry `index` of the list: picture, key, tag, tooltip, mark and cell.
    void showObjectSwatch(ObjectSwatchButton &b, std::int64_t index);
    // Takes the grid's views out; the swatches stay when `keepSwatches` (a layout reuses them).
    void clearGrid(bool keepSwatches = false);
    void armObject(ObjectSource source, const QString &id, std::int64_t kind);
    // One picture to draw: its key, name and cursor kind.
    struct ImageRequest {
        QString key, name;
        std::int64_t kind = 0;
    };
    ImageRequest imageRequest(std::int64_t index, const QString &name) const;
    // Sends the pictures asked for during a layout to the background, a few per task.
    void drawQueuedImages();
    void imagesArrived(const std::vector<std::pair<QString, QImage>> &images);
    void setSearchText(const QString &text);

    std::function<CanvasView *()> canvas_;
    ObjectPickerSource source_;
    NotificationCenter::Token iconsToken_ = 0;

    std::int64_t category_ = 0;
    QStringList filtered_;
    bool loading_ = false;
    std::optional<std::pair<int, int>> renderedRows_;
    QHash<QString, QImage> imageCache_;
    QSet<QString> pendingImages_;
    std::vector<ImageRequest> queuedImages_;
    std::optional<QString> armedKey_;
    bool placementQueued_ = false;

    QPointer<QWidget> section_;
    QPointer<QWidget> gridDoc_;
    QPointer<IV2Seg> catSeg_;
    QPointer<QLineEdit> searchField_;
    QPointer<QLabel> countLabel_;
    QPointer<QWidget> stickyContent_;
    QPointer<FillView> stickyBar_;
    QPointer<QWidget> stickyHead_; // holds the header row and hairline while pinned

    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> docView_;
    QPointer<QVBoxLayout> stack_;
    QPointer<QWidget> headerRow_;
    QPointer<QWidget> headerHair_;
    QPointer<QWidget> objectSection_;
};

} // namespace pictavo
