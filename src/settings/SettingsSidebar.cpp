#include "settings/SettingsSidebar.h"

#include "foundation/Localization.h"
#include "platform/SystemInfo.h"
#include "settings/SettingsHooks.h"
#include "settings/blocks/IconChip.h"
#include "settings/blocks/SettingsStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pictavo {

SidebarRow::SidebarRow(SettingsTab tab, QWidget *parent) : QAbstractButton(parent), tab_(tab) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(10);
    const auto colors = SettingsTabs::iconColors(tab);
    auto *chip = new IconChip(SettingsTabs::icon(tab), {colors[0], colors[1]}, this);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chip);
    title_ = new QLabel(this);
    title_->setFont(SettingsStyle::font(13, QFont::Medium));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_, 1);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    retranslate();
    setSelected(false);
}

void SidebarRow::retranslate() {
    title_->setText(SettingsTabs::title(tab_));
}

void SidebarRow::setSelected(bool selected) {
    selected_ = selected;
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText,
                 selected ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    title_->setPalette(pal);
    update();
}

void SidebarRow::paintEvent(QPaintEvent *) {
    if (!selected_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, SettingsStyle::accent());
}

namespace {

// The system divider between sidebar groups.
class SidebarGroupDivider : public QWidget {
public:
    explicit SidebarGroupDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(17); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(12, 8, width() - 24, 1), SettingsStyle::primary(this, 0.1));
    }
};

} // namespace

QString SettingsSidebar::appVersion() {
    // The build's version, the same `pictavo --version` prints.
    return QString::fromStdString(SystemInfo::appVersion());
}

SettingsSidebar::SettingsSidebar(std::function<void(SettingsTab)> select, QWidget *parent)
    : QWidget(parent) {
    setFixedWidth(220);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    caption_ = new QLabel(this);
    caption_->setFont(SettingsStyle::font(12, QFont::DemiBold));
    // The window manager draws the title bar above the content, so the caption needs no room
    // for one.
    col->addSpacing(22);
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    caption_->setPalette(pal);
    caption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(18, 0, 0, 0);
    captionRow->addWidget(caption_);
    col->addLayout(captionRow);
    col->addSpacing(10);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(10, 0, 10, 22);
    inner->setSpacing(2);
    for (SettingsTab tab : SettingsTabs::allCases) {
        if (SettingsTabs::dividerAbove(tab)) {
            inner->addWidget(new SidebarGroupDivider(content));
            divided_.push_back(tab);
        }
        auto *row = new SidebarRow(tab, content);
        connect(row, &QAbstractButton::clicked, this, [select, tab] { select(tab); });
        inner->addWidget(row);
        rows_.push_back(row);
    }
    inner->addSpacing(24);
    inner->addStretch(1);

    const auto &hooks = SettingsHooks::shared();
    if (hooks.testerModeIcon) {
        inner->addWidget(hooks.testerModeIcon(52, content), 0, Qt::AlignHCenter);
    } else {
        auto *icon = new QLabel(content);
        icon->setPixmap(SettingsHooks::appIcon(52));
        icon->setAlignment(Qt::AlignCenter);
        inner->addWidget(icon);
    }
    inner->addSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(5);
    nameRow->addStretch(1);
    auto *name = new QLabel(QStringLiteral("Pictavo"), content);
    name->setFont(SettingsStyle::font(13, QFont::DemiBold));
    auto *version = new QLabel(appVersion(), content);
    version->setFont(SettingsStyle::font(12));
    QPalette vp = version->palette();
    vp.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    version->setPalette(vp);
    nameRow->addWidget(name);
    nameRow->addWidget(version);
    nameRow->addStretch(1);
    inner->addLayout(nameRow);
    scroll->setWidget(content);
    // The area fills a widget it is given; the sidebar's own shade must show through.
    content->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    retranslate();
}

void SettingsSidebar::setSelection(SettingsTab tab) {
    for (auto *row : rows_)
        row->setSelected(row->tab() == tab);
}

void SettingsSidebar::retranslate() {
    caption_->setText(L10n::shared().string("settings"));
    for (auto *row : rows_)
        row->retranslate();
}

void SettingsSidebar::paintEvent(QPaintEvent *) {
    // The sidebar material: a shade off the window background, a hairline on its right edge.
    QPainter p(this);
    const QColor base = palette().color(QPalette::Window);
    p.fillRect(rect(), base.lightness() < 128 ? base.lighter(115) : base.darker(104));
    p.fillRect(QRect(width() - 1, 0, 1, height()), SettingsStyle::primary(this, 0.08));
}

} // namespace pictavo
