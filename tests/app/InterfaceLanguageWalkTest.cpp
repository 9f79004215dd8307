// Every text a user reads in the main windows, walked widget by widget under English and German:
// the editor, each settings tab, the status menu and the onboarding pages show no Japanese.
// Where tesseract has Japanese data, an OCR pass over grabs of the same windows checks the
// painted texts too.
#include "CloseEditors.h"
#include "app/onboarding/OKComponents.h"
#include "app/onboarding/OnboardingController.h"
#include "app/onboarding/OnboardingKitController.h"
#include "app/onboarding/Permissions.h"
#include "app/status/StatusItem.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "foundation/OnboardingCompletion.h"
#include "platform/Defaults.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

bool hasJapanese(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
            (u >= 0xFF66 && u <= 0xFF9F))
            return true;
    }
    return false;
}

// Language names in the language picker are written in their own language on purpose.
bool isEndonym(const QString &text) {
    static const QStringList names{QStringLiteral("日本語"), QStringLiteral("简体中文"),
                                   QStringLiteral("繁體中文")};
    return names.contains(text.trimmed());
}

struct Seen {
    QString where;
    QString text;
};

void look(std::vector<Seen> &out, const QString &where, const QString &text) {
    if (hasJapanese(text) && !isEndonym(text))
        out.push_back({where, text});
}

void walkActions(std::vector<Seen> &out, const QString &where, const QList<QAction *> &actions) {
    for (QAction *a : actions) {
        look(out, where + " action", a->text());
        look(out, where + " action tip", a->toolTip() == a->text() ? QString() : a->toolTip());
        if (a->menu())
            walkActions(out, where + " › " + a->text(), a->menu()->actions());
    }
}

// The texts a widget tree shows: labels, buttons, tool tips, titles, placeholders, the items of
// drop-downs and the actions of menus.
std::vector<Seen> walk(QWidget *root, const QString &where) {
    std::vector<Seen> out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        const QString name = where + " " + w->metaObject()->className();
        look(out, name + " title", w->windowTitle());
        look(out, name + " tip", w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            look(out, name, l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            look(out, name, b->text());
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            look(out, name + " placeholder", e->placeholderText());
            look(out, name, e->text());
        }
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                look(out, name + " item", c->itemText(i));
        walkActions(out, name, w->actions());
    }
    return out;
}

std::string report(const std::vector<Seen> &seen) {
    std::string s;
    for (const Seen &x : seen)
        s += "\n  " + x.where.toStdString() + ": \"" + x.text.toStdString() + '"';
    return s;
}

// Tesseract with its Japanese and English data, when installed: the Japanese words it reads in a
// grab with high confidence (Latin text read as Japanese comes with a low one), two characters
// or more.
std::optional<QString> ocrJapanese(const QImage &grab, const QString &file) {
    grab.save(file);
    QProcess p;
    p.start("tesseract", {file, "stdout", "-l", "jpn+eng", "tsv"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    QString japanese;
    for (const QString &row : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QStringList cols = row.split('\t');
        if (cols.size() < 12 || cols[10].toDouble() < 85)
            continue;
        // A lone character is an icon or a rule read as 回 or 一; text runs longer. A run of
        // dashes alone (ー, 一) is a line, a slider's track read as long-vowel marks.
        int kana = 0;
        bool onlyDashes = true;
        for (const QChar c : cols[11]) {
            if (!hasJapanese(QString(c)))
                continue;
            ++kana;
            onlyDashes = onlyDashes && (c == QChar(0x30FC) || c == QChar(0x4E00));
        }
        if (kana < 2 || onlyDashes)
            continue;
        japanese += cols[11] + ' ';
    }
    return japanese.trimmed();
}

bool tesseractReadsJapanese() {
    QProcess p;
    p.start("tesseract", {"--list-langs"});
    if (!p.waitForFinished(10000))
        return false;
    const QStringList langs =
        QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).split('\n');
    return langs.contains(QStringLiteral("jpn")) && langs.contains(QStringLiteral("eng"));
}

class InterfaceLanguageWalk : public ::testing::TestWithParam<AppLanguage> {
protected:
    void SetUp() override {
        before = L10n::shared().language();
        L10n::shared().setLanguage(GetParam());
        test::closeEveryEditor();
    }
    void TearDown() override {
        test::closeEveryEditor();
        if (QWidget *w = SettingsWindow::shared().window())
            w->hide();
        L10n::shared().setLanguage(before);
    }

    // Collects what `root` shows now, and a grab of it for the OCR pass.
    void collect(QWidget *root, const QString &where) {
        QCoreApplication::processEvents();
        const auto found = walk(root, where);
        seen.insert(seen.end(), found.begin(), found.end());
        if (root->isVisible())
            grabs.emplace_back(where, root->grab().toImage());
    }

    AppLanguage before = AppLanguage::en;
    std::vector<Seen> seen;
    std::vector<std::pair<QString, QImage>> grabs;
};

TEST_P(InterfaceLanguageWalk, NoWindowShowsJapanese) {
    // The editor on a capture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage pixels(640, 400, QImage::Format_RGB32);
    pixels.fill(QColor(40, 90, 160));
    ASSERT_TRUE(pixels.save(dir.filePath("shot.png"), "PNG"));
    const auto capture = CapturedImage::load(dir.filePath("shot.png").toStdString());
    ASSERT_TRUE(capture);
    AnnotationEditor::present(*capture);
    QCoreApplication::processEvents();
    AnnotationEditor *editor = AnnotationEditor::debugCurrent();
    ASSERT_TRUE(editor && editor->window());
    editor->window()->resize(1280, 820);
    collect(editor->window(), "editor");

    // Every settings tab.
    SettingsWindow &settings = SettingsWindow::shared();
    settings.show();
    ASSERT_TRUE(settings.window());
    for (std::size_t i = 0; i < SettingsTabs::allCases.size(); ++i) {
        settings.debugSelectTab(int(i));
        QTest::qWait(20);
        collect(settings.window(),
                "settings/" + QString::fromStdString(settings.debugSelectedTab()));
    }

    // The status menu.
    StatusItem::Hooks hooks;
    hooks.perform = [](StatusMenuModel::Command) {};
    hooks.showLastEditor = [] {};
    hooks.recentCaptures = [](int) { return std::vector<std::filesystem::path>{}; };
    hooks.isRecording = [] { return false; };
    hooks.captureUnavailable = [] { return std::optional<QString>(); };
    hooks.desktopIconsHidden = [] { return false; };
    hooks.now = [] { return QDateTime::currentDateTimeUtc(); };
    hooks.shortcuts = [] { return std::map<std::string, KeyCombo>{}; };
    StatusItem item(hooks);
    item.fillHistory();
    std::vector<Seen> menu;
    walkActions(menu, "status menu", item.menu()->actions());
    seen.insert(seen.end(), menu.begin(), menu.end());

    // Every onboarding page.
    for (const char *key : {OnboardingCompletion::key, Permissions::flowStartedKey})
        Defaults::standard().remove(key);
    const Permissions::Hooks saved = Permissions::hooks();
    Permissions::hooks().accessGranted = [] { return true; };
    {
        OnboardingController onboarding(
            Defaults::standard(), OnboardingController::Hooks{
                                      [](ShortcutAction) { return QStringList{}; }, [] {}, [] {}});
        onboarding.show(false);
        ASSERT_TRUE(onboarding.kit() && onboarding.kit()->root());
        OKRootView *root = onboarding.kit()->root();
        for (int page = 0; page < root->count(); ++page) {
            if (page > 0)
                root->advance();
            QTest::qWait(20);
            ASSERT_EQ(root->index(), page);
            collect(onboarding.kit()->window(), "onboarding/" + QString::number(page));
        }
    }
    Permissions::hooks() = saved;

    EXPECT_TRUE(seen.empty()) << "Japanese in the " << AppLanguages::rawValue(GetParam()).data()
                              << " interface:" << report(seen);

    // One language is enough for the OCR pass, which costs seconds per window.
    if (GetParam() != AppLanguage::en)
        return;
    if (!tesseractReadsJapanese()) {
        std::cout << "[ SKIPPED  ] OCR pass: tesseract or its jpn data is not installed\n";
        return;
    }
    // All grabs stacked into one picture: one tesseract run instead of one per window.
    int width = 0, height = 0;
    for (const auto &[where, image] : grabs) {
        width = std::max(width, image.width());
        height += image.height() + 20;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        int y = 0;
        for (const auto &[where, image] : grabs) {
            p.drawImage(0, y, image);
            y += image.height() + 20;
        }
    }
    const auto read = ocrJapanese(sheet, dir.filePath("windows.png"));
    ASSERT_TRUE(read) << "tesseract failed";
    EXPECT_TRUE(read->isEmpty()) << "the windows read as \"" << read->toStdString() << '"';
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, InterfaceLanguageWalk,
                         ::testing::Values(AppLanguage::en, AppLanguage::de), [](const auto &info) {
                             return std::string(AppLanguages::rawValue(info.param));
                         });

} // namespace
