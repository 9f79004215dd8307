#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QSlider;
class QLabel;

namespace pictavo {

// The small dark form in which the user types exact values for one timeline item: a video
// track or a standalone audio clip. It edits a copy and reports every change at once through
// onApply; the owner applies the values, closes it on onDone and deletes the item on onDelete.
class TrackSettingsPopoverVC : public QWidget {
public:
    struct Values {
        QString name;
        double start = 0;
        double duration = 0.1;
        double fadeIn = 0;
        double fadeOut = 0;
        double volume = 1; // 0…2 for audio, opacity 0…1 for video
        bool operator==(const Values &) const = default;
    };
    // The numeric fields, by the tag that ties each to its stepper.
    enum Tag { start = 1, duration = 2, fadeIn = 3, fadeOut = 4 };

    TrackSettingsPopoverVC(bool isAudio, Values values, QWidget *parent = nullptr);

    std::function<void(const Values &)> onApply;
    std::function<void()> onDelete;
    std::function<void()> onDone;

    const Values &values() const { return values_; }
    bool isAudio() const { return isAudio_; }
    // The controls, for the owner's report and for tests; none for a row the form lacks.
    QLineEdit *field(Tag tag) const;
    double stepperValue(Tag tag) const;
    QLineEdit *nameField() const { return nameField_; }
    QSlider *volumeSlider() const { return volumeSlider_; }
    QLabel *volumeLabel() const { return volumeLabel_; }
    // Width of the label column: the widest label, held to 88…132 points.
    int labelColumnWidth() const { return labelW_; }

    // Numbers are written "%.2f" and read in the C locale whatever the interface language, so
    // "1.50" typed in a comma locale is still 1.5.
    static QString format(double v);
    static std::optional<double> parse(const QString &text);
    // The slider's steps: hundredths.
    static constexpr int sliderScale = 100;

    // Reads every control back, fires onApply (the action of every control).
    void controlChanged();
    // A stepper click on `tag` by `delta`, as its up or down button does.
    void step(Tag tag, double delta);

private:
    void build();
    void pushValues();
    void fieldEdited(Tag tag);

    bool isAudio_;
    Values values_;
    QLineEdit *nameField_ = nullptr;
    std::map<int, QLineEdit *> fields_;
    std::map<int, double> steppers_;
    QSlider *volumeSlider_ = nullptr;
    QLabel *volumeLabel_ = nullptr;
    int labelW_ = 88;
};

} // namespace pictavo
