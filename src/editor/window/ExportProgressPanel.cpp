#include "editor/window/ExportProgressPanel.h"

#include "editor/state/ExportProgressEstimate.h"
#include "foundation/Localization.h"
#include "kit/controls/SheetTextButton.h"
#include "kit/theme/EditorTheme.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace pictavo {

namespace {

constexpr int panelWidth = 400, panelHeight = 154, contentWidth = 360;
constexpr int barSteps = 1000;

// The sheet itself: Escape (QDialog's reject) and a close from the window manager ask to
// cancel and leave it open; only the panel's end() closes it.
class ProgressSheet : public QDialog {
public:
    ProgressSheet(QWidget *parent, std::function<void()> onCancel)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), onCancel_(std::move(onCancel)) {}
    void finish() {
        finishing_ = true;
        close();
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
    if (dialog_)
        delete dialog_.data();
}

double ExportProgressPanel::now() const {
    if (hooks_.now)
        return hooks_.now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ExportProgressPanel::show(const std::optional<QString> &title) {
    if (dialog_)
        return;
    cancelRequested_ = false;
    startedAt_ = now();
    smoothedRemaining_.reset();

    auto *sheet = new ProgressSheet(window_, [this] { cancelPressed(); });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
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
    const QString titleText =
        title && !title->isEmpty() ? *title : LE(QStringLiteral("動画を書き出し中…"));
    title_ = new QLabel(titleText);
    title_->setFont(EditorTheme::font(13, QFont::DemiBold));
    title_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::text().name(QColor::HexArgb)));
    column->addWidget(title_);

    bar_ = new QProgressBar;
    bar_->setRange(0, barSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedSize(contentWidth, 6);
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: "
                       "3px; } QProgressBar::chunk { background: %2; "
                       "border-radius: 3px; }")
            .arg(EditorTheme::track().name(QColor::HexArgb),
                 EditorTheme::accent().name(QColor::HexArgb)));
    bar_->setAccessibleName(titleText);
    column->addWidget(bar_);

    auto *bottom = new QWidget;
    bottom->setFixedWidth(contentWidth);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    timeLeft_ = new QLabel(LE(QStringLiteral("残り時間を計測中…")));
    // The interface fonts' digits are of one width already (Qt 6.4 cannot ask for tabular
    // figures), so the line does not jitter as the numbers change.
    timeLeft_->setFont(EditorTheme::font(11.5));
    timeLeft_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::textDim().name(QColor::HexArgb)));
    row->addWidget(timeLeft_);
    row->addStretch(1);
    cancel_ = new SheetTextButton(LE(QStringLiteral("キャンセル")));
    cancel_->setAccessibleName(LE(QStringLiteral("キャンセル")));
    QObject::connect(cancel_, &QAbstractButton::clicked, sheet, [this] { cancelPressed(); });
    row->addWidget(cancel_);
    // The title and bar at the top, the time left and the button at the bottom edge.
    column->addStretch(1);
    column->addWidget(bottom);

    if (window_) {
        const QRect frame = window_->geometry();
        sheet->move(frame.center() - QPoint(panelWidth / 2, panelHeight / 2));
    }
    dialog_ = sheet;
    sheet->show();
}

void ExportProgressPanel::update(double fraction) {
    if (!std::isfinite(fraction))
        return;
    if (bar_)
        bar_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * barSteps)));
    if (cancelRequested_ || !startedAt_)
        return;
    const auto step =
        ExportProgressEstimate::next(smoothedRemaining_, now() - *startedAt_, fraction);
    smoothedRemaining_ = step.smoothed;
    // The label repaints only when its text changes.
    if (step.line && timeLeft_ && timeLeft_->text() != *step.line)
        timeLeft_->setText(*step.line);
}

void ExportProgressPanel::end() {
    if (bar_)
        bar_->setValue(barSteps);
    if (dialog_)
        static_cast<ProgressSheet *>(dialog_.data())->finish();
    dialog_ = nullptr;
    bar_ = nullptr;
    title_ = nullptr;
    timeLeft_ = nullptr;
    cancel_ = nullptr;
    startedAt_.reset();
    smoothedRemaining_.reset();
    if (hooks_.relieveMallocPressure)
        hooks_.relieveMallocPressure(1.0);
}

void ExportProgressPanel::cancelPressed() {
    cancelRequested_ = true;
    if (cancel_)
        cancel_->setEnabled(false);
    if (timeLeft_)
        timeLeft_->setText(LE(QStringLiteral("キャンセル中…")));
}

} // namespace pictavo
