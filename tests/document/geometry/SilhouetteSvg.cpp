/*
 * Writes the document into one string stream: a white background first, then one path per polygon
 * set in input order, so later sets paint over earlier ones. Fills cycle through five colours, so
 * the sixth set repeats the first.
 */
#include "SilhouetteSvg.h"

#include <sstream>

namespace pictavo::test {

std::string silhouetteSvg(const std::vector<PolygonSet> &shapes, double width, double height) {
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const char *colours[] = {"#FF3B30", "#007AFF", "#28CD41", "#AF52DE", "#FF9500"};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        svg << "<path fill-rule=\"nonzero\" fill=\"" << colours[i % 5]
            << "\" stroke=\"black\" stroke-width=\"0.3\" d=\"";
        for (const Polygon &p : shapes[i]) {
            // Fewer than three points enclose no area; this also keeps p[0] from being read on an
            // empty polygon.
            if (p.size() < 3)
                continue;
            svg << 'M' << p[0].x << ',' << p[0].y;
            for (std::size_t k = 1; k < p.size(); ++k)
                svg << 'L' << p[k].x << ',' << p[k].y;
            svg << 'Z';
        }
        svg << "\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace pictavo::test
