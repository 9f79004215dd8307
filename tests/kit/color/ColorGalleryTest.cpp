/*
 * Fills the colour panels, swatch grids and colour rows with sample values and saves a picture of
 * each. The checks are light: the files are not empty, a few widths are as expected, and
 * presenting one panel hides the one before it. The looks themselves are left to whoever opens the
 * pictures.
 */
#include "LookGrab.h"
#include "document/paint/GradientSpecOps.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/stores/ColorWellsStore.h"

#include "kit/color/swatches/ColorControl.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/theme/EditorTheme.h"

#include "ColorTestSupport.h"

#include <QVBoxLayout>

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pictavo;

// The colour system's panels and grids grabbed to PNG for a designer's eye (PICTAVO_GRAB_DIR,
// else a folder of the test process's own).
TEST(ColorGallery, Panels) {
    // Two wells are stored before the picker is presented, so that the picture has filled wells
    // beside empty ones.
    ColorWellsStore::set(0, std::optional<Rgb>(Rgb{1, 0.27, 0.23}));
    ColorWellsStore::set(1, std::optional<Rgb>(Rgb{0.04, 0.52, 1}));
    ColorPickerController &picker = ColorPickerController::shared();
    // The picker is one shared object, so what it shows depends on the latest present(). Here it
    // offers the save button and has no preset index to overwrite; the callback does nothing, as
    // no pick is made.
    picker.present(QColor(0x5e, 0x5c, 0xe6), true, std::nullopt, [](const QColor &) {});
    const QString path = test::grabToPng(&picker, QStringLiteral("color-picker"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_EQ(picker.width(), 320);

    // The middle stop sits off centre at 0.45 and has an alpha of 0.6, so the picture shows uneven
    // spacing and transparency as well.
    GradientPickerController gradient({makeGradientStop(Color::rgba(1, 0.27, 0.23, 1), 0),
                                       makeGradientStop(Color::rgba(1, 0.84, 0.04, 0.6), 0.45),
                                       makeGradientStop(Color::rgba(0.37, 0.36, 0.9, 1), 1)});
    // The panels take turns: presenting the gradient panel hides the colour picker, and presenting
    // the mesh panel below hides the gradient one.
    gradient.presentAttached();
    EXPECT_FALSE(picker.isVisible());
    const QString gpath = test::grabToPng(&gradient, QStringLiteral("gradient-picker"));
    EXPECT_GT(QFileInfo(gpath).size(), 0);
    EXPECT_EQ(gradient.width(), 320);

    MeshSpec mesh;
    mesh.points = {{0.1, 0.15, 1, 0.27, 0.23},
                   {0.85, 0.2, 0.04, 0.52, 1},
                   {0.5, 0.85, 0.75, 0.35, 0.95},
                   {0.2, 0.8, 1, 0.84, 0.04}};
    MeshGradientPickerController meshPicker(mesh);
    meshPicker.presentAttached();
    EXPECT_FALSE(gradient.isVisible());
    const QString mpath = test::grabToPng(&meshPicker, QStringLiteral("mesh-picker"));
    EXPECT_GT(QFileInfo(mpath).size(), 0);
    // The mode is changed by calling the handler directly, and the same panel is grabbed a second
    // time in its new state.
    meshPicker.editModeChanged(1);
    test::grabToPng(&meshPicker, QStringLiteral("mesh-picker-swirl"));
}

// The grid in each mode, as the framing inspector builds them, and the colour rows.
TEST(ColorGallery, GridsAndRows) {
    QWidget panel;
    // The panel paints the palette's Window colour behind its children, so the controls are seen
    // on the editor's own panel colour. The palette is copied, changed and set back because
    // palette() gives read-only access.
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    panel.setPalette(pal);
    // Widgets added to this layout become children of the panel, which deletes them.
    auto *layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(18);
    const auto pick = [](const QColor &) {};

    SwatchColorControl::Options transparent;
    transparent.transparentFirst = true;
    transparent.onPick = pick;
    auto *a = new SwatchColorControl(transparent);
    a->setColor(QColor(0x0a, 0x84, 0xff));
    layout->addWidget(a);

    SwatchColorControl::Options automatic;
    automatic.autoTitle = QStringLiteral("A");
    automatic.onPick = pick;
    automatic.onPickGradient = [](long long) {};
    automatic.onPickCustomGradient = [] {};
    auto *b = new SwatchColorControl(automatic);
    b->setColor(QColor(1, 2, 3));
    layout->addWidget(b);

    // This grid hides the solid colours and shows large gradient tiles, so its selection is a
    // gradient index instead of a colour.
    SwatchColorControl::Options tiles;
    tiles.solidsHidden = true;
    tiles.largeGradients = true;
    tiles.onPick = pick;
    tiles.onPickGradient = [](long long) {};
    tiles.onPickCustomGradient = [] {};
    auto *c = new SwatchColorControl(tiles);
    // gradientIndex is set directly, so refresh() has to follow for the grid to show the new
    // selection.
    c->gradientIndex = 2;
    c->refresh();
    layout->addWidget(c);

    auto *row = new ColorWellRow(QStringLiteral("塗り"), 244);
    row->update(QStringLiteral("単色"), QColor(0xff, 0x45, 0x3a), std::nullopt);
    layout->addWidget(row);
    auto *active = new ColorWellRow(QStringLiteral("背景"), 244);
    // With no solid colour and two gradient colours the row's swatch shows a gradient; the row
    // above passes a solid colour instead.
    active->update(QStringLiteral("グラデーション"), std::nullopt,
                   std::vector<QColor>{QColor(0x0a, 0x84, 0xff), QColor(0xbf, 0x5a, 0xf2)});
    active->setActive(true);
    layout->addWidget(active);
    layout->addWidget(new ColorControl(QColor(0xff, 0x9f, 0x0a), pick));

    const QString path = test::grabToPng(&panel, QStringLiteral("color-grids"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(a->width(), 244);
}
