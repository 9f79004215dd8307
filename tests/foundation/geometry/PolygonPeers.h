#pragma once

// Other polygon libraries, used to check and time the union. Built only when the test binary
// links Clipper (pkg-config polyclipping) and GEOS (pkg-config geos) and defines
// PICTAVO_POLY_PEERS.
#ifdef PICTAVO_POLY_PEERS

#include "foundation/geometry/Vec2.h"

#include <memory>

namespace pictavo::test {

// Clipper's nonzero union on coordinates scaled by 2^20 and rounded (exact enough to serve as
// the reference), given back in canvas units: outer contours positive, holes negative.
PolygonSet clipperUnion(const PolygonSet &contours);

// GEOS's unary union of the contours taken as simple polygons (orientation ignored).
class GeosUnion {
public:
    explicit GeosUnion(const PolygonSet &simplePolygons);
    ~GeosUnion();
    GeosUnion(const GeosUnion &) = delete;
    GeosUnion &operator=(const GeosUnion &) = delete;

    bool valid() const;
    double area() const;
    bool contains(Vec2 p) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pictavo::test

#endif
