#pragma once

#include "canvas/painters/PainterSet.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "canvas/svg/SvgExport.h"

#include "../CanvasTestSupport.h"

#include <QImage>
#include <QXmlStreamReader>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::test {

// Whether the SVG text holds `part`.
inline bool has(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// A plain capture of `w` x `h` points at `density` pixels per point, with a bare framing.
inline CanvasDocument svgDocument(int w, int h, int density = 1) {
    QImage pixels(w * density, h * density, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(40, 90, 160));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(w, h), false});
    doc.framing = bareFraming();
    return doc;
}

inline std::string svgText(CanvasDocument &doc, bool selectionOnly = false) {
    static const PainterSet painters = PainterSet::builtIn();
    const CanvasViewState view;
    const auto data = SvgExport::exportSVG(doc, view, painters, selectionOnly);
    return data ? std::string(data->constData(), std::size_t(data->size())) : std::string();
}

// The file's lines after the root start tag and the definitions: one body entry each.
inline std::vector<std::string> svgBody(const std::string &svg) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= svg.size()) {
        const std::size_t nl = svg.find('\n', at);
        lines.push_back(svg.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    std::vector<std::string> body;
    for (const std::string &l : lines)
        if (l.rfind("<?xml", 0) != 0 && l.rfind("<svg", 0) != 0 && l.rfind("<defs>", 0) != 0 &&
            l != "</svg>" && !(l.empty() && &l == &lines.back()))
            body.push_back(l);
    return body;
}

inline int countOf(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The PNG of the first embedded image at or after `from`.
inline QImage embeddedImage(const std::string &svg, std::size_t from = 0) {
    const std::string key = "base64,";
    const std::size_t a = svg.find(key, from);
    if (a == std::string::npos)
        return {};
    const std::size_t b = svg.find('"', a);
    const QByteArray b64 =
        QByteArray::fromStdString(svg.substr(a + key.size(), b - a - key.size()));
    return QImage::fromData(QByteArray::fromBase64(b64), "PNG");
}

// An element of an SVG file as an XML reader sees it.
struct SvgNode {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<SvgNode> children;

    // The attribute's value, or "(none)" when the element has none.
    std::string operator[](const std::string &attribute) const {
        const auto it = attributes.find(attribute);
        return it == attributes.end() ? "(none)" : it->second;
    }
};

// The file's root element, or nothing when it is not well-formed XML.
inline std::optional<SvgNode> parseSvg(const std::string &text) {
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    std::vector<SvgNode> open;
    std::optional<SvgNode> root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            SvgNode node;
            node.name = reader.name().toString().toStdString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.attributes[a.qualifiedName().toString().toStdString()] =
                    a.value().toString().toStdString();
            open.push_back(std::move(node));
        } else if (reader.isEndElement()) {
            SvgNode done = std::move(open.back());
            open.pop_back();
            if (open.empty())
                root = std::move(done);
            else
                open.back().children.push_back(std::move(done));
        }
    }
    if (reader.hasError() || !root)
        return std::nullopt;
    return root;
}

// A drawn element outside the definitions, with the clip path of the group around it.
struct DrawnElement {
    const SvgNode *node;
    std::string clipPath; // "(none)" without one
};

// Every element named `name` outside <defs>, in document order.
inline std::vector<DrawnElement> drawnElements(const SvgNode &root, const std::string &name) {
    std::vector<DrawnElement> out;
    const auto walk = [&](const auto &self, const SvgNode &node, const std::string &clip) -> void {
        if (node.name == "defs")
            return;
        const std::string inner = node.attributes.count("clip-path") ? node["clip-path"] : clip;
        if (node.name == name)
            out.push_back({&node, clip});
        for (const SvgNode &child : node.children)
            self(self, child, inner);
    };
    walk(walk, root, "(none)");
    return out;
}

} // namespace pictavo::test
