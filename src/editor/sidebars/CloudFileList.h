#pragma once

#include "kit/rows/CloudFileRowView.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

// The file rows of the cloud sidebar, kept from one rebuild to the next: a rebuild over the same
// listing takes each file's row back instead of building it again, and the column places the
// rows itself (every row has the same height), so a folder of a thousand files costs a pass over
// its rows, not a thousand new widgets and a layout of them. The owner marks it kept across the
// sidebar's rebuilds and puts it back into the sidebar's stack on each one. Main thread.
class CloudFileList : public QWidget {
public:
    explicit CloudFileList(QWidget *parent = nullptr);

    // The row of file `id` built from these texts: the kept one when it shows exactly them,
    // else a new one in its place.
    CloudFileRowView *row(const std::string &id, const QString &url, const QString &name,
                          const QString &meta, const QString &icon, bool video);
    // Shows these rows, in this order, one under the other; every other kept row is hidden.
    void arrange(const std::vector<CloudFileRowView *> &shown);
    // The rows of files no longer listed go.
    void keepOnly(const std::set<std::string> &listed);
    void clear();
    // Rows built since the list was made (a reused row builds none).
    int built() const { return built_; }

private:
    void discard(CloudFileRowView *row);

    std::map<std::string, QPointer<CloudFileRowView>> kept_;
    int built_ = 0;
};

} // namespace pictavo
