#include "editor/window/ExportProgressPanel.h"

#include "editor/state/ExportProgressEstimate.h"
#include "editor/window/ExportProgressBar.h"
#include "foundation/Localization.h"
#include "kit/controls/SheetTextButton.h"
#include "kit/theme/EditorTheme.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace pictavo {

namespace {

constexpr int panelWidth = 400, panelHeight = 154, contentWidth = 360;
constexpr int barSteps = 1000;
constexpr int rowSpacing = 6;

// The sheet itself: Escape (QDialog's reject) and a close from the window manager ask to
// cancel and leave it open; only the panel's end() closes it, hiding it for the next export.
class ProgressSheet : public QDialog {
public:
    ProgressSheet(QWidget *parent, std::function<void()> onCancel)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), onCancel_(std::move(onCancel)) {}
    void finish() {
        finishing_ = true;
        close();
        finishing_ = false;
    }

protected:
    void reject() override {
        if (finishing_)
            QDialog::reject();
        else
            onCancel_();
    }
    void closeEvent(QCloseEvent *event) override {
        if (finishing_)
            return QDialog::closeEvent(event);
        event->ignore();
        onCancel_();
    }

private:
    std::function<void()> onCancel_;
    bool finishing_ = false;
};

} // namespace

ExportProgressPanel::ExportProgressPanel(QWidget *window, Hooks hooks)
    : window_(window), hooks_(std::move(hooks)) {}

ExportProgressPanel::~ExportProgressPanel() {
    if (sheet_)
        delete sheet_.data();
}

double ExportProgressPanel::now() const {
    if (hooks_.now)
        return hooks_.now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ExportProgressPanel::build() {
    auto *sheet = new ProgressSheet(window_, [this] { cancelPressed(); });
    sheet->setObjectName(QStringLiteral("exportProgressPanel"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(panelWidth, panelHeight);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, EditorTheme::panelBg());
    palette.setColor(QPalette::WindowText, EditorTheme::text());
    sheet->setPalette(palette);
    sheet->setAutoFillBackground(true);

    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    title_ = new QLabel;
    title_->setFont(EditorTheme::font(13, QFont::DemiBold));
    column->addWidget(title_);

    bar_ = new ExportProgressBar(barSteps);
    bar_->setFixedSize(contentWidth, 6);
    column->addWidget(bar_);

    auto *bottom = new QWidget;
    bottom->setFixedWidth(contentWidth);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    timeLeft_ = new QLabel;
    // The interface fonts' digits are of one width already (Qt 6.4 cannot ask for tabular
    // figures), so the line does not jitter as the numbers change.
    timeLeft_->setFont(EditorTheme::font(11.5));
    QPalette dim = timeLeft_->palette();
    dim.setColor(QPalette::WindowText, EditorTheme::textDim());
    timeLeft_->setPalette(dim);
    // It fills its own background: a new text repaints the line and nothing beneath it.
    timeLeft_->setAutoFillBackground(true);
    row->addWidget(timeLeft_);
    cancel_ = new SheetTextButton(QString());
    QObject::connect(cancel_, &QAbstractButton::clicked, sheet, [this] { cancelPressed(); });
    row->addWidget(cancel_);
    // The title and bar at the top, the time left and the button at the bottom edge.
    column->addStretch(1);
    column->addWidget(bottom);
    sheet_ = sheet;
}

void ExportProgressPanel::show(const std::optional<QString> &title) {
    if (isShown())
        return;
    cancelRequested_ = false;
    startedAt_ = now();
    smoothedRemaining_.reset();
    if (!sheet_)
        build();

    const QString titleText =
        title && !title->isEmpty() ? *title : LE(QStringLiteral("動画を書き出し中…"));
    title_->setText(titleText);
    bar_->setAccessibleName(titleText);
    bar_->setValue(0);
    timeLeft_->setText(LE(QStringLiteral("残り時間を計測中…")));
    // In the language of this opening: the interface's language may have changed since the
    // sheet was built.
    const QString cancelText = LE(QStringLiteral("キャンセル"));
    cancel_->setText(cancelText);
    cancel_->setAccessibleName(cancelText);
    cancel_->setEnabled(true);
    // The line takes all the room beside the button, at a fixed size: a new text, many times
    // an export, repaints the line alone and lays out nothing.
    timeLeft_->setFixedSize(
        contentWidth - cancel_->sizeHint().width() - rowSpacing,
        std::max(QFontMetrics(timeLeft_->font()).height(), cancel_->sizeHint().height()));
    if (window_) {
        const QRect frame = window_->geometry();
        sheet_->move(frame.center() - QPoint(panelWidth / 2, panelHeight / 2));
    }
    shown_ = true;
    sheet_->show();
}

void ExportProgressPanel::update(double fraction) {
    if (!isShown() || !std::isfinite(fraction))
        return;
    bar_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * barSteps)));
    if (cancelRequested_ || !startedAt_)
        return;
    const auto step =
        ExportProgressEstimate::next(smoothedRemaining_, now() - *startedAt_, fraction);
    smoothedRemaining_ = step.smoothed;
    // The label repaints only when its text changes.
    if (step.line && timeLeft_->text() != *step.line)
        timeLeft_->setText(*step.line);
}

void ExportProgressPanel::end() {
    if (isShown()) {
        bar_->setValue(barSteps);
        static_cast<ProgressSheet *>(sheet_.data())->finish();
    }
    shown_ = false;
    startedAt_.reset();
    smoothedRemaining_.reset();
    if (hooks_.relieveMallocPressure)
        hooks_.relieveMallocPressure(1.0);
}

void ExportProgressPanel::cancelPressed() {
    cancelRequested_ = true;
    if (!isShown())
        return;
    cancel_->setEnabled(false);
    timeLeft_->setText(LE(QStringLiteral("キャンセル中…")));
}

} // namespace pictavo
