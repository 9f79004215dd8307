#pragma once

#include "settings/blocks/SettingsPage.h"

#include <functional>

class QLabel;

namespace pictavo {

// The first tab: language, login, sounds, terminal notifications; where and under which
// name captures are saved; what follows a capture.
class GeneralTab : public SettingsPage {
public:
    explicit GeneralTab(QWidget *parent = nullptr);

    // Runs the folder chooser of the save-location row.
    void chooseExportLocation();

    // Asks whether to relaunch now (a modal question; tests replace it).
    static std::function<bool()> &relaunchQuestion();
    // Asks for a folder starting at `start`; empty when cancelled (tests replace it).
    static std::function<QString(const QString &start)> &folderChooser();
    // 0.15 s later: the question, then on yes the relaunch and the quit.
    static void offerRelaunchForLanguageChange();
    // Stores the language choice, applies it, announces it and offers the relaunch.
    static void chooseLanguage(const QString &code);

private:
    QLabel *path_ = nullptr;
};

} // namespace pictavo
