#include "kit/inspector/IV2Card.h"

#include "foundation/Localization.h"
#include "kit/inspector/IV2.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

// A one-line label that elides at its tail when it gets less room than its text.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(const QString &text) : QLabel(text), full_(text) {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace

IV2Card::IV2Card(const std::optional<QString> &title, const std::optional<QString> &note,
                 double width, double gap, double padX, double padY, QWidget *parent)
    : QWidget(parent), bg_(IV2::cardBG()), border_(IV2::cardBorder()) {
    setFixedWidth(int(std::lround(width)));
    inner_ = new QVBoxLayout(this);
    inner_->setSpacing(int(std::lround(gap)));
    inner_->setContentsMargins(int(padX), int(padY), int(padX), int(padY));
    inner_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (title) {
        headerLabel_ = IV2::groupLabel(*title);
        headerRow_ = new QWidget;
        auto *row = new QHBoxLayout(headerRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(headerLabel_);
        if (note) {
            auto *noteLabel = new ElidingLabel(LE(*note));
            noteLabel->setFont(EditorTheme::font(9));
            noteLabel->setToolTip(LE(*note));
            IV2::setTextColour(noteLabel, IV2::textQuaternary());
            headerNote_ = noteLabel;
            row->addStretch(1);
            row->addWidget(noteLabel, 0, Qt::AlignRight);
            headerLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            headerRow_->setFixedWidth(int(std::lround(width - 2 * padX)));
        }
        inner_->addWidget(headerRow_, 0, Qt::AlignLeft);
    }
}

std::vector<QWidget *> IV2Card::arranged() const {
    std::vector<QWidget *> out;
    for (int i = 0; i < inner_->count(); ++i)
        if (QWidget *w = inner_->itemAt(i)->widget())
            out.push_back(w);
    return out;
}

void IV2Card::setRows(const std::vector<QWidget *> &rows) {
    for (QWidget *w : arranged()) {
        if (w == headerRow_)
            continue;
        inner_->removeWidget(w);
        w->setParent(nullptr);
    }
    for (QWidget *row : rows) {
        if (!row)
            continue;
        inner_->addWidget(row, 0, Qt::AlignLeft);
    }
}

void IV2Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, bg_);
    p.setPen(QPen(border_, 1));
    p.drawPath(path);
}

} // namespace pictavo
