/*
 * Carries a click in the library sidebar through to the file operation. targets picks the files,
 * contextMenu stores them as URLs in each item's data, and a triggered item reads them back and
 * passes them to HistoryStore, the library or LibraryUpload. An object of this class may be gone
 * by then, so items hold a guarded pointer to the sidebar and make a new object when they run.
 * Duplicating, deleting and folder changes reload the sidebar afterwards. The static hooks are
 * shared by all objects and can take over toasts, dialogs and menus.
 */
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/CloudSignInPrompt.h"

#include "document/library/CaptureFiles.h"
#include "document/library/HistoryStore.h"
#include "document/payload/CapturedImage.h"
#include "editor/sidebars/HistoryMenuCommands.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "editor/sidebars/LibraryUpload.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace pictavo {

namespace {

bool hasVideoTarget(const std::vector<std::filesystem::path> &files) {
    return std::any_of(files.begin(), files.end(), [](const std::filesystem::path &f) {
        std::string ext = f.extension().string();
        // The extension comes with its dot and in the file's own case, so "Clip.MP4" is looked up
        // as "mp4".
        if (!ext.empty())
            ext.erase(0, 1);
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes; hence the unsigned char.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return CaptureFiles::isVideoExtension(ext);
    });
}

// Hands a dialog to the hook once it waits for its answer.
void offerToHook(QDialog &dialog) {
    if (!LibraryFileOps::hooks().dialogShown)
        return;
    QPointer<QDialog> shown(&dialog);
    // The zero timer fires once exec runs the dialog's event loop, so the hook can answer a dialog
    // that is already waiting. With the dialog as context, the call is dropped if the dialog goes
    // first. The hook is looked up again because it may have been cleared meanwhile.
    QTimer::singleShot(0, &dialog, [shown] {
        if (shown && LibraryFileOps::hooks().dialogShown)
            LibraryFileOps::hooks().dialogShown(*shown);
    });
}

} // namespace

bool LibraryFileOps::confirmDeletion(QMessageBox &box) {
    QPushButton *remove = box.addButton(LE(QStringLiteral("削除")), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.setEscapeButton(cancel);
    offerToHook(box);
    box.exec();
    // Every way out other than the delete button, Escape included, counts as a refusal.
    return box.clickedButton() == remove;
}

namespace {

// A counted title for several targets, the plain one for one.
QString countedTitle(std::size_t n, const char *one, const char *many) {
    return n == 1 ? LE(QString::fromUtf8(one)) : LE(QString::fromUtf8(many), int(n));
}

} // namespace

LibraryFileOps::Hooks &LibraryFileOps::hooks() {
    static Hooks h;
    return h;
}

void LibraryFileOps::toast(const QString &message, double seconds) {
    if (hooks().toast)
        hooks().toast(message, seconds);
    else
        Toast::show(message, seconds);
}

// The counterpart of HistoryMenuCommands::filesOf, with which the menu actions read the list back.
QVariant LibraryFileOps::filesData(const std::vector<Path> &files) {
    QList<QUrl> urls;
    for (const Path &f : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    return QVariant::fromValue(urls);
}

std::vector<LibraryFileOps::Path> LibraryFileOps::targets(const Path &clicked) const {
    const auto &selection = sidebar_.multiSelection;
    if (!selection.count(clicked))
        return {clicked};
    std::vector<Path> out;
    // Walking the listing instead of the selection gives display order and leaves out selected
    // files that are not listed. With a, b, c shown and c and a selected, a click on c acts on a,
    // then c; a click on b acts on b alone.
    for (const Path &u : sidebar_.urls())
        if (selection.count(u))
            out.push_back(u);
    return out;
}

QMenu *LibraryFileOps::contextMenu(const std::vector<Path> &targets, QWidget *parent) {
    auto *menu = new QMenu(parent);
    const std::size_t n = targets.size();
    const QVariant data = filesData(targets);
    QPointer<HistorySidebar> owner(&sidebar_);
    // Each item carries the file list itself, so a selection changed while the menu is open does
    // not alter what the item acts on. The action is also the connection's context, so the handler
    // goes with it.
    const auto add = [&](const QString &title, std::function<void(const QVariant &)> run) {
        QAction *a = menu->addAction(title);
        a->setData(data);
        QObject::connect(a, &QAction::triggered, a, [a, run = std::move(run)] { run(a->data()); });
    };
    add(countedTitle(n, "複製", "%d件を複製"), [owner](const QVariant &d) {
        if (owner)
            LibraryFileOps(*owner).menuDuplicate(d, true);
    });
    // One video among the targets is enough for this item, which then copies all of them without
    // their sidecars.
    if (hasVideoTarget(targets))
        add(countedTitle(n, "動画のみ複製", "%d件を動画のみ複製"), [owner](const QVariant &d) {
            if (owner)
                LibraryFileOps(*owner).menuDuplicate(d, false);
        });
    add(countedTitle(n, "削除…", "%d件を削除…"), [owner](const QVariant &d) {
        if (owner)
            LibraryFileOps(*owner).menuDelete(d);
    });
    menu->addSeparator();
    add(countedTitle(n, "パスをコピー", "%d件のパスをコピー"), [](const QVariant &d) {
        HistoryMenuCommands::historyMenuCopyPath(d, &LibraryFileOps::toast);
    });
    add(LE(QStringLiteral("フォルダを開く")),
        [](const QVariant &d) { HistoryMenuCommands::historyMenuRevealInFinder(d); });
    menu->addSeparator();
    // Starts at the save folder with depth 0. Being a child of the menu, the submenu is deleted
    // with it; addMenu alone would not take ownership.
    QMenu *move = folderMoveMenu(std::nullopt, targets, 0, menu);
    move->setTitle(countedTitle(n, "移動", "%d件を移動"));
    menu->addMenu(move);
    menu->addSeparator();
    add(countedTitle(n, "クラウドへアップロード", "%d件をクラウドへアップロード"),
        [owner](const QVariant &d) {
            if (owner)
                LibraryFileOps(*owner).menuUpload(d);
        });
    return menu;
}

QMenu *LibraryFileOps::folderMoveMenu(const std::optional<std::string> &under,
                                      const std::vector<Path> &targets, int depth,
                                      QWidget *parent) {
    auto *menu = new QMenu(parent);
    const QVariant files = filesData(targets);
    QPointer<HistorySidebar> owner(&sidebar_);
    const auto moveItem = [&](QMenu *into, const QString &title,
                              const std::optional<std::string> &path) {
        QAction *a = into->addAction(title);
        // A pair of destination and files, in the order menuMove expects. An invalid variant
        // stands for the save folder itself, since an empty optional has no string to store.
        a->setData(QVariantList{path ? QVariant(QString::fromStdString(*path)) : QVariant(), files});
        QObject::connect(a, &QAction::triggered, a, [a, owner] {
            if (owner)
                LibraryFileOps(*owner).menuMove(a->data());
        });
        return a;
    };
    moveItem(menu, under ? LE(QStringLiteral("このフォルダへ")) : LE(QStringLiteral("保存先フォルダへ")),
             under);
    const auto names = HistoryStore::subfolders(under);
    if (!names.empty())
        menu->addSeparator();
    const QIcon folderIcon = KitIcons::icon(QStringLiteral("folder"), 14, EditorTheme::textDim());
    for (const std::string &name : names) {
        // An empty parent counts as the top, so no path begins with a slash: "May" under "2024"
        // becomes "2024/May", and at the top it stays "May".
        const std::string path = !under || under->empty() ? name : *under + "/" + name;
        const QString title = QString::fromStdString(name);
        // Menus at depths 0 to 2 open a submenu for a folder that has subfolders. A menu at depth
        // 3 lists its folders as plain items, which bounds both the nesting and the number of
        // folders read while building.
        if (depth <= moveMenuDeepest && !HistoryStore::subfolders(path).empty()) {
            QMenu *sub = folderMoveMenu(path, targets, depth + 1, menu);
            sub->setTitle(title);
            sub->setIcon(folderIcon);
            menu->addMenu(sub);
        } else {
            moveItem(menu, title, path)->setIcon(folderIcon);
        }
    }
    return menu;
}

void LibraryFileOps::showContextMenu(const Path &clicked, const QPoint &globalPos) {
    QMenu *menu = contextMenu(targets(clicked), sidebar_.scroll());
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (hooks().menuShown) {
        hooks().menuShown(*menu);
        // A menu given to the hook is not popped up here, so it is deleted explicitly. The hook
        // must not keep the reference after it returns.
        menu->deleteLater();
        return;
    }
    menu->popup(globalPos);
}

void LibraryFileOps::menuDuplicate(const QVariant &represented, bool includeSidecars) {
    if (const auto files = HistoryMenuCommands::filesOf(represented))
        duplicate(*files, includeSidecars);
}

void LibraryFileOps::menuDelete(const QVariant &represented) {
    if (const auto files = HistoryMenuCommands::filesOf(represented))
        deleteHistoryFiles(*files);
}

void LibraryFileOps::menuUpload(const QVariant &represented) {
    if (const auto files = HistoryMenuCommands::filesOf(represented))
        upload(*files);
}

void LibraryFileOps::menuMove(const QVariant &represented) {
    if (represented.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList pair = represented.toList();
    if (pair.size() != 2)
        return;
    const auto files = HistoryMenuCommands::filesOf(pair[1]);
    if (!files)
        return;
    std::optional<std::string> path;
    // Anything but a string leaves the path empty, which means the save folder; this is how the
    // invalid variant from folderMoveMenu comes back.
    if (pair[0].typeId() == QMetaType::QString)
        path = pair[0].toString().toStdString();
    sidebar_.library().moveFiles(*files, path);
}

void LibraryFileOps::duplicate(const std::vector<Path> &files, bool includeSidecars) {
    int made = 0, failed = 0;
    for (const Path &f : files)
        (HistoryStore::duplicate(f, includeSidecars) ? made : failed) += 1;
    // Comes before the failure check because some copies may exist even when others failed. With
    // three files and one failure, the new copies appear and the toast speaks only of the one.
    sidebar_.reload();
    // Only copies that exist are counted as made.
    if (failed > 0) {
        toast(LE(QStringLiteral("%d件を複製できませんでした"), failed), 2.0);
        return;
    }
    // Reached with nothing made and nothing failed, so the list was empty.
    if (made == 0)
        return;
    toast(includeSidecars ? countedTitle(std::size_t(made), "複製しました", "%d件を複製しました")
                          : countedTitle(std::size_t(made), "動画のみ複製しました",
                                         "%d件を動画のみ複製しました"),
          2.0);
}

void LibraryFileOps::deleteHistoryFiles(const std::vector<Path> &files) {
    if (files.empty())
        return;
    QMessageBox box(QMessageBox::Warning, QString(),
                    files.size() == 1
                        ? LE(QStringLiteral("このスクリーンショットを削除しますか？"))
                        : LE(QStringLiteral("%d件のスクリーンショットを削除しますか？"),
                             int(files.size())));
    box.setInformativeText(
        files.size() == 1
            ? LE(QStringLiteral("「%@」を保存先から削除します。元に戻せません。"),
                 QString::fromStdString(files.front().filename().string()))
            : LE(QStringLiteral("選択した %d 件を保存先から削除します。元に戻せません。"),
                 int(files.size())));
    box.setWindowModality(Qt::ApplicationModal);
    if (!confirmDeletion(box))
        return;

    // A reference to the window's own record of its open file, so the reset below changes the
    // window and not a copy.
    auto &current = sidebar_.window().libraryFile();
    const bool openDeleted =
        current && std::find(files.begin(), files.end(), *current) != files.end();
    // Done before the files are moved, so the window no longer names a document that is about to
    // go. openDeleted keeps the answer for the steps after the reload.
    if (openDeleted)
        current.reset();
    for (const Path &f : files)
        HistoryStore::trash(f);
    // Otherwise a later multi-file action could still count the deleted files as selected.
    for (const Path &f : files)
        sidebar_.multiSelection.erase(f);
    // The listing shown still holds the deleted files: the next file is found in it.
    const std::vector<Path> shown = sidebar_.urls();
    sidebar_.reload();
    if (!openDeleted)
        return;
    std::optional<Path> next;
    // Takes the first remaining file from the top of the listing, not the neighbour of the deleted
    // one: with a, b, c, d shown and c deleted, a is opened.
    for (const Path &u : shown)
        if (std::find(files.begin(), files.end(), u) == files.end()) {
            next = u;
            break;
        }
    const HistorySidebar::Window &window = sidebar_.window();
    // Nothing remains to show in place of the deleted document, so its window closes.
    if (!next) {
        window.close();
        return;
    }
    if (HistoryStore::isEditableAsVideo(*next)) {
        window.openVideo(*next);
        return;
    }
    // A capture that cannot be loaded closes the window as well; later files are not tried.
    const auto capture = CapturedImage::load(*next);
    if (!capture) {
        window.close();
        return;
    }
    window.loadCapture(*capture, *next);
}

std::optional<QString> LibraryFileOps::askFolderName(QWidget *parent, const QString &where) {
    // Lives on the stack for the length of exec. The layout makes the labels, field and buttons
    // its children, so they are deleted with it.
    QDialog sheet(parent);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setObjectName(QStringLiteral("newFolderSheet"));
    auto *l = new QVBoxLayout(&sheet);
    auto *message = new QLabel(LE(QStringLiteral("新規フォルダ")));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    l->addWidget(message);
    l->addWidget(new QLabel(where));
    auto *field = new QLineEdit;
    field->setPlaceholderText(LE(QStringLiteral("フォルダ名")));
    field->setFixedSize(220, 24);
    l->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    QPushButton *create = buttons->addButton(LE(QStringLiteral("作成")), QDialogButtonBox::AcceptRole);
    buttons->addButton(LE(QStringLiteral("キャンセル")), QDialogButtonBox::RejectRole);
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    l->addWidget(buttons);
    field->setFocus();
    offerToHook(sheet);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returned as typed, even when empty; only cancelling gives no value.
    return field->text();
}

void LibraryFileOps::promptNewFolder() {
    const auto sub = HistoryStore::currentSubfolder();
    // The sheet runs an event loop in which the sidebar can be destroyed. After it, only this
    // pointer may be used, not sidebar_.
    QPointer<HistorySidebar> owner(&sidebar_);
    const auto typed = askFolderName(
        sidebar_.editorWindow(),
        sub && !sub->empty()
            ? LE(QStringLiteral("「%@」の中に作成します。"), QString::fromStdString(*sub))
            : LE(QStringLiteral("保存先フォルダの中に作成します。")));
    if (!typed || !owner)
        return;
    if (!HistoryStore::createSubfolder(typed->toStdString()))
        toast(LE(QStringLiteral("フォルダを作成できませんでした")), 2.0);
    // Runs after a failed creation too, so the listing is read afresh either way.
    owner->library().invalidate();
    owner->reload();
}

void LibraryFileOps::deleteFolderPressed(int index) {
    const auto &names = sidebar_.library().displayedFolderNames();
    // The index comes from the displayed list; one outside it is ignored.
    if (index < 0 || index >= int(names.size()))
        return;
    // Copied, because names refers to the library's own list, which may change while the question
    // is open.
    const std::string name = names[std::size_t(index)];
    QMessageBox box(
        QMessageBox::Warning, QString(),
        LE(QStringLiteral("フォルダ「%@」を削除しますか？"), QString::fromStdString(name)),
        QMessageBox::NoButton, sidebar_.editorWindow());
    box.setInformativeText(LE(QStringLiteral("中のファイルごとゴミ箱へ移動します。")));
    box.setWindowModality(Qt::WindowModal);
    QPointer<HistorySidebar> owner(&sidebar_);
    if (!confirmDeletion(box) || !owner)
        return;
    HistoryStore::removeSubfolder(name);
    owner->library().invalidate();
    owner->reload();
}

void LibraryFileOps::upload(const std::vector<Path> &files) {
    const auto &sidebarHooks = HistorySidebar::hooks();
    const auto token = sidebarHooks.cloudToken ? sidebarHooks.cloudToken() : std::nullopt;
    // The token is only tested for presence here and is not handed on. Without it, or without an
    // installed uploader, the user gets the sign-in prompt and no upload starts.
    if (!token || !hooks().uploader) {
        CloudSignInPrompt::promptCloudSignIn();
        return;
    }
    // A file whose upload runs already is not sent twice; nothing left: nothing to say.
    const std::vector<Path> waiting = LibraryUpload::notRunning(files);
    if (waiting.empty())
        return;
    toast(LE(QStringLiteral("アップロード中…")), 15.0);
    // Uploads can outlast the sidebar, so the callback holds a guarded pointer. Outside team mode,
    // or once the sidebar is gone, the destination is the personal space.
    QPointer<HistorySidebar> owner(&sidebar_);
    LibraryUpload::Callbacks callbacks;
    // The destination is read when each file's turn comes: the space browsed at that moment.
    callbacks.destination = [owner] {
        if (owner && owner->mode() == SidebarMode::team)
            return LibraryUpload::Destination{CloudFilesSpace::team, HistoryStore::teamSubfolder()};
        return LibraryUpload::Destination{CloudFilesSpace::personal,
                                          HistoryStore::cloudSubfolder()};
    };
    callbacks.toast = &LibraryFileOps::toast;
    callbacks.copyText = [](const QString &text) { Clipboard::copyText(text); };
    LibraryUpload::start(hooks().uploader, waiting, std::move(callbacks));
}

} // namespace pictavo
