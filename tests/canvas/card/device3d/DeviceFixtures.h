#pragma once

#include "GltfFixture.h"
#include "canvas/card/device3d/GlDeviceRenderer.h"

#include <QGuiApplication>
#include <algorithm>

namespace pictavo::test {

// The phone of the renderer tests, 70 x 150 x 8 centred on the origin: an "Aluminum" body, a
// display plane "Object_36" just in front of it, and a red part "Object_34" beside it that the
// phone's settings hide.
inline GltfFixture phoneModel(bool withHiddenPart = true) {
    GltfFixture g;
    const int aluminum = g.material("Aluminum", {0.62, 0.62, 0.64, 1}, 0.5);
    const int glass = g.material("Glass", {0.1, 0.1, 0.12, 1}, 0.2);
    const int red = g.material("Marker", {1, 0, 0, 1}, 0.5);
    const int body = g.node("Body", GltfFixture::box({-35, -75, -4}, {35, 75, 4}), aluminum);
    // The display faces into the body, as the phone's own model has it: the phone settings show
    // it by culling front faces.
    GltfFixture::Mesh display = GltfFixture::planeXY(-32, 32, -70, 70, 4.2f);
    std::reverse(display.indices.begin(), display.indices.end());
    g.node("Object_36", display, glass, body);
    if (withHiddenPart)
        g.node("Object_34", GltfFixture::box({36, 0, -2}, {50, 30, 2}), red, body);
    return g;
}

// A laptop: a deck lying flat and a lid ("Lid", its display "Object_56") standing behind it,
// reaching above y = 200 and lying behind z = -100; with `lidInFront` the tall part stands in
// front of z = -100 instead.
inline GltfFixture laptopModel(bool lidInFront = false) {
    GltfFixture g;
    const int metal = g.material("Silver", {0.8, 0.8, 0.82, 1}, 0.4);
    const int glass = g.material("Glass", {0.05, 0.05, 0.05, 1}, 0.2);
    const int root = g.group("Laptop");
    g.node("Deck", GltfFixture::box({-150, -10, -160}, {150, -6, 40}), metal, root);
    const float z0 = lidInFront ? -60.f : -166.f, z1 = lidInFront ? -50.f : -160.f;
    const int lid = g.group("Lid", root);
    g.node("LidShell", GltfFixture::box({-150, -6, z0}, {150, 210, z1}), metal, lid);
    g.node("Object_56", GltfFixture::planeXY(-140, 140, 4, 200, z1 + 0.2f), glass, lid);
    return g;
}

// A tablet lying flat, its display facing -y: a body "Object_7", a display "Object_9" and a
// bezel "Object_10" below it.
inline GltfFixture tabletModel(bool withBody = true) {
    GltfFixture g;
    const int metal = g.material("Space", {0.3, 0.3, 0.32, 1}, 0.5);
    const int glass = g.material("Glass", {0.05, 0.05, 0.05, 1}, 0.2);
    if (withBody)
        g.node("Object_7", GltfFixture::box({-90, -3, -125}, {90, 3, 125}), metal);
    GltfFixture::Mesh display{
        {{-80, -3.1f, -115}, {80, -3.1f, -115}, {80, -3.1f, 115}, {-80, -3.1f, 115}},
        {0, 1, 2, 0, 2, 3}};
    g.node("Object_9", display, glass);
    g.node("Object_10", GltfFixture::box({-85, -3.2f, -120}, {-80, -3, 120}), glass);
    return g;
}

} // namespace pictavo::test

// The renderer's tests need OpenGL: on the xcb platform (the suite's X server, Mesa's
// llvmpipe) a missing context is a failure; elsewhere they are skipped.
#define REQUIRE_DEVICE_GL()                                                                        \
    do {                                                                                           \
        if (!::pictavo::device3d::GlDeviceRenderer::shared()) {                                    \
            if (QGuiApplication::platformName() != "xcb")                                          \
                GTEST_SKIP() << "SKIPPED: OpenGL renders run on the xcb platform";                 \
            FAIL() << "no OpenGL 3.3 core context under X";                                        \
        }                                                                                          \
    } while (false)
