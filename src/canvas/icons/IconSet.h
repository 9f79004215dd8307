#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

class QPainter;
class QSvgRenderer;

namespace pictavo {

// One rendered icon: its SVG document (the set's body with colour and stroke width applied) at
// the set's grid size, drawable at any size. Safe to draw from any thread.
class IconImage {
public:
    IconImage(QByteArray document, QSizeF grid, std::unique_ptr<QSvgRenderer> renderer);
    ~IconImage();

    const QByteArray &document() const { return document_; }
    QSizeF size() const { return grid_; }

    // Draws the icon stretched over `target`.
    void draw(QPainter &painter, const QRectF &target) const;
    // The icon alone at `px` (premultiplied ARGB), drawn at `opacity`. The last size drawn at
    // full opacity is kept, so a grid of icons redraws without parsing or rasterising again.
    QImage toImage(QSize px, double opacity = 1.0) const;
    // How many pictures toImage has rasterised in this process, on every thread (one taken from
    // the kept picture is not counted): what a drawing ahead saved is seen here.
    static std::size_t rasterisedCount();

private:
    QByteArray document_;
    QSizeF grid_;
    mutable std::mutex mutex_;
    std::unique_ptr<QSvgRenderer> renderer_;
    mutable QImage lastImage_;
};

// One icon set in Iconify's JSON format: the "body" of each icon under "icons", drawn on the
// "width" × "height" grid (24 × 24 when absent). Aliases and per-icon sizes are not read.
class IconSet {
public:
    // Nothing when the data is not a JSON object whose "icons" maps names to objects. Icons
    // without a text "body" are left out, and so are those `keep` (when given) refuses: a set
    // of a few icons holds only their bodies, however large the file they come from.
    static std::shared_ptr<IconSet>
    parse(const QByteArray &data, const std::function<bool(std::string_view name)> &keep = {});

    double gridW() const { return gridW_; }
    double gridH() const { return gridH_; }
    const QStringList &names() const { return names_; } // sorted ascending
    bool has(const QString &name) const { return bodies_.count(name) > 0; }

    // The icon with "currentColor" replaced by the colour (alpha dropped) and, for a width
    // above 0, every stroke-width="…" attribute set to it. Each combination is rendered once and
    // then shared; colours that differ only in alpha share one entry. Nothing when there is no
    // such icon or its SVG does not render (not remembered, so it is tried again).
    std::shared_ptr<const IconImage> image(const QString &name,
                                           const std::optional<QColor> &color = std::nullopt,
                                           std::optional<double> strokeWidth = std::nullopt);

    // The SVG document of a body before rendering (what image() renders).
    QByteArray document(const QString &name, const std::optional<QColor> &color,
                        std::optional<double> strokeWidth) const;

private:
    double gridW_ = 24;
    double gridH_ = 24;
    QStringList names_;
    std::map<QString, QString> bodies_;
    std::mutex cacheMutex_;
    std::map<QString, std::shared_ptr<const IconImage>> cache_;
};

// "#RRGGBB" of the colour in sRGB (alpha dropped, components rounded half away from zero);
// "#000000" for a colour that has no sRGB form.
QString svgHex(const QColor &color);

// The shortest decimal text that reads back as `value`, always with a fraction ("2.0", "1.5").
QString shortestDecimal(double value);

} // namespace pictavo
