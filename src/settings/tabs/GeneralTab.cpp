/*
 * Builds the general settings page and handles the two choices that reach beyond a stored value:
 * the language and the export folder. Picking a language applies the choice, then asks after a
 * short delay whether to relaunch; a yes starts a new instance through Relaunch and quits this
 * one. Picking a folder stores it, refreshes the settings and tells the history's listeners. Both
 * dialogs sit behind replaceable functions, so the flow around them can run without opening a
 * window. The other rows read and write the shared settings directly.
 */
#include "settings/tabs/GeneralTab.h"

#include "settings/LanguageChoice.h"

#include "document/library/HistoryStore.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/NotificationCenter.h"
#include "settings/LanguageChoice.h"
#include "settings/SettingsBridge.h"
#include "settings/SettingsSidebar.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/GeneralOptions.h"
#include "settings/logic/Relaunch.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace pictavo {

namespace {

using SettingsStyle::text;

} // namespace

// Returns a reference to the one function used for the whole process, so assigning to it replaces
// the dialog for every later call. It answers true for a relaunch now.
std::function<bool()> &GeneralTab::relaunchQuestion() {
    static std::function<bool()> ask = [] {
        QMessageBox box;
        box.setIcon(QMessageBox::Information);
        box.setText(text("lang.relaunchTitle"));
        box.setInformativeText(text("lang.relaunchBody"));
        QPushButton *now = box.addButton(text("lang.relaunchNow"), QMessageBox::AcceptRole);
        QPushButton *later = box.addButton(text("lang.relaunchLater"), QMessageBox::RejectRole);
        box.setDefaultButton(now);
        // Escape and closing the window count as "later", so only a press of the first button, or
        // Enter on it as the default, relaunches.
        box.setEscapeButton(later);
        box.exec();
        return box.clickedButton() == now;
    };
    return ask;
}

// Replaceable in the same way as relaunchQuestion(). It takes the folder to start in and returns
// the chosen one, or an empty string when the dialog is cancelled.
std::function<QString(const QString &)> &GeneralTab::folderChooser() {
    static std::function<QString(const QString &)> choose = [](const QString &start) {
        QFileDialog dialog(nullptr, QString(), start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, text("common.select"));
        // The selection is checked before first() is used, which must not be called on an empty
        // list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    return choose;
}

void GeneralTab::offerRelaunchForLanguageChange() {
    // The delay lets the dropdown's handler return before a modal dialog opens. The timer hangs on
    // qApp and captures nothing, so it does not depend on the page still existing.
    QTimer::singleShot(150, qApp, [] {
        if (!relaunchQuestion()())
            return;
        // Run again from an argument vector, after this process has gone; never a shell.
        if (!Relaunch::runDetachedAfter(Relaunch::selfArgv(), 0.6))
            DebugLog::log("relaunch: could not start the new instance");
        QCoreApplication::quit();
    });
}

void GeneralTab::chooseLanguage(const QString &code) {
    // Chosen before the question is asked, so answering "later" does not take the choice back.
    LanguageChoice::choose(code);
    offerRelaunchForLanguageChange();
}

GeneralTab::GeneralTab(QWidget *parent) : SettingsPage(14, parent) {
    Settings &s = Settings::shared();

    auto *first = new SettingsCard(this);
    auto *language = new PVDropdown<QString>(
        GeneralOptions::languageOptions(),
        [] {
            // With no stored language the current value is the empty code.
            return QString::fromStdString(
                Settings::shared().defaults().string("languageCode").value_or(""));
        },
        [](const QString &code) { chooseLanguage(code); }, this);
    fitDropdown(language, 200);
    // The width is fitted again after each refresh, because the text shown may have changed
    // length.
    addRefresher([language] {
        language->refresh();
        fitDropdown(language, 200);
    });
    first->addRow(new SettingsRow(text("general.language"), {}, language));
    // The state is read from the login item itself, not from a stored setting. When a change
    // fails, the reason is put into the toast's text.
    first->addRow(new SettingsRow(
        text("general.launchAtLogin"), {},
        boundSwitch(
            [] { return LoginItem::isEnabled(); },
            [](bool on) {
                std::string why;
                if (!LoginItem::setEnabled(on, &why))
                    Toast::show(
                        text("general.loginItemFailed").replace("%@", QString::fromStdString(why)),
                        2.0);
            })));
    // No "Keep in Dock" row: X11 taskbars list windows, not programs, so the program has no icon
    // of its own to keep there once its windows are closed.
    first->addRow(
        new SettingsRow(text("general.playSounds"), {}, defaultsSwitch("playSounds", true)));
    first->addRow(new SettingsRow(LE("ターミナルの AI 通知"),
                                  LE("入力待ち・処理完了をデスクトップ通知で知らせます"),
                                  defaultsSwitch("terminalNotifications", true)));
    add(first);

    auto *second = new SettingsCard(this);
    auto *location = new QWidget(this);
    auto *locRow = new QHBoxLayout(location);
    locRow->setContentsMargins(0, 0, 0, 0);
    locRow->setSpacing(8);
    path_ = new QLabel(location);
    QFont mono = SettingsStyle::font(11);
    // The style hint guides the choice of a substitute when no family called "monospace" is found.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    path_->setFont(mono);
    path_->setMaximumWidth(140);
    path_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = path_->palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    path_->setPalette(pal);
    // Shows the folder shortened in the middle, so the start and the end of the path stay
    // readable, with the full path as tooltip. The 140 matches the label's maximum width, and the
    // font must be set before this runs because the text is measured with it.
    auto showPath = [this] {
        const QString full = QString::fromStdString(Settings::shared().exportDirectory().string());
        path_->setToolTip(full);
        path_->setText(path_->fontMetrics().elidedText(full, Qt::ElideMiddle, 140));
    };
    showPath();
    // Run once above for the first display and registered here so that a later refresh shows a
    // changed folder.
    addRefresher(showPath);
    auto *change = new PVPillButton(
        text("common.change"), false, [this] { chooseExportLocation(); }, location);
    change->setFixedHeight(26);
    locRow->addWidget(path_);
    locRow->addWidget(change);
    second->addRow(new SettingsRow(text("general.saveLocation"), {}, location));
    second->addRow(new SettingsRow(
        text("general.filenamePrefix"), {},
        boundField([] { return QString::fromStdString(Settings::shared().filenamePrefix()); },
                   [](const QString &t) {
                       Settings::shared().setString("filenamePrefix", t.toStdString());
                   },
                   150, QStringLiteral("Pictavo"))));
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    // The list is built once, from the stored format or an empty string and the current time in
    // milliseconds; the dropdown below reads its selection through filenameDateFormat() instead.
    std::vector<std::pair<std::string, QString>> formats = GeneralOptions::dateFormatOptions(
        s.defaults().string("filenameDateFormat").value_or(""), now);
    second->addRow(new SettingsRow(
        text("general.dateFormat"), {},
        boundDropdown<std::string>(
            formats, [] { return Settings::shared().filenameDateFormat(); },
            [](const std::string &f) { Settings::shared().setString("filenameDateFormat", f); },
            230)));
    add(second);

    auto *caption = new QLabel(text("general.afterCapture"), this);
    caption->setFont(SettingsStyle::font(11, QFont::DemiBold));
    caption->setContentsMargins(4, 4, 0, 0);
    QPalette cp = caption->palette();
    cp.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    caption->setPalette(cp);
    add(caption);

    auto *third = new SettingsCard(this);
    // The second argument of each switch is the value that holds until the user sets one: overlay
    // and copy start on, editor and folder start off.
    third->addRow(new SettingsRow(text("general.quickAccess"), {},
                                  defaultsSwitch("showOverlayAfterCapture", true)));
    third->addRow(new SettingsRow(text("general.copyToClipboard"),
                                  text("general.copyToClipboardSub"),
                                  defaultsSwitch("copyAfterCapture", true)));
    third->addRow(new SettingsRow(text("general.openEditorAfter"),
                                  text("general.openEditorAfterSub"),
                                  defaultsSwitch("openEditorAfterCapture", false)));
    third->addRow(new SettingsRow(text("general.revealFolderAfter"), {},
                                  defaultsSwitch("revealFolderAfterCapture", false)));
    add(third);
    add(new FooterNote(text("general.footer").replace("%@", SettingsSidebar::appVersion()), this));
}

// Opens the chooser at the current export folder. An empty answer means it was cancelled, and then
// nothing is stored or announced.
void GeneralTab::chooseExportLocation() {
    const QString start = QString::fromStdString(Settings::shared().exportDirectory().string());
    const QString chosen = folderChooser()(start);
    if (chosen.isEmpty())
        return;
    // Stored first, so that whatever the refresh and the notification set off already reads the
    // new folder.
    Settings::shared().setString("exportDirectory", chosen.toStdString());
    SettingsBridge::shared().refresh();
    NotificationCenter::shared().post(HistoryStore::didChange);
}

} // namespace pictavo
