#pragma once

#include "kit/inspector/IV2Layout.h"
#include "kit/inspector/IV2PinStore.h"

#include <QFont>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

namespace pictavo {

class AccordionHeaderView;
class Defaults;
class IV2Card;
class IV2Chip;
class IV2ChipGrid;
class IV2EditorCard;
class IV2StackLayout;
class LabeledSlider;

// Fills one inspector panel from an IV2Layout and keeps the user's choices for it, per context:
// which chip group is open (in memory), which groups are pinned and in what order, and whether
// the preset section is expanded (both in the user defaults, shared by every builder). The rows
// are the owner's views: the builder moves them into the cards and stacks it makes around them,
// never creating, copying or destroying them.
//
// Panel order: variant rows; preset section; main cards; pin section; chip grid; editor card;
// footer rows.
class IV2PanelBuilder : public QObject {
public:
    // The builder takes over the container's layout (a stack, spacing 10, leading).
    IV2PanelBuilder(QWidget *container, double width, Defaults &defaults);
    ~IV2PanelBuilder() override;

    void rebuild(const IV2Layout &layout, const QString &context);
    // Re-evaluates badges and card visibility without rebuilding.
    void refreshBadges();
    // Picks the first chip group whose id or untranslated title is the text, as a click would.
    bool selectChip(const QString &idOrTitle);
    void togglePin(const QString &id);
    void togglePresets();
    nlohmann::json debugDump() const;

    const IV2Layout &currentLayout() const { return layout_; }
    QString currentContext() const { return context_; }
    QWidget *container() const { return container_; }
    IV2StackLayout *stack() const { return stack_; }
    IV2ChipGrid *chipGrid() const;
    IV2EditorCard *editorCard() const;
    const std::vector<IV2EditorCard *> &pinnedCards() const { return pinnedCards_; }
    const std::vector<std::pair<IV2Group, IV2Card *>> &mainCards() const { return mainCards_; }
    QWidget *presetHeader() const { return presetHeader_.data(); }
    QWidget *presetBody() const { return presetBody_.data(); }
    std::vector<std::string> pins() const;

    std::function<void()> onAfterRebuild;
    std::function<void()> onChipSelected;
    // The rows the panel is about to show (the open presets, the main cards, the pinned and the
    // open chip group), before it places them: an owner that fills a row's contents late fills
    // them here. The rows stay the same widgets.
    std::function<void(const std::vector<QWidget *> &rows)> beforeRowsShown;
    std::function<std::set<QString>()> keyedParamsProvider;
    // Symbol images by name (chip icons, the pin section's pin), drawn from the kit's icon set
    // unless replaced; a symbol that does not exist leaves its place empty.
    std::function<QIcon(const QString &name, double pointSize, QFont::Weight)> symbolIcon;
    // The size the chips' icons are drawn at.
    static constexpr double chipIconPoints = 12;
    // Draws the chip icons of these symbols as the kit's symbolIcon draws them, on the calling
    // thread (any thread), so that a panel's first rebuild finds them drawn.
    static void prepareChipIcons(const std::vector<QString> &icons);

    // Every LabeledSlider in a view tree, the root first, depth first in child order.
    static std::vector<LabeledSlider *> sliders(QWidget *root);

private:
    // By value: callers pass ids that live in the layout the rebuild replaces.
    void selectChipID(const QString id);
    void movePin(const QString &id, int step);
    std::optional<QString> selectedChipID() const;
    bool keyframeBadge(const IV2Group &group) const;
    void updatePresetDisclosure();
    void announceShown(const std::vector<QWidget *> &rows);
    // The panel's own views around the rows (the preset section's header and body, the pin
    // section's header) are kept by what they show across rebuilds; a rebuild that does not use
    // one deletes it.
    QWidget *keptStructure(const QString &key, const std::function<QWidget *()> &make);
    bool isStructure(QWidget *w) const;
    QWidget *makePinHeader();
    QWidget *makePresetTitleRow(const QString &title, bool counted);
    // Puts exactly these rows in a section's column, leaving it alone when they are in place.
    void setSectionRows(QWidget *section, const std::vector<QWidget *> &rows);
    // Gives the panel its new arrangement in one step; what it showed before and no longer does
    // is hidden (kept cards), parked (rows) or deleted (structure not used).
    void arrange(const std::vector<std::pair<QWidget *, std::optional<int>>> &placed);
    void detachRowsFromStructure();
    bool isPinned(const QString &id) const;
    // Cards are kept by what they show (group, title, note, rows, and an editor card's pin and
    // move state): a rebuild that shows the same card again reuses it, and rows already in
    // place are not moved. A card out of the current layout stays hidden with its rows.
    IV2Card *keptMainCard(const IV2Group &g);
    IV2EditorCard *keptEditorCard(const IV2Group &g, bool pinned, bool canMoveUp, bool canMoveDown);
    bool isKept(QWidget *w) const;
    // The chip grid lives as long as the builder; a chip is kept by what it shows (group, title
    // and icon) while its group is offered and restyled on each rebuild, so a click that opens
    // another group makes no widgets.
    IV2Chip *keptChip(const IV2Group &g, IV2ChipGrid *grid);
    static std::vector<QWidget *> keptRows(QWidget *kept);

    QPointer<QWidget> container_;
    QPointer<QWidget> parking_; // rows taken out of the panel, hidden
    IV2StackLayout *stack_;
    double width_;
    IV2PinStore store_;
    std::map<QString, QString> chipSelection_;
    IV2Layout layout_;
    QString context_;
    QPointer<IV2ChipGrid> chipGrid_;
    QPointer<QWidget> presetHeader_;
    QPointer<QWidget> presetBody_;
    std::vector<std::pair<IV2Group, IV2Card *>> mainCards_;
    std::vector<IV2EditorCard *> pinnedCards_;
    QPointer<IV2EditorCard> editorCard_;
    std::map<QString, QPointer<QWidget>> structure_; // the panel's own views by key
    std::set<QString> structureUsed_;                // keys the current rebuild placed
    std::map<QString, QPointer<QWidget>> kept_;      // the kept cards by key
    std::map<QString, QPointer<IV2Chip>> keptChips_;
};

} // namespace pictavo
