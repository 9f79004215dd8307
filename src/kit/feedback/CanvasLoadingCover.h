#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace pictavo {

class Spinner;

// The one cover laid over an editor's canvas area while a document loads: black at 45 %, a
// spinner and a line of text (12.5 points) in its middle. Every wait of the canvas (a download,
// an opening file, a movie getting ready) shows the same cover: asking again only changes its
// text. It follows its host's size and swallows the pointer while shown. Main thread.
class CanvasLoadingCover : public QWidget {
public:
    // The host's cover with `text`, made when there is none.
    static CanvasLoadingCover *cover(QWidget *host, const QString &text);
    // The host's cover, if one is shown.
    static CanvasLoadingCover *of(QWidget *host);
    // Takes the host's cover away (nothing when there is none).
    static void remove(QWidget *host);

    QString text() const;
    QLabel *label() const { return label_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    explicit CanvasLoadingCover(QWidget *host);
    QLabel *label_ = nullptr;
    Spinner *spinner_ = nullptr;
};

} // namespace pictavo
