/*
 * Shows the account's uploaded files, with copy, open and delete on each row. Actions reach the
 * outside through services_, their results go into state_, and render() rebuilds the display from
 * state_ alone. Answers arrive later through callbacks, which first test that the view still
 * exists. Because render() throws the rows away, handlers keep their own copy of the file, and row
 * actions that render are put off until the click has finished.
 */
#include "cloud/history/CloudHistoryView.h"

#include "cloud/CloudDeleteQuestion.h"
#include "cloud/CloudLink.h"
#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// The system's secondary label colour in the light appearance.
const QColor kSecondary(0x3C, 0x3C, 0x43, 0x99);

// Made without a parent; the layout it is added to gives it one, and with that its owner.
QLabel *secondaryLabel(const QString &text, double size) {
    auto *label = new QLabel(text);
    label->setFont(EditorTheme::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kSecondary);
    label->setPalette(palette);
    return label;
}

// Takes no keyboard focus, so a click does not move the focus to the button.
QPushButton *textButton(const QString &title, double size) {
    auto *button = new QPushButton(title);
    button->setFont(EditorTheme::font(size));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Without an icon for the symbol the button shows the fallback text, so that it is not left blank.
QToolButton *symbolButton(const char *symbol, const QString &fallback) {
    auto *button = new QToolButton;
    const QIcon icon = KitIcons::icon(QString::fromLatin1(symbol), 14, kSecondary);
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// "Nov 14, 2023 10:13 PM · 1.0 MB": the upload time in the user's own time zone.
QString metaLine(const CloudFile &file) {
    // The order of the date parts is fixed by the pattern, the month's name follows the locale,
    // and the time uses the locale's own short form.
    const QLocale locale;
    const QDateTime local = file.createdAt.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat) + QStringLiteral(" · ") +
           CloudFiles::fmtBytes(file.size);
}

// A page of the content area: `middle` between two flexible spacers.
QWidget *centred(std::initializer_list<QWidget *> middle) {
    // The layout holds a spacer at index 0, then the widgets from index 1, then the closing
    // spacer. The error page in the constructor relies on these positions.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget *w : middle)
        column->addWidget(w, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

// The services that do the real work: the cloud requests, the clipboard, the desktop and the
// delete question. A view built with other functions touches none of these through its row actions
// or loads.
CloudHistoryView::Services CloudHistoryView::Services::live() {
    Services s;
    s.list = [](auto done) {
        CloudFiles::send<CloudFiles::Listing>(CloudFiles::list(CloudFiles::Space::personal),
                                              std::move(done));
    };
    s.remove = [](const std::string &id, auto done) {
        CloudFiles::send<CloudFiles::Nothing>(CloudFiles::remove(id), std::move(done));
    };
    s.copyText = [](const QString &text) { Clipboard::copyText(text); };
    s.openURL = [](const std::string &url) { return Workspace::openURL(url); };
    s.confirmDelete = [](QWidget *parent) { return CloudDeleteQuestion::ask(parent); };
    return s;
}

CloudHistoryView::CloudHistoryView(Services services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)) {
    setMinimumSize(400, 300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // render() picks pages by number, so the order of the addWidget calls is fixed: 0 loading, 1
    // error, 2 list, 3 empty.
    content_ = new QStackedWidget;
    auto *spinner = new QProgressBar;
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    content_->addWidget(centred({spinner}));

    errorText_ = secondaryLabel(QString(), 12);
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setObjectName(QStringLiteral("error"));
    auto *retry = textButton(LE(QStringLiteral("再読み込み")), 13);
    retry->setObjectName(QStringLiteral("retry"));
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    auto *errorPage = centred({errorText_});
    // The page holds spacer, text, spacer. The gap goes in at index 2 and moves the last spacer to
    // 3; the button then takes 3, so that spacer stays at the bottom and the group stays centred.
    static_cast<QVBoxLayout *>(errorPage->layout())->insertSpacing(2, 8);
    static_cast<QVBoxLayout *>(errorPage->layout())->insertWidget(3, retry, 0, Qt::AlignHCenter);
    content_->addWidget(errorPage);

    list_ = new QListWidget;
    // Rows cannot be selected; they act through their buttons alone.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSpacing(2);
    content_->addWidget(list_);

    auto *empty = secondaryLabel(LE(QStringLiteral("アップロードしたファイルはありません")), 12);
    empty->setObjectName(QStringLiteral("empty"));
    content_->addWidget(centred({empty}));
    column->addWidget(content_, 1);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.12);"));
    column->addWidget(divider);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    usage_ = secondaryLabel(QString(), 11);
    usage_->setObjectName(QStringLiteral("usage"));
    bar->addWidget(usage_);
    bar->addStretch(1);
    auto *reload = textButton(LE(QStringLiteral("再読み込み")), 11);
    reload->setObjectName(QStringLiteral("reload"));
    connect(reload, &QPushButton::clicked, this, [this] { load(); });
    bar->addWidget(reload);
    column->addLayout(bar);
    // Must come after all widgets are made, as it uses the pages, the list and the usage label.
    // The state starts as loading, so the first page is the busy indicator.
    render();
}

// Each show event starts a new load, so a window that was hidden and is shown again fetches the
// list anew.
void CloudHistoryView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    load();
}

// Shared by the show event and both reload buttons. The loading page is shown before the request
// goes out, and the request's answer replaces it.
void CloudHistoryView::load() {
    state_.beginLoad();
    render();
    // The answer may come after the view is destroyed; the QPointer is null by then, where a plain
    // pointer would dangle.
    QPointer<CloudHistoryView> self(this);
    // Overlapping loads each write their own answer when it comes: the last one wins.
    services_.list([self](CloudFiles::Result<CloudFiles::Listing> result) {
        if (!self)
            return;
        // The log gets the technical text, while finishLoad() keeps the localized one for the
        // error page.
        if (const auto *error = std::get_if<CloudFiles::UploadError>(&result))
            DebugLog::log(std::string("cloud history: listing failed: ") + error->what());
        self->state_.finishLoad(result);
        self->render();
    });
}

// Puts the link on the clipboard and marks the row, which renames its button until the time is up.
void CloudHistoryView::copy(const CloudFile &file) {
    services_.copyText(QString::fromStdString(file.url));
    state_.copied(file.id);
    render();
    QPointer<CloudHistoryView> self(this);
    // The id is captured by value, as the list may have changed by then. If A is copied and then
    // B, A's timer finds B's mark and leaves it in place.
    QTimer::singleShot(copiedMilliseconds, this, [self, id = file.id] {
        if (!self)
            return;
        self->state_.copyExpired(id);
        self->render();
    });
}

bool CloudHistoryView::open(const CloudFile &file) {
    // The link comes from the service: only a web page over TLS is handed to the desktop.
    const auto link = CloudLink::browsable(file.url);
    if (!link) {
        DebugLog::log("cloud history: not opened, the link is not an https address");
        return false;
    }
    // The checked link itself is passed on, not file.url, so what is opened is what was tested.
    // FullyEncoded keeps spaces and non-ASCII characters percent-encoded.
    return services_.openURL(link->toString(QUrl::FullyEncoded).toStdString());
}

// The row stays until the service confirms the deletion; declining the question changes nothing.
void CloudHistoryView::remove(const CloudFile &file) {
    if (!services_.confirmDelete(window()))
        return;
    QPointer<CloudHistoryView> self(this);
    // The file is captured by value because the answer outlives this call and the row that started
    // it.
    services_.remove(file.id, [self, file](CloudFiles::Result<CloudFiles::Nothing> result) {
        if (!self)
            return;
        if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
            DebugLog::log(std::string("cloud history: delete failed: ") + error->what());
            // An error ranks above the list, so the error page covers the files, which stay in the
            // state. The next load clears it.
            self->state_.failed(error->localizedDescription());
        } else {
            self->state_.removed(file);
        }
        self->render();
    });
}

// Rebuilds everything from state_, so it has to follow each change of it. It also deletes the
// rows, which makes it unfit to run inside a row button's own click.
void CloudHistoryView::render() {
    switch (state_.content()) {
    case CloudHistoryState::Content::loading:
        content_->setCurrentIndex(0);
        break;
    case CloudHistoryState::Content::error:
        // The error has a value here: content() names this page only when one is set.
        errorText_->setText(*state_.error());
        content_->setCurrentIndex(1);
        break;
    case CloudHistoryState::Content::list:
        content_->setCurrentIndex(2);
        break;
    case CloudHistoryState::Content::empty:
        content_->setCurrentIndex(3);
        break;
    }
    // The rows are rebuilt whichever page is in front, so the list is up to date when its page
    // comes forward.
    list_->clear();
    for (const CloudFile &file : state_.files()) {
        auto *item = new QListWidgetItem(list_);
        QWidget *row = makeRow(file);
        // An item does not take its height from the widget set on it; without the hint the row
        // would get the height of an empty text item.
        item->setSizeHint(row->sizeHint());
        item->setData(Qt::UserRole, QString::fromStdString(file.id));
        list_->setItemWidget(item, row);
    }
    usage_->setText(state_.usageText());
    // The new texts are laid out now, not on the next turn of the event loop.
    layout()->activate();
}

QWidget *CloudHistoryView::makeRow(const CloudFile &file) {
    auto *row = new QWidget;
    row->setObjectName(QString::fromStdString(file.id));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 2, 8, 2);
    line->setSpacing(10);

    // Searching backwards from position 0 tests the start only: "video/mp4" matches. Any other
    // type, an empty one included, counts as a photo.
    const bool video = file.contentType.rfind("video/", 0) == 0;
    auto *kind = new QLabel;
    kind->setObjectName(video ? QStringLiteral("film") : QStringLiteral("photo"));
    // The object name doubles as the symbol's name, so renaming the label would change its
    // picture.
    kind->setPixmap(KitIcons::symbol(kind->objectName(), 14, kSecondary));
    kind->setFixedWidth(18);
    kind->setAlignment(Qt::AlignCenter);
    line->addWidget(kind);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(QString::fromStdString(file.name));
    name->setFont(EditorTheme::font(12, QFont::Medium));
    // Left to itself QLabel guesses the format, and a file name that looks like markup would be
    // rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("name"));
    texts->addWidget(name);
    auto *meta = secondaryLabel(metaLine(file), 10.5);
    meta->setTextFormat(Qt::PlainText);
    meta->setObjectName(QStringLiteral("meta"));
    texts->addWidget(meta);
    line->addLayout(texts);
    line->addStretch(1);

    // With nothing copied the optional is empty and equals no id, so no row is marked.
    const bool copied = state_.copiedID() == file.id;
    auto *copyButton =
        textButton(LE(copied ? QStringLiteral("コピー済み") : QStringLiteral("リンク")), 11);
    copyButton->setObjectName(QStringLiteral("copy"));
    // The row is rebuilt by what the button does: the work runs once the click has finished.
    connect(copyButton, &QPushButton::clicked, this,
            [this, file] { QTimer::singleShot(0, this, [this, file] { copy(file); }); });
    line->addWidget(copyButton);

    auto *openButton = symbolButton("safari", QStringLiteral("↗"));
    openButton->setObjectName(QStringLiteral("open"));
    // Runs within the click, unlike copy and delete: open() changes no state and does not render,
    // so the button survives it.
    connect(openButton, &QToolButton::clicked, this, [this, file] { open(file); });
    line->addWidget(openButton);

    // The fallback is a translated word, as there is no plain sign for it like the arrow above.
    auto *deleteButton = symbolButton("trash", LE(QStringLiteral("削除")));
    deleteButton->setObjectName(QStringLiteral("delete"));
    connect(deleteButton, &QToolButton::clicked, this,
            [this, file] { QTimer::singleShot(0, this, [this, file] { remove(file); }); });
    line->addWidget(deleteButton);
    return row;
}

} // namespace pictavo
