#pragma once

#include "document/presets/FramingPreset.h"
#include "editor/framing/FramingPresetCommands.h"
#include "editor/framing/FramingPresetSheet.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace pictavo {

class ClickThroughView;
class FramingInspector;
class FramingPresetBarView;
class PresetCardView;

// The end of the framing inspector's global section: the number of presets, a status bar that
// names the current preset ("適用中", its name, "*", "既定", the pills "更新" and "破棄"), a
// two-column grid of preset cards and the tile that saves the current framing as a new preset.
// A card click applies its preset; its menu applies, updates, renames, duplicates, sets the
// default and deletes; cards reorder by dragging. Main thread only; it does nothing once its
// inspector is gone.
class FramingPresetSection : public QWidget {
public:
    // `withGrid` false leaves the grid of cards to the first rebuildPresetGrid().
    explicit FramingPresetSection(FramingInspector &inspector, bool withGrid = true,
                                  QWidget *parent = nullptr);
    ~FramingPresetSection() override;

    FramingPresetCommands &commands() { return *commands_; }

    void rebuildPresetGrid();
    void updatePresetBar();
    // Commits every inline rename in progress.
    void endRenames();

    const std::vector<PresetCardView *> &cards() const { return cards_; }
    PresetCardView *card(const QString &name) const;
    // The number of cards in each row of the grid.
    std::vector<int> gridRows() const;
    // How many card thumbnails this section had to draw (the others came from the cache).
    int thumbnailsRendered() const { return thumbnailsRendered_; }

    // The card's menu: 適用, 現在の設定で更新 (current and modified only), 名前を変更…, 複製,
    // 既定に設定 / 既定を解除, 削除.
    QMenu *buildPresetCardMenu(const QString &name);
    // The pills' actions: a question for the update, then the update; the discard at once.
    void updatePresetPressed();
    void discardPresetChanges();
    // The menu's rename and delete (the delete asks first).
    void renameFromMenu(const QString &name);
    void deleteFromMenu(const QString &name);

    void showNewPresetDialog();
    FramingPresetSheet *sheet() const { return sheet_; }

    // The bar and its parts, for checks and probes.
    FramingPresetBarView *presetBar() const { return statusBar_; }
    QLabel *countLabel() const { return countLabel_; }
    QWidget *statusBar() const;
    QLabel *statusKicker() const;
    QLabel *statusName() const;
    QLabel *statusStar() const;
    QWidget *defaultChip() const;
    QPushButton *updateButton() const;
    QPushButton *discardButton() const;
    ClickThroughView *saveTile() const { return saveTile_; }
    // The selection ring shown on a card.
    static bool cardSelected(const PresetCardView *card);

private:
    QWidget *buildStatusBar();
    QWidget *buildSaveTile();
    PresetCardView *makeCard(const FramingPreset &preset);
    void showCardMenu(const QString &name, QWidget *anchor);
    // A window-modal question; `confirmed` runs on its first button while the section lives.
    QMessageBox *ask(const QString &message, const QString &info, const QString &action,
                     bool warning, std::function<void()> confirmed);
    // The picture of a preset's card, drawn only when no editor drew the same framing for the
    // same kind of document before.
    QImage thumbnailFor(const FramingPreset &preset);

    int thumbnailsRendered_ = 0;

    QPointer<FramingInspector> inspector_;
    std::unique_ptr<FramingPresetCommands> commands_;
    std::vector<PresetCardView *> cards_;
    QLabel *countLabel_ = nullptr;
    FramingPresetBarView *statusBar_ = nullptr;
    QWidget *grid_ = nullptr;
    QVBoxLayout *gridStack_ = nullptr;
    ClickThroughView *saveTile_ = nullptr;
    QPointer<FramingPresetSheet> sheet_;
};

// The presets section the inspector mounted, if any.
FramingPresetSection *presetSectionOf(const FramingInspector &inspector);

} // namespace pictavo
