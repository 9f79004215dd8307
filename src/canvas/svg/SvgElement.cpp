/*
 * Builds SVG markup as plain strings. Attributes are collected into one text as they are set and
 * children as finished markup, and text() joins both into an element; SvgTransform collects the
 * steps of a transform list in a similar way. Setters return the object, so calls can be chained.
 * Numbers are formatted by SVGDoc. Values are escaped on their way into the attribute text, while
 * names and child markup go in as given.
 */
#include "canvas/svg/SvgElement.h"

#include "canvas/svg/SVGDoc.h"

namespace pictavo {

SvgElement::SvgElement(std::string_view name) : name_(name) {}

SvgElement &SvgElement::attr(std::string_view name, std::string_view value) {
    attrs_ += ' ';
    attrs_ += name;
    attrs_ += "=\"";
    attrs_ += escaped(value);
    attrs_ += '"';
    return *this;
}

// Without this overload a string literal would be ambiguous between the string view and string
// overloads.
SvgElement &SvgElement::attr(std::string_view name, const char *value) {
    return attr(name, std::string_view(value));
}

SvgElement &SvgElement::attr(std::string_view name, const std::string &value) {
    return attr(name, std::string_view(value));
}

SvgElement &SvgElement::attr(std::string_view name, const QString &value) {
    attrs_ += ' ';
    attrs_ += name;
    attrs_ += "=\"";
    // Appended directly, not through another overload: those escape too, and would escape the
    // ampersands of these entities a second time.
    attrs_ += SVGDoc::xmlEscaped(value);
    attrs_ += '"';
    return *this;
}

SvgElement &SvgElement::attr(std::string_view name, double value) {
    return attr(name, SVGDoc::num(value));
}

SvgElement &SvgElement::opacity(std::string_view name, double value) {
    return value >= 0.999 ? *this : attr(name, SVGDoc::f3(value));
}

SvgElement &SvgElement::rect(double x, double y, double width, double height) {
    return attr("x", x).attr("y", y).attr("width", width).attr("height", height);
}

SvgElement &SvgElement::ref(std::string_view name, std::string_view id) {
    std::string url = "url(#";
    url += id;
    url += ')';
    return attr(name, url);
}

// The child's text is taken now, so its attributes and children must be set first; later changes
// to it do not show here.
SvgElement &SvgElement::child(const SvgElement &element) {
    children_.push_back(element.text());
    return *this;
}

SvgElement &SvgElement::child(std::string markup) {
    children_.push_back(std::move(markup));
    return *this;
}

std::string SvgElement::startTag() const {
    return '<' + name_ + attrs_ + '>';
}

std::string SvgElement::endTag() const {
    return "</" + name_ + '>';
}

std::string SvgElement::text() const {
    if (children_.empty())
        return '<' + name_ + attrs_ + "/>";
    std::string s = startTag();
    for (const std::string &c : children_)
        s += c;
    return s + endTag();
}

std::string SvgElement::escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The cast keeps the bytes of multi-byte UTF-8 characters, which are negative where char
        // is signed, from counting as controls; they pass through unchanged.
        default:
            // Control characters XML forbids; tab, line feed and return are kept as entities
            // so that an attribute value keeps them.
            if (static_cast<unsigned char>(c) < 0x20)
                out += c == '\t'   ? "&#9;"
                       : c == '\n' ? "&#10;"
                       : c == '\r' ? "&#13;"
                                   : "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

// SVG applies the last step of the list to a point first: after translate(10, 0) and scale(2), x =
// 3 becomes 6 and then 16.
void SvgTransform::step(std::string s) {
    if (!value_.empty())
        value_ += ' ';
    value_ += s;
}

SvgTransform &SvgTransform::translate(double x, double y, int decimals) {
    const auto n = decimals > 2 ? &SVGDoc::num4 : &SVGDoc::num;
    step("translate(" + n(x) + ' ' + n(y) + ')');
    return *this;
}

SvgTransform &SvgTransform::scale(double sx, double sy) {
    step("scale(" + SVGDoc::num4(sx) + ' ' + SVGDoc::num4(sy) + ')');
    return *this;
}

SvgTransform &SvgTransform::scale(double s) {
    step("scale(" + SVGDoc::num4(s) + ')');
    return *this;
}

SvgTransform &SvgTransform::rotate(double degrees) {
    step("rotate(" + SVGDoc::num4(degrees) + ')');
    return *this;
}

} // namespace pictavo
