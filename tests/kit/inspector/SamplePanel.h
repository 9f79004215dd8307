#pragma once

#include "kit/inspector/IV2Layout.h"
#include "kit/inspector/IV2PanelBuilder.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace pictavo::test {

// A framing-like inspector for tests and benchmarks: a collapsible preset section, two main
// groups ("canvas", "place"), eight chip groups (crop, frame, radius, outline, shadow, rotate,
// halftone, opacity) whose rows are slider rows with animation keys, and a footer note. With
// `extraSliders`, that many more slider rows are spread over the chip groups.
class SamplePanel {
public:
    static constexpr int ownSliders = 12; // slider rows before any extra ones

    explicit SamplePanel(int extraSliders = 0);
    ~SamplePanel();

    QWidget *container() const { return container_.get(); }
    IV2PanelBuilder &builder() { return *builder_; }
    const IV2Layout &layout() const { return layout_; }
    IV2Layout &layout() { return layout_; }
    int sliderCount() const;
    // The first row of the chip group with the id.
    QWidget *firstRow(const QString &groupID) const;

private:
    std::unique_ptr<QWidget> container_;
    std::unique_ptr<IV2PanelBuilder> builder_;
    std::vector<QPointer<QWidget>> rows_;
    IV2Layout layout_;
};

} // namespace pictavo::test
