#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// The font family and weight menus without their widgets: the items, the sample text beside the
// family names, and the live preview. While a menu is open each highlighted item already
// changes the selected texts (or the text being typed, or the next text's style); a choice
// keeps its value, closing without one puts the value back. The whole visit is one undo step,
// and none at all when nothing changed.
class FontMenuPreview {
public:
    enum class Menu { family, weight };

    // The weight menu, by item tag.
    static const std::array<const char *, 6> &weightNames(); // source texts
    static constexpr std::array<double, 6> weightValues{-0.4, 0.0, 0.23, 0.3, 0.4, 0.56};
    // The key of the separator's slot among the family keys; it means the system font.
    static constexpr const char *separatorKey = "__SEP__";

    struct FamilyItem {
        std::optional<QString> key; // none: the system font
        QString label;              // in the current language
        bool separator = false;
    };
    // The three system fonts, a separator, then `families` under their localised names; an
    // item's tag is its index.
    static std::vector<FamilyItem> familyItems(const QStringList &families);

    // The text shown beside each family: the text being typed, else the first selected text or
    // callout with text; its words joined by single spaces, at most 10 characters.
    static std::optional<QString> previewText(CanvasView &canvas);
    static QString cleanSample(const QString &text);

    explicit FontMenuPreview(CanvasView &canvas);

    std::vector<FamilyItem> items; // the family menu's items, by tag

    bool isOpen() const { return original_.has_value(); }
    void willOpen();
    // `tag` none: the pointer left the items (or rests on the separator).
    void highlight(Menu menu, std::optional<int> tag);
    // The choice; answers the pill's new text.
    QString picked(Menu menu, int tag, const QString &itemTitle = {});
    // The step after the menu closed (run a turn later, after a choice's action).
    void didClose(Menu menu);

private:
    struct Original {
        std::optional<QString> family;
        double weight = 0.4;
    };
    std::optional<QString> familyForTag(int tag) const;
    void setFamily(const std::optional<QString> &family);
    void setWeight(double weight);

    CanvasView &canvas_;
    std::optional<Original> original_;
    bool committed_ = false;
    bool recorded_ = false;
};

} // namespace pictavo
