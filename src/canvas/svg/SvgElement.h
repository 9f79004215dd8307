#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// One SVG element, written whole: its name, its attributes in the order they were set, and its
// children. Every attribute value is escaped when set, so no text a user typed (or a number
// written as text) can end an attribute or open markup; an element always closes what it opens.
class SvgElement {
public:
    explicit SvgElement(std::string_view name);

    // A text value; markup characters become entities.
    SvgElement &attr(std::string_view name, std::string_view value);
    SvgElement &attr(std::string_view name, const char *value);
    SvgElement &attr(std::string_view name, const std::string &value);
    // Text the user typed: also characters XML forbids become U+FFFD.
    SvgElement &attr(std::string_view name, const QString &value);
    // A number with at most two decimals (SVGDoc::num).
    SvgElement &attr(std::string_view name, double value);
    // An opacity with three decimals, clamped to 0...1; nothing at 0.999 and above.
    SvgElement &opacity(std::string_view name, double value);
    // x, y, width and height.
    SvgElement &rect(double x, double y, double width, double height);
    // `url(#id)`, the reference form of a definition.
    SvgElement &ref(std::string_view name, std::string_view id);

    SvgElement &child(const SvgElement &element);
    // Markup written by another element (an element's `text()`).
    SvgElement &child(std::string markup);

    bool hasChildren() const { return !children_.empty(); }
    // `<name attrs/>` without children, else `<name attrs>children</name>`.
    std::string text() const;
    // The start and end tags alone, for a group whose children are written in between.
    std::string startTag() const;
    std::string endTag() const;

    // Markup characters of a value as entities; for numbers, ids and other text we make.
    static std::string escaped(std::string_view value);

private:
    std::string name_;
    std::string attrs_;
    std::vector<std::string> children_;
};

// An SVG transform list, written in the order its steps are added.
class SvgTransform {
public:
    // Positions with `decimals` decimals (2 or 4).
    SvgTransform &translate(double x, double y, int decimals = 2);
    // Four decimals: scales and angles need more than positions.
    SvgTransform &scale(double sx, double sy);
    SvgTransform &scale(double s);
    SvgTransform &rotate(double degrees);
    bool empty() const { return value_.empty(); }
    const std::string &value() const { return value_; }

private:
    void step(std::string s);
    std::string value_;
};

} // namespace pictavo
