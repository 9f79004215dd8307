#pragma once

#include "cloud/CloudFiles.h"
#include "cloud/history/CloudHistoryState.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace pictavo {

// The cloud history window's content: the personal space's files, each with its link, open and
// delete buttons, and below them the storage used with a reload button. It lists when it comes
// on screen and when asked to; a delete is confirmed first. Main thread.
class CloudHistoryView : public QWidget {
public:
    // Where the view reaches the world; live() is the cloud, the clipboard, the browser and the
    // delete question.
    struct Services {
        std::function<void(std::function<void(CloudFiles::Result<CloudFiles::Listing>)>)> list;
        std::function<void(const std::string &id,
                           std::function<void(CloudFiles::Result<CloudFiles::Nothing>)>)>
            remove;
        std::function<void(const QString &)> copyText;
        std::function<bool(const std::string &url)> openURL;
        std::function<bool(QWidget *parent)> confirmDelete;
        static Services live();
    };

    // How long a row's button reads "コピー済み" after its link was copied.
    static constexpr int copiedMilliseconds = 1500;

    explicit CloudHistoryView(Services services = Services::live(), QWidget *parent = nullptr);

    const CloudHistoryState &state() const { return state_; }

    void load();
    void copy(const CloudFile &file);
    // Opens only an https link; false when the link is of another kind or nothing opened it.
    bool open(const CloudFile &file);
    // Asks first; nothing happens unless the user chooses to delete.
    void remove(const CloudFile &file);

    // Parts the tests and the window read.
    QListWidget *list() const { return list_; }
    QLabel *usageLabel() const { return usage_; }
    QLabel *errorLabel() const { return errorText_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *makeRow(const CloudFile &file);

    Services services_;
    CloudHistoryState state_;
    QStackedWidget *content_ = nullptr;
    QListWidget *list_ = nullptr;
    QLabel *errorText_ = nullptr;
    QLabel *usage_ = nullptr;
};

} // namespace pictavo
