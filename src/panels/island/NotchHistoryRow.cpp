/*
 * Builds one row for a file: a thumbnail that opens it, its name above a line with size and age,
 * and a copy button. The constructor lays out the widgets and fills them once, taking the second
 * line from meta(), which joins byteCount() and relativeAge(). Both format through ICU in the
 * interface language, which is read at each call, so rows made after a language change use the new
 * one. A failure in ICU gives plainer or empty text and does not stop the row from being built.
 */
#include "panels/island/NotchHistoryRow.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "panels/island/NotchElidedLabel.h"
#include "panels/island/NotchThumb.h"
#include "panels/island/NotchThumbView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <system_error>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace pictavo {

namespace {

// Made once per interface language, so ICU's locale data is not loaded again for each row of
// every show. Main thread only, as the rows.
icu::Locale interfaceLocale() {
    const std::string tag(AppLanguages::rawValue(L10n::shared().language()));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    return U_FAILURE(status) ? icu::Locale::getEnglish() : locale;
}

icu::RelativeDateTimeFormatter *relativeFormatter() {
    static std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    const icu::Locale locale = interfaceLocale();
    // Creates an empty entry for a locale seen for the first time. If making the formatter fails,
    // the entry stays empty and the next call tries again.
    std::unique_ptr<icu::RelativeDateTimeFormatter> &formatter = formatters[locale.getName()];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            return nullptr;
        formatter = std::move(made);
    }
    return formatter.get();
}

// The difference is negative for a file from the past, and ICU takes the direction from that sign.
// A file 12,000 seconds old gives -12000; the hour is the largest unit that fits, -3.33 is cut to
// -3, and English shows "3 hr. ago". Returns an empty string when ICU fails.
QString relativeAge(std::chrono::system_clock::time_point mtime,
                    std::chrono::system_clock::time_point now) {
    icu::RelativeDateTimeFormatter *formatter = relativeFormatter();
    if (!formatter)
        return {};
    const double seconds = std::chrono::duration<double>(mtime - now).count();
    // The largest unit that is at least one whole, as "3 hr. ago" rather than "10,800 sec. ago".
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Must run from largest to smallest, as the loop stops at the first fit. A month counts as 30
    // days and a year as 365, so 360 days come out as 12 months.
    static constexpr Unit units[] = {{31536000, UDAT_REL_UNIT_YEAR}, {2592000, UDAT_REL_UNIT_MONTH},
                                     {604800, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
                                     {3600, UDAT_REL_UNIT_HOUR},     {60, UDAT_REL_UNIT_MINUTE},
                                     {1, UDAT_REL_UNIT_SECOND}};
    // Stays in place for an age under one second, which no unit fits.
    Unit chosen = units[6];
    for (const Unit &u : units)
        if (std::abs(seconds) >= u.seconds) {
            chosen = u;
            break;
        }
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    // Cut toward zero, not rounded, so that only whole units count: 119 minutes are 1 hour, not 2.
    formatter->formatNumeric(std::trunc(seconds / chosen.seconds), chosen.unit, out, status);
    if (U_FAILURE(status))
        return {};
    // The length is passed because ICU's buffer need not end in a zero.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.getBuffer()), out.length());
}

} // namespace

QString NotchHistoryRow::byteCount(std::uintmax_t bytes) {
    if (bytes < 1000) {
        // The word for bytes, with its plural, in the interface language ("512 バイト").
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(interfaceLocale())
                                            .unit(icu::MeasureUnit::getByte())
                                            .unitWidth(UNUM_UNIT_WIDTH_FULL_NAME)
                                            .formatInt(std::int64_t(bytes), status)
                                            .toString(status);
        if (U_FAILURE(status))
            return QStringLiteral("%1 bytes").arg(bytes);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getBuffer()),
                                  text.length());
    }
    static constexpr const char *units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000;
    int unit = 0;
    // The limit is 999.5 because larger values would round to "1000" without decimals: 999,600
    // bytes show as "1.0 MB", not "1000 KB". Stopping at 3 keeps the index inside the table, so
    // larger sizes stay in TB.
    while (value >= 999.5 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    const int decimals = unit == 0 || value >= 10 ? 0 : 1;
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), units[unit]);
}

QString NotchHistoryRow::meta(const std::filesystem::path &file,
                              std::chrono::system_clock::time_point mtime,
                              std::chrono::system_clock::time_point now) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    // On failure file_size returns the largest possible number, which would show as a huge size in
    // TB; the file counts as empty instead.
    if (ec)
        size = 0;
    const QString prefix = NotchThumb::isMovie(file) ? QStringLiteral("▶ ") : QString();
    return prefix + byteCount(size) + QStringLiteral(" · ") + relativeAge(mtime, now);
}

NotchHistoryRow::NotchHistoryRow(const std::filesystem::path &file,
                                 std::chrono::system_clock::time_point mtime,
                                 NotchTabPanelController &controller, const FileAction &onOpen,
                                 const FileAction &onCopy, QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 8, 0);
    layout->setSpacing(10);

    thumb_ = new NotchThumbView(false, controller, this);
    thumb_->setFixedSize(66, 42);
    // A file without a thumbnail image gets the placeholder, so the row looks complete either way.
    thumb_->setFile(
        file, NotchThumb::image(file, NotchThumb::rowPixels).value_or(NotchThumb::placeholder()));
    thumb_->onClick = onOpen;
    layout->addWidget(thumb_, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new NotchElidedLabel(Qt::ElideMiddle, this);
    name_->setFont(EditorTheme::font(12, QFont::Medium));
    // HexArgb writes the alpha as well, so a translucent theme colour keeps its transparency in
    // the style sheet.
    name_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::text().name(QColor::HexArgb)));
    name_->setFullText(QString::fromStdString(file.filename().string()));
    meta_ = new NotchElidedLabel(Qt::ElideRight, this);
    meta_->setFont(EditorTheme::mono());
    meta_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::textFaint().name(QColor::HexArgb)));
    meta_->setFullText(meta(file, mtime, std::chrono::system_clock::now()));
    // This stretch and the one after the two labels take up the spare height equally, which
    // centres the lines in the fixed-height row.
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(meta_);
    texts->addStretch(1);
    // The stretch factor gives the labels all width left over by the thumbnail and the button;
    // they shorten their text to fit it.
    layout->addLayout(texts, 1);

    copy_ = new QToolButton(this);
    copy_->setAutoRaise(true);
    copy_->setFixedSize(22, 22);
    copy_->setIcon(KitIcons::icon(QStringLiteral("doc.on.doc"), 12, EditorTheme::textDim()));
    copy_->setAccessibleName(LE(QStringLiteral("コピー")));
    copy_->setToolTip(L10n::shared().string("general.copyToClipboard"));
    copy_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The button keeps its own file: a copy after any number of refreshes copies this row's file.
    QObject::connect(copy_, &QToolButton::clicked, copy_, [onCopy, file] {
        // The callback was copied too, as the constructor's reference may be gone by the time of a
        // click. Calling an empty std::function would throw, hence the test.
        if (onCopy)
            onCopy(file);
    });
    layout->addWidget(copy_, 0, Qt::AlignVCenter);
}

} // namespace pictavo
