/*
 * Shows either a "granted" badge or a grant button, depending on a permission check that a timer
 * repeats every 1.5 s. The check and the request are optional callbacks held by ScreenPermission.
 * The button's first press makes the request and later presses open the system settings; neither
 * waits for an answer, so the next timer check is what swaps the button for the badge.
 */
#include "settings/tabs/PermissionsTab.h"

#include "foundation/Settings.h"
#include "settings/ScreenPermission.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace pictavo {

namespace {

// Without a preflight callback the permission counts as granted, so the grant button stays hidden.
bool permissionPreflight() {
    const auto &p = ScreenPermission::shared();
    return p.preflight ? p.preflight() : true;
}

// Stored as seconds since the epoch with the milliseconds as a fraction: 1500 ms becomes 1.5.
void recordPermissionFlowStart() {
    Settings::shared().setDouble("permissionFlowStartedAt",
                                 double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

// A tinted capsule with a check and a word.
class PermissionStatusBadge : public QWidget {
public:
    PermissionStatusBadge(const QString &text, QColor tint, QWidget *parent)
        : QWidget(parent), text_(text), tint_(tint) {
        setFont(SettingsStyle::font(12, QFont::DemiBold));
        // The font must be set before this line measures the text. The extra 20 px leave 10 on
        // each side, as the text is drawn centred.
        setFixedSize(fontMetrics().horizontalAdvance("✓ " + text_) + 20, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = tint_;
        fill.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(tint_);
        p.drawText(rect(), Qt::AlignCenter, "✓ " + text_);
    }

private:
    QString text_;
    QColor tint_;
};

} // namespace

PermissionsTab::PermissionsTab(QWidget *parent)
    : SettingsPage(14, parent), timer_(new QTimer(this)) {
    using SettingsStyle::text;
    auto *control = new QWidget(this);
    auto *box = new QHBoxLayout(control);
    box->setContentsMargins(0, 0, 0, 0);
    badge_ = new PermissionStatusBadge(text("common.granted"), QColor(5, 150, 105), control);
    auto *grant = new PVPillButton(
        text("common.grant"), true, [this] { requestScreenRecording(); }, control);
    grant->setFixedHeight(30);
    button_ = grant;
    box->addWidget(badge_);
    box->addWidget(button_);
    auto *card = new SettingsCard(this);
    card->addRow(new SettingsRow(text("perm.screen"), text("perm.screenSub"), control));
    add(card);
    add(new FooterNote(text("perm.footer"), this));
    column()->addStretch(1);
    // The first check runs before the timer starts, so the page does not open with both the badge
    // and the button showing.
    recheck();
    timer_->setInterval(1500);
    connect(timer_, &QTimer::timeout, this, [this] { recheck(); });
    timer_->start();
}

void PermissionsTab::recheck() {
    screenGranted_ = permissionPreflight();
    showState();
}

void PermissionsTab::showState() {
    badge_->setVisible(screenGranted_);
    button_->setVisible(!screenGranted_);
}

void PermissionsTab::requestScreenRecording() {
    const auto &p = ScreenPermission::shared();
    // Asks afresh instead of trusting screenGranted_, which may be as old as the last timer check.
    if (permissionPreflight()) {
        screenGranted_ = true;
        showState();
        return;
    }
    if (didPromptExplicitly_) {
        // The flow is marked while access is missing, so the next launch can come back here.
        if (!permissionPreflight())
            recordPermissionFlowStart();
        if (p.openSystemSettings)
            p.openSystemSettings();
        return;
    }
    // Set before the request and not reset by this class, so every later press without access
    // takes the settings branch above.
    didPromptExplicitly_ = true;
    if (!permissionPreflight())
        recordPermissionFlowStart();
    if (p.request)
        p.request();
}

} // namespace pictavo
