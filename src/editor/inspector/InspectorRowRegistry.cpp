/*
 * Keeps a map from name to guarded widget pointer for lookups beside a vector of names in build
 * order; put writes both, and the lookups and setters go through get, so a deleted widget is
 * treated like an unknown name.
 */
#include "editor/inspector/InspectorRowRegistry.h"

#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"

namespace pictavo {

void InspectorRowRegistry::put(std::string_view name, QWidget *widget) {
    auto it = widgets_.find(name);
    if (it == widgets_.end()) {
        widgets_.emplace(std::string(name), widget);
        order_.emplace_back(name);
    } else {
        // Replacing leaves order_ alone, so a name keeps its first place and is listed once.
        it->second = widget;
    }
}

QWidget *InspectorRowRegistry::get(std::string_view name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second.data();
}

LabeledSlider *InspectorRowRegistry::slider(std::string_view name) const {
    return as<LabeledSlider>(name);
}

bool InspectorRowRegistry::setVisible(std::string_view name, bool visible) {
    QWidget *w = get(name);
    if (!w)
        return false;
    w->setVisible(visible);
    return true;
}

bool InspectorRowRegistry::setEnabled(std::string_view name, bool enabled) {
    QWidget *w = get(name);
    if (!w)
        return false;
    InspectorRows::setSectionEnabled(w, enabled);
    return true;
}

} // namespace pictavo
