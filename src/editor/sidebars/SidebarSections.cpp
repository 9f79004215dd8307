/*
 * Builds the fixed-height pieces a sidebar stacks and turns a show-more button into a progress
 * sign. The row functions share one layout helper and return a new widget without a parent, so the
 * caller has to place it in a layout or give it an owner. The spinner runs by itself once created:
 * a timer advances its step and each repaint derives the spoke shades from that step.
 */
#include "editor/sidebars/SidebarSections.h"

#include "foundation/Localization.h"
#include "kit/hosting/FillView.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace pictavo::SidebarSections {

namespace {

QLabel *sidebarCaption(const QString &text) {
    auto *label = new QLabel(text);
    QFont font = EditorTheme::font(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, EditorTheme::textFaint());
    label->setPalette(pal);
    return label;
}

// Constructing the layout with the row installs it there, so widgets added later become children
// of the row and are deleted with it. Margins are zero above and below because the callers fix the
// height.
QHBoxLayout *sidebarRowLayout(QWidget *row, int left, int right) {
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(left, 0, right, 0);
    l->setSpacing(0);
    return l;
}

// A small indeterminate spinner: twelve spokes turning.
class ShowMoreSpinner : public QWidget {
public:
    explicit ShowMoreSpinner(QWidget *parent) : QWidget(parent) {
        setFixedSize(16, 16);
        // Mouse events pass through to whatever lies under the spinner.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
        // Twelve steps of 80 ms make one turn in 0.96 s. The timer is a child of the widget and
        // ends with it.
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            QColor c = EditorTheme::textDim();
            // Opacity runs from 0.15 to 1.0 around the circle. At step 0 spoke 0 gets 0.15 and
            // spoke 11 gets 1.0; at step 1 the remainder for spoke 0 is 11, so the full shade has
            // moved on to it.
            c.setAlphaF(float(0.15 + 0.85 * ((i + 12 - step_) % 12) / 11.0));
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -3.5), QPointF(0, -7));
            p.rotate(30);
        }
    }

private:
    int step_ = 0;
};

} // namespace

QWidget *folderNavRow(SidebarFolderRow *back, std::function<void()> plus) {
    auto *row = new QWidget;
    row->setFixedHeight(28);
    QHBoxLayout *l = sidebarRowLayout(row, 0, 2);
    l->setSpacing(2);
    l->addWidget(back, 1, Qt::AlignVCenter);
    l->addWidget(new SidebarPlusButton(std::move(plus)), 0, Qt::AlignVCenter);
    return row;
}

QWidget *folderSectionHeader(std::function<void()> plus) {
    auto *row = new QWidget;
    row->setFixedHeight(22);
    QHBoxLayout *l = sidebarRowLayout(row, 8, 2);
    l->addWidget(sidebarCaption(LE(QStringLiteral("フォルダ"))), 0, Qt::AlignVCenter);
    l->addStretch(1);
    l->addWidget(new SidebarPlusButton(std::move(plus)), 0, Qt::AlignVCenter);
    return row;
}

QWidget *sectionLabel(const QString &caption) {
    auto *row = new QWidget;
    row->setFixedHeight(16);
    QHBoxLayout *l = sidebarRowLayout(row, 8, 0);
    l->addWidget(sidebarCaption(caption), 0, Qt::AlignVCenter);
    l->addStretch(1);
    return row;
}

QWidget *sectionDivider() {
    auto *row = new QWidget;
    row->setFixedHeight(1);
    QHBoxLayout *l = sidebarRowLayout(row, 4, 4);
    auto *line = new FillView;
    line->fill = EditorTheme::hair();
    line->setFixedHeight(1);
    l->addWidget(line);
    return row;
}

void spinnerizeShowMore(QAbstractButton *button) {
    if (!button)
        return;
    button->setText(QString());
    button->setEnabled(false);
    auto *spinner = new ShowMoreSpinner(button);
    // The centre is computed once from the button's present size, so the button should have its
    // final size before this call.
    spinner->move((button->width() - spinner->width()) / 2,
                  (button->height() - spinner->height()) / 2);
    spinner->show();
}

} // namespace pictavo::SidebarSections
