#include "settings/SettingsView.h"

#include "settings/SettingsSidebar.h"
#include "settings/SettingsTabModel.h"
#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pictavo {

SettingsView::SettingsView(SettingsTabModel &model, QWidget *parent)
    : QWidget(parent), model_(model) {
    setMinimumSize(720, 480);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new SettingsSidebar([this](SettingsTab tab) { model_.setTab(tab); }, this);
    row->addWidget(sidebar_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 30, 0, 22);
    header->setSpacing(4);
    title_ = new QLabel(content);
    title_->setFont(SettingsStyle::font(22, QFont::Bold));
    title_->setAlignment(Qt::AlignCenter);
    subtitle_ = new QLabel(content);
    subtitle_->setFont(SettingsStyle::font(13));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    QPalette pal = subtitle_->palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    subtitle_->setPalette(pal);
    header->addWidget(title_);
    header->addWidget(subtitle_);
    col->addLayout(header);
    pageHolder_ = new QVBoxLayout;
    pageHolder_->setContentsMargins(28, 0, 28, 28);
    col->addLayout(pageHolder_);
    col->addStretch(1);
    scroll_->setWidget(content);
    row->addWidget(scroll_, 1);

    model_.onChange = [this](SettingsTab tab) { showTab(tab); };
    showTab(model_.tab());

    // Observers may run on any thread; the view is relabelled on the main thread.
    QPointer<SettingsView> self(this);
    languageToken_ = L10n::shared().observe([self](AppLanguage) {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    self->rebuild();
            },
            Qt::QueuedConnection);
    });
}

SettingsView::~SettingsView() {
    L10n::shared().unobserve(languageToken_);
    model_.onChange = nullptr;
}

void SettingsView::rebuild() {
    sidebar_->retranslate();
    showTab(model_.tab());
}

void SettingsView::showTab(SettingsTab tab) {
    sidebar_->setSelection(tab);
    title_->setText(SettingsTabs::title(tab));
    subtitle_->setText(SettingsTabs::subtitle(tab));
    if (page_) {
        // Hidden first, so the page's leaving runs (a recording stops) before it goes.
        page_->hide();
        page_->deleteLater();
        pageHolder_->removeWidget(page_);
    }
    page_ = makeSettingsPage(tab);
    page_->setObjectName(QString::fromUtf8(SettingsTabs::rawValue(tab).data()));
    pageHolder_->addWidget(page_);
}

} // namespace pictavo
