#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class LabeledSlider;

// The inspector's rows and controls by their editor field names ("rowStroke", "strokeLS",
// "shapeSeg", …), in the order they were built. Whatever decides which rows a tool shows, and
// whatever loads values into the controls, finds them here; a name that was never built, or a
// widget that is gone, answers null and is skipped.
class InspectorRowRegistry {
public:
    // Registers `widget` under `name` (a later add of the same name replaces it) and returns it.
    template <class W> W *add(std::string_view name, W *widget) {
        put(name, widget);
        return widget;
    }
    QWidget *get(std::string_view name) const;
    template <class W> W *as(std::string_view name) const { return dynamic_cast<W *>(get(name)); }
    LabeledSlider *slider(std::string_view name) const;
    bool contains(std::string_view name) const { return get(name) != nullptr; }

    // Shows or hides a registered widget; false when the name is unknown.
    bool setVisible(std::string_view name, bool visible);
    // Enables or disables a registered widget with its section look; false when unknown.
    bool setEnabled(std::string_view name, bool enabled);

    // Every name in build order.
    const std::vector<std::string> &names() const { return order_; }

private:
    void put(std::string_view name, QWidget *widget);

    std::map<std::string, QPointer<QWidget>, std::less<>> widgets_;
    std::vector<std::string> order_;
};

} // namespace pictavo
