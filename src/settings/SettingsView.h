#pragma once

#include "foundation/Localization.h"
#include "settings/SettingsTab.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pictavo {

class SettingsSidebar;
class SettingsTabModel;

// The window's content: the sidebar and, beside it, a scrolling pane with the selected tab's
// title, subtitle and page. The page is made anew whenever the tab is selected; a change of
// the interface language remakes it and relabels everything.
class SettingsView : public QWidget {
public:
    explicit SettingsView(SettingsTabModel &model, QWidget *parent = nullptr);
    ~SettingsView() override;

    SettingsSidebar *sidebar() const { return sidebar_; }
    QScrollArea *pane() const { return scroll_; }
    QWidget *page() const { return page_; }
    // Relabels the sidebar and header and remakes the page.
    void rebuild();

private:
    void showTab(SettingsTab tab);

    SettingsTabModel &model_;
    SettingsSidebar *sidebar_;
    QScrollArea *scroll_;
    QLabel *title_;
    QLabel *subtitle_;
    QVBoxLayout *pageHolder_;
    QWidget *page_ = nullptr;
    L10n::Token languageToken_ = 0;
};

// Makes the page of one tab.
QWidget *makeSettingsPage(SettingsTab tab);

} // namespace pictavo
