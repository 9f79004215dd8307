// The specimen sheet of the font catalogue, drawn for the control interface.
#include "document/text/AnnotationFont.h"

#include "document/text/FontWeightScale.h"
#include "imaging/PNGBytes.h"
#include "platform/DebugLog.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace pictavo {

namespace {
constexpr int sheetWidth = 1600;
constexpr int rowHeight = 78;

// System fonts are labelled by bare name, others with their class and Japanese coverage, as in
// "Name  [serif / JP]"; an unclassified family shows "?".
QString labelFor(const QString &family, bool system, bool japanese) {
    if (family.isEmpty())
        return QStringLiteral("\"\"  (システム標準)");
    if (system)
        return family;
    QString category = AnnotationFont::classify(family);
    if (category.isEmpty())
        category = QStringLiteral("?");
    return family + QStringLiteral("  [") + category +
           (japanese ? QStringLiteral(" / JP") : QString()) + QStringLiteral("]");
}
} // namespace

std::optional<QByteArray> AnnotationFont::specimenPNG(const QStringList &requested) {
    QStringList families = requested;
    if (families.size() > maxSpecimenFamilies) {
        DebugLog::log("AnnotationFont: specimen limited to the first " +
                      std::to_string(maxSpecimenFamilies) + " of " +
                      std::to_string(families.size()) + " families");
        families = families.mid(0, maxSpecimenFamilies);
    }
    // Each family takes one row, plus 26 pixels of margin at the top and bottom. An empty list
    // still gets the height of one row, 130 pixels, and yields a blank sheet.
    const int height = std::max<int>(int(families.size()), 1) * rowHeight + 52;
    QImage image(sheetWidth, height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    {
        // The enclosing block ends the painter before pngBytes reads the image, so all drawing is
        // finished by then.
        QPainter p(&image);
        if (!p.isActive())
            return std::nullopt;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont labelFont = make(std::nullopt, 0, false, 12);
        // Rows are laid out from the bottom edge up, as the sheet's coordinates have their
        // origin at the bottom left; flip(y) turns such a y into an image row.
        auto flip = [height](double y) { return height - y; };
        // y is lowered before each row is drawn. With two families the height is 208 and y goes
        // 182, 104, 26, so the last rule lies 26 above the bottom edge.
        double y = height - 26;
        for (const QString &family : families) {
            y -= rowHeight;
            // Names that make() treats as system fonts skip the classification and coverage
            // lookups, and their sample includes Japanese text without a check.
            const bool system = family.isEmpty() || family.startsWith(QLatin1String("__"));
            const bool japanese = !system && supportsJapanese(family);
            p.setFont(labelFont);
            p.setPen(QColor::fromRgbF(0.5, 0.5, 0.5));
            p.drawText(QPointF(26, flip(y + 58)), labelFor(family, system, japanese));
            QString sample = QStringLiteral("Ag Kk Qq Design 123");
            if (system || japanese)
                sample += QStringLiteral("  あアヤ亜季デザイン");
            // The empty name is passed as an absent family. Weight 0 is regular, so families are
            // compared at the same weight and size.
            p.setFont(make(family.isEmpty() ? std::nullopt : std::optional<QString>(family), 0,
                           false, 40));
            p.setPen(Qt::black);
            p.drawText(QPointF(26, flip(y + 4)), sample);
            p.setPen(QPen(QColor::fromRgbF(0.9, 0.9, 0.9, 1), 1));
            // 1574 is sheetWidth less the 26 pixel margin, so it has to change together with
            // sheetWidth.
            p.drawLine(QPointF(26, flip(y)), QPointF(1574, flip(y)));
        }
    }
    return pngBytes(image);
}

} // namespace pictavo
