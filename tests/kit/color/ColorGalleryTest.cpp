#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/stores/ColorWellsStore.h"

#include "ColorTestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pictavo;

// The colour system's panels and grids grabbed to PNG for a designer's eye (PICTAVO_GALLERY_DIR,
// else <temp>/kit-gallery).
TEST(ColorGallery, Panels) {
    ColorWellsStore::set(0, std::optional<Rgb>(Rgb{1, 0.27, 0.23}));
    ColorWellsStore::set(1, std::optional<Rgb>(Rgb{0.04, 0.52, 1}));
    ColorPickerController &picker = ColorPickerController::shared();
    picker.present(QColor(0x5e, 0x5c, 0xe6), true, std::nullopt, [](const QColor &) {});
    const QString path = test::grabToPng(&picker, QStringLiteral("color-picker"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_EQ(picker.width(), 320);
}
