#pragma once

#include "settings/SettingsTab.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace pictavo {

// One tab's entry: its icon chip and title; the whole row takes the click.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    SidebarRow(SettingsTab tab, QWidget *parent = nullptr);
    SettingsTab tab() const { return tab_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void retranslate();
    QSize sizeHint() const override { return {200, 36}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SettingsTab tab_;
    bool selected_ = false;
    QLabel *title_;
};

// The left column: a caption, the eleven rows in their groups, and the product footer.
class SettingsSidebar : public QWidget {
public:
    explicit SettingsSidebar(std::function<void(SettingsTab)> select, QWidget *parent = nullptr);
    void setSelection(SettingsTab tab);
    void retranslate();
    const std::vector<SidebarRow *> &rows() const { return rows_; }
    // Tabs with a divider above their row, in order (what the sidebar really built).
    std::vector<SettingsTab> dividedTabs() const { return divided_; }
    // The version shown in the footer and in About.
    static QString appVersion();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *caption_;
    std::vector<SidebarRow *> rows_;
    std::vector<SettingsTab> divided_;
};

} // namespace pictavo
