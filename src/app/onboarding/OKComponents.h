#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

// The onboarding kit's building blocks: painted widgets that take already-localised text and
// keep no state of their own (except the waiting dots' phase).
namespace pictavo {

// The application icon, laid out 1024/824 times `size` and centred in a `size` square.
class OKAppIcon : public QWidget {
public:
    explicit OKAppIcon(double size, QWidget *parent = nullptr);
    static constexpr double overscale = 1.2427184466019416;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double size_;
};
// The settings window's application icon draws exactly as the kit's.
using AppIconView = OKAppIcon;

QWidget *makeWelcomeHeader(const QString &title, const QString &body);
QWidget *makeStepHeader(const QString &title, const std::optional<QString> &body);
QWidget *makeReadyHeader(const QString &title, const std::optional<QString> &body);

class OKPermissionRow : public QWidget {
public:
    OKPermissionRow(const QString &icon, const QString &title, const QString &body, bool granted,
                    const QString &grantTitle, const QString &grantedTitle,
                    std::function<void()> action);
    bool granted() const { return granted_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool granted_;
};

class OKConsentRow : public QWidget {
public:
    OKConsentRow(const QString &title, const QString &body, std::function<bool()> read,
                 std::function<void(bool)> write);

protected:
    void paintEvent(QPaintEvent *) override;
};

QWidget *makeHintRow(const QStringList &keys, const std::optional<QString> &icon,
                     const QString &label);

// One key of a shortcut: at least 26 wide and 24 tall; a text of two or more characters gets
// 8 of padding on each side.
class OKKeycap : public QWidget {
public:
    explicit OKKeycap(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

// A gradient card `height` tall holding `content`.
class OKDemoCanvas : public QWidget {
public:
    OKDemoCanvas(double height, QWidget *content);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The tutorial page's picture: a dashed selection with four corner handles.
class SelectionDemo : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// Three dots, one lit, walking every 0.4 s, and a text.
class OKWaitingDots : public QWidget {
public:
    explicit OKWaitingDots(const QString &text, QWidget *parent = nullptr);
    int phase() const { return phase_; }
    void advance(); // one tick

private:
    int phase_ = 0;
    QTimer *timer_;
};

QWidget *makePrimaryButton(const QString &title, std::function<void()> action);
// A plain text button at 11 pt in the given colour.
QWidget *makePlainButton(const QString &title, const QColor &color, std::function<void()> action);

} // namespace pictavo
