#include "terminal/view/widgets/TerminalDebugView.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

namespace pictavo::term {

namespace {

QFont debugFont() {
    for (const char *family : {"Lucida Sans Typewriter", "Courier"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSizeF(8);
            return font;
        }
    // Neither is installed on most Linux systems: any fixed-pitch face will do.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8);
    return font;
}

QString threeDigits(std::int64_t n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

TerminalDebugView::TerminalDebugView(QWidget *parent, Terminal &terminal)
    : QWidget(parent), terminal_(terminal), font_(debugFont()), dbg_(new QLabel(this)) {
    placeSummary();
    dbg_->setFont(font_);
    dbg_->setText(QStringLiteral("WAITING"));
    // The height of a "W" in the listing font.
    height_ = QFontMetricsF(font_).boundingRect(QStringLiteral("W")).height();
}

QString TerminalDebugView::summary() const {
    const Buffer &b = terminal_.activeBuffer();
    return QStringLiteral("x: %1 y: %2 yDisp: %3 yBase: %4 clc: %5 startIndex: %6")
        .arg(b.x())
        .arg(b.y())
        .arg(b.yDisp())
        .arg(b.yBase())
        .arg(b.lines().maxLength())
        .arg(b.lines().startIndex());
}

// The summary sits 8 points above the bottom edge.
void TerminalDebugView::placeSummary() {
    dbg_->setGeometry(0, height() - 8 - 14, width(), 14);
}

void TerminalDebugView::resizeEvent(QResizeEvent *) {
    placeSummary();
}

void TerminalDebugView::refresh() {
    dbg_->setText(summary());
    update();
}

QString TerminalDebugView::lineText(const BufferLine *line) const {
    if (!line)
        return QStringLiteral("<empty>");
    QString text;
    for (std::int64_t col = 0; col < terminal_.cols(); ++col) {
        if (line->count() == 0)
            break;
        const CharData &cell = (*line)[std::min(col, line->count() - 1)];
        if (cell.code() == 0) {
            text += QLatin1Char(' ');
        } else {
            const std::u32string c = terminal_.getCharacter(cell);
            text += QString::fromUcs4(c.data(), qsizetype(c.size()));
        }
    }
    return text;
}

std::vector<TerminalDebugView::Row> TerminalDebugView::listing() const {
    Buffer &b = terminal_.activeBuffer();
    CircularBufferLineList &ring = b.lines();
    const std::int64_t n = ring.maxLength();
    std::vector<Row> rows;
    for (std::int64_t i = 0; i < n; ++i) {
        const QString markers =
            QString(i == b.yDisp() ? QStringLiteral("D") : QStringLiteral(" ")) +
            (i == b.yBase() ? QStringLiteral("B") : QStringLiteral(" "));
        const std::int64_t start = ring.startIndex();
        Row row;
        row.storedPrefix = QStringLiteral("[") + threeDigits(i) + QStringLiteral(":") +
                           threeDigits((i + start) % n) + QStringLiteral("]") + markers;
        // Slot i holds the logical line (i − start) mod n.
        const std::int64_t logicalOfSlot = ((i - start) % n + n) % n;
        row.storedText =
            lineText(ring.hasLine(logicalOfSlot) ? ring.line(logicalOfSlot).get() : nullptr);
        row.logicalPrefix = QStringLiteral("[") + threeDigits(i) + QStringLiteral("]") + markers;
        row.logicalText = lineText(&ring[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

void TerminalDebugView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (terminal_.activeBuffer().lines().maxLength() == 0)
        return;
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    const auto rows = listing();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double baseline = height_ * double(i + 2);
        if (baseline - height_ > height())
            break;
        double x = 0;
        // Prefixes in the normal colours (no slot is highlighted), then the text.
        for (const QString &piece : {rows[i].storedPrefix, rows[i].storedText,
                                     rows[i].logicalPrefix, rows[i].logicalText}) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, baseline), piece);
            x += metrics.horizontalAdvance(piece);
        }
    }
}

} // namespace pictavo::term
