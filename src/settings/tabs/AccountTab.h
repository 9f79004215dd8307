#pragma once

#include "cloud/CloudAccount.h"
#include "settings/blocks/SettingsPage.h"

#include <memory>
#include <optional>

class QVBoxLayout;

namespace pictavo {

// The cloud account: signed in or out, and while a token is stored the upload switch, the
// cloud history, the day's AI usage and the team.
class AccountTab : public SettingsPage {
public:
    explicit AccountTab(QWidget *parent = nullptr);
    ~AccountTab() override;

    // The account shown: the installed one, else the process's.
    CloudAccount &account();
    std::optional<CloudAccount::AiUsageInfo> aiUsage() const { return aiUsage_; }
    bool aiUsageFailed() const { return aiUsageFailed_; }
    // What the usage card shows now: "loading", "unavailable" or "meters".
    QString usageState() const;

private:
    void render();
    void fetchUsage();
    QWidget *usageCard();

    CloudAccount *observed_ = nullptr;
    CloudAccount::Token observation_ = 0;
    std::optional<CloudAccount::AiUsageInfo> aiUsage_;
    bool aiUsageFailed_ = false;
    bool fetched_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QWidget *body_ = nullptr;
};

} // namespace pictavo
