/*
 * Shows the cloud account and rebuilds that part of the page whenever something changes. An
 * account change, an edit of the address or an arriving usage result all end in render(), which
 * replaces body_ with widgets made from the account's current state. render() also decides when
 * usage must be fetched; the answer is kept in aiUsage_ and aiUsageFailed_ and drawn by the next
 * render(). The address card and the footer are added once, beside body_, and survive the
 * rebuilds. Callbacks hold a weak pointer to alive_, so those that run after the tab is gone do
 * nothing.
 */
#include "settings/tabs/AccountTab.h"

#include "cloud/CloudConfig.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"
#include "settings/SettingsHooks.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/UsageMeter.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace pictavo {

namespace {

using SettingsStyle::text;

// The 6-high capsule track with its coloured fill.
class UsageBar : public QWidget {
public:
    // The fraction is fixed for the widget's life; a new reading is shown by a new bar made in the
    // next rebuild.
    UsageBar(double fraction, QWidget *parent) : QWidget(parent), fraction_(fraction) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The track is painted first, over the full width, so the fill lies on top of it.
        p.setBrush(SettingsStyle::primary(this, 0.08));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // Computed from the current width on each paint, so the fill follows a resize. A fraction
        // of 0.5 on a 200 wide bar fills 100.
        const double w = UsageMeter::fillWidth(fraction_, width());
        // Nothing used leaves the bare track.
        if (w <= 0)
            return;
        p.setBrush(UsageMeter::color(UsageMeter::tint(fraction_)));
        p.drawRoundedRect(QRectF(0, 0, w, height()), 3, 3);
    }

private:
    double fraction_;
};

QLabel *accountLabel(const QString &t, double size, QFont::Weight weight, QColor color,
                     QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setFont(SettingsStyle::font(size, weight));
    l->setWordWrap(true);
    // Callers pass {} to keep the inherited text colour.
    if (color.isValid()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, color);
        l->setPalette(pal);
    }
    return l;
}

// One meter: the title on the left, the detail on the right and the bar below. The row belongs to
// `parent`, whose palette also decides the detail's colour.
QWidget *meterRow(const QString &title, const UsageMeter::Meter &m, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(5);
    auto *line = new QHBoxLayout;
    line->addWidget(accountLabel(title, 12, QFont::Normal, {}, w));
    line->addStretch(1);
    auto *detail = accountLabel(m.detail, 11, QFont::Normal, SettingsStyle::secondary(parent), w);
    detail->setObjectName(QStringLiteral("meterDetail"));
    line->addWidget(detail);
    col->addLayout(line);
    auto *bar = new UsageBar(m.fraction, w);
    bar->setObjectName(QStringLiteral("meterBar"));
    col->addWidget(bar);
    return w;
}

// Opens the account's web page only when the cloud configuration is ready; in any other state the
// click does nothing.
void openAccountPage() {
    if (CloudConfig::availability() == CloudConfig::Availability::ready)
        Workspace::openURL(CloudConfig::pageURL("account"));
}

} // namespace

AccountTab::AccountTab(QWidget *parent) : SettingsPage(14, parent) {
    // The account is remembered because account() asks the hook each time and could later return
    // another one, while the observation must be ended on the object it was started on.
    observed_ = &account();
    std::weak_ptr<bool> alive = alive_;
    observation_ = observed_->observe([this, alive](CloudAccount::Change) {
        if (!alive.expired())
            render();
    });
    // Must come before the cards below: it puts body_ at index 0 and the stretch after it, and the
    // inserts at 1 and 2 count on that.
    render();
    // The service's address: the one the reports use as well. Kept outside the rebuilt body so
    // that typing in it keeps its focus; each edit shows at once whether signing in can start.
    auto *addressCard = new SettingsCard(this);
    auto *address = boundField(
        [] {
            return QString::fromStdString(Settings::shared()
                                              .defaults()
                                              .string(SettingsKeys::reportServerAddress)
                                              .value_or(""));
        },
        [this, alive](const QString &t) {
            // Stored before the rebuild is queued, so render() asks for the cloud availability
            // with the new address in place.
            Settings::shared().setString(SettingsKeys::reportServerAddress,
                                         t.trimmed().toStdString());
            // The zero delay lets the field's own change handling finish before the page is
            // rebuilt. With `this` as context the timer is also dropped if the tab is destroyed
            // first.
            QTimer::singleShot(0, this, [this, alive] {
                if (!alive.expired())
                    render();
            });
        },
        230, text("priv.reportAddressPlaceholder"));
    address->setObjectName(QStringLiteral("cloudAddress"));
    addressCard->addRow(new SettingsRow(
        LE(QStringLiteral("クラウドサービスのアドレス")),
        LE(QStringLiteral("サインイン、設定の同期、レポートはこのアドレスにだけ送られます。")),
        address));
    column()->insertWidget(1, addressCard);
    // The column now runs body_, address, footer, stretch.
    column()->insertWidget(2, new FooterNote(text("acct.footer"), this));
}

AccountTab::~AccountTab() {
    *alive_ = false;
    // Without this the account would keep a callback for a tab that no longer exists.
    if (observed_)
        observed_->unobserve(observation_);
}

// Asks the hook on every call. An unset hook and one that returns null both fall back to the
// shared account.
CloudAccount &AccountTab::account() {
    const auto &hooks = SettingsHooks::shared();
    if (hooks.cloudAccount)
        if (CloudAccount *a = hooks.cloudAccount())
            return *a;
    return CloudAccount::shared();
}

// A stored result wins over the failure flag; with neither, a fetch is still awaited. usageCard()
// draws the same three cases.
QString AccountTab::usageState() const {
    if (aiUsage_)
        return QStringLiteral("meters");
    return aiUsageFailed_ ? QStringLiteral("unavailable") : QStringLiteral("loading");
}

// Starts one request and returns; the answer comes through the callback. An empty result counts as
// failure. The render() at the end does not fetch again, because fetched_ is still true while the
// token remains.
void AccountTab::fetchUsage() {
    std::weak_ptr<bool> alive = alive_;
    account().fetchAiUsage([this, alive](std::optional<CloudAccount::AiUsageInfo> usage) {
        if (alive.expired())
            return;
        aiUsage_ = usage;
        aiUsageFailed_ = !usage;
        render();
    });
}

// Rebuilds everything that depends on the account. It can run at any time after construction
// starts and from any of the callbacks, so it reads the account afresh and keeps nothing from the
// old body.
void AccountTab::render() {
    CloudAccount &acct = account();
    const bool token = acct.hasToken();
    // Once per showing of the tab while a token is stored, and again when a token reappears.
    const bool fetchNow = token && !fetched_;
    // The old result is dropped before the body is built, so the usage card shows loading rather
    // than earlier figures. Setting fetched_ here keeps the renders that follow from starting a
    // second request.
    if (fetchNow) {
        fetched_ = true;
        aiUsage_.reset();
        aiUsageFailed_ = false;
    }
    // Losing the token rearms the fetch: signing out sets fetched_ to false, and the next render
    // with a token asks again.
    if (!token)
        fetched_ = false;
    if (body_) {
        // Hidden at once but deleted later, since the rebuild may have been started by a button
        // inside this body, such as sign out, whose click handler is still running.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto *col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto *accountCard = new SettingsCard(body_);
    const CloudAccount::State state = acct.state();
    // Why signing in cannot start, or what went wrong last: said plainly under the account.
    const QString unavailable = CloudConfig::unavailableText();
    // A configuration that rules out signing in takes precedence over the account's last problem.
    const QString problem = !unavailable.isEmpty() ? unavailable : acct.problem();
    if (state.signedIn) {
        // The account is looked up when clicked, not captured from this render.
        auto *out = new PVPillButton(text("acct.signOut"), false, [this] { account().signOut(); });
        out->setFixedHeight(30);
        accountCard->addRow(new SettingsRow(
            state.email.isEmpty() ? text("acct.signedIn") : state.email, {}, out, QFont::DemiBold));
    } else {
        auto *in = new PVPillButton(text("acct.signIn"), false, [this] { account().signIn(); });
        in->setFixedHeight(30);
        const bool canSignIn = unavailable.isEmpty();
        in->setEnabled(canSignIn);
        if (!canSignIn) {
            // Without a cloud address the button stays, dimmed, and the row says why.
            auto *dim = new QGraphicsOpacityEffect(in);
            dim->setOpacity(0.45);
            in->setGraphicsEffect(dim);
            in->setToolTip(unavailable);
        }
        in->setObjectName(QStringLiteral("signIn"));
        accountCard->addRow(
            new SettingsRow(text("acct.notSignedIn"), text("acct.notSignedInSub"), in));
    }
    col->addWidget(accountCard);
    if (!problem.isEmpty()) {
        auto *line =
            accountLabel(problem, 11, QFont::Normal, SettingsStyle::secondary(this), body_);
        line->setObjectName(QStringLiteral("accountProblem"));
        line->setContentsMargins(4, 0, 4, 0);
        col->addWidget(line);
    }

    // Depends on the stored token, not on state.signedIn, so these cards and the account row above
    // are decided separately.
    if (token) {
        auto *upload = new SettingsCard(body_);
        upload->addRow(new SettingsRow(text("acct.autoUpload"), text("acct.autoUploadSub"),
                                       defaultsSwitch("autoUploadToCloud", false)));
        auto *open = new PVPillButton(text("common.open"), false, [] {
            // The hook is read at the moment of the click, so one installed after this render
            // still works.
            if (SettingsHooks::shared().openCloudHistory)
                SettingsHooks::shared().openCloudHistory();
            else
                DebugLog::log("settings: no cloud history hook");
        });
        open->setFixedHeight(30);
        upload->addRow(
            new SettingsRow(text("acct.cloudHistory"), text("acct.cloudHistorySub"), open));
        col->addWidget(upload);
        col->addWidget(usageCard());

        auto *teamCard = new SettingsCard(body_);
        auto *manage = new PVPillButton(text("acct.teamManage"), false, [] { openAccountPage(); });
        manage->setFixedHeight(30);
        if (auto team = acct.team()) {
            // Every role other than "owner" is shown as a member.
            const QString role =
                text(team->role == QStringLiteral("owner") ? "acct.teamOwner" : "acct.teamMember");
            teamCard->addRow(new SettingsRow(text("acct.team").replace("%@", team->name),
                                             text("acct.teamSub")
                                                 .replace("%@", role)
                                                 .replace("%d", QString::number(team->memberCount)),
                                             manage));
        } else {
            teamCard->addRow(
                new SettingsRow(text("acct.teamNone"), text("acct.teamNoneSub"), manage));
        }
        col->addWidget(teamCard);
    }
    // Always goes to the top. An old body still waiting for deletion moves down, but being hidden
    // it takes no room.
    column()->insertWidget(0, body_);
    // True only when the column was empty before, that is on the first render; later ones find the
    // cards and the stretch already there.
    if (column()->count() == 1)
        column()->addStretch(1);
    // Done last, so that even a callback that runs at once finds a finished body to replace.
    if (fetchNow)
        fetchUsage();
}

// Needs the new body_ to be in place already, because the card is made as its child.
QWidget *AccountTab::usageCard() {
    auto *card = new SettingsCard(body_);
    auto *inner = new QWidget(card);
    inner->setObjectName(QStringLiteral("usage"));
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto *head = new QVBoxLayout;
    head->setSpacing(2);
    head->addWidget(accountLabel(text("acct.aiUsage"), 13, QFont::Medium, {}, inner));
    head->addWidget(accountLabel(text("acct.aiUsageSub"), 11, QFont::Normal,
                                 SettingsStyle::tertiary(this), inner));
    col->addLayout(head);
    if (aiUsage_) {
        col->addWidget(meterRow(text("acct.aiImageGen"),
                                UsageMeter::images(aiUsage_->used, aiUsage_->limit), inner));
        col->addWidget(meterRow(text("acct.aiCost"),
                                UsageMeter::cost(aiUsage_->costMicros, aiUsage_->costLimitMicros),
                                inner));
        // The reset time is optional. It is converted to local time and shown without a date, in
        // the short format of the user's locale.
        if (aiUsage_->resetAt) {
            const QString time =
                QLocale().toString(aiUsage_->resetAt->toLocalTime().time(), QLocale::ShortFormat);
            col->addWidget(accountLabel(text("acct.aiUsageReset").replace("%@", time), 11,
                                        QFont::Normal, SettingsStyle::tertiary(this), inner));
        }
    } else {
        auto *line =
            accountLabel(text(aiUsageFailed_ ? "acct.aiUsageUnavailable" : "acct.aiUsageLoading"),
                         11, QFont::Normal, SettingsStyle::tertiary(this), inner);
        line->setAlignment(Qt::AlignCenter);
        line->setContentsMargins(0, 8, 0, 8);
        line->setObjectName(QStringLiteral("usageLine"));
        col->addWidget(line);
    }
    card->addContent(inner);
    return card;
}

} // namespace pictavo
