#pragma once
// NumberInput: a 32 px field for decimal input with Increase and Decrease
// buttons (not in the tab order) at its right end. The text stays as typed;
// whenever it reads as a finite number that number is the value, an empty
// text or one still on its way to a number ("-", ".", "1e") has none, and a
// keystroke that would make it unreadable is refused. The buttons step from
// the value (0 when there is none) and clamp to the bounds; typed values are
// not clamped.

#include <QWidget>

#include <optional>

namespace kestrine::ui {

class IconButton;
class TextInput;

class NumberInput : public QWidget {
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent = nullptr);

    std::optional<double> value() const { return m_value; }
    /// Replaces the text (a value set from outside); emits nothing.
    void setValue(std::optional<double> value);
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    void setStep(double step) { m_step = step; }
    void setPlaceholder(const QString& text);
    void setInvalid(bool invalid);
    bool isInvalid() const;

    TextInput* input() const { return m_input; }
    IconButton* increaseButton() const { return m_increase; }
    IconButton* decreaseButton() const { return m_decrease; }

    /// Steps the value by `steps` times the step, clamped (as the buttons do).
    void stepBy(int steps);

signals:
    /// The value changed through typing or the buttons.
    void valueEdited(std::optional<double> value);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onText(const QString& text);

    TextInput* m_input;
    IconButton* m_increase;
    IconButton* m_decrease;
    std::optional<double> m_value;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    double m_step = 1;
    bool m_settingText = false;
};

/// The text a value is shown with in a number field ("" for none).
QString numberInputText(std::optional<double> value);

} // namespace kestrine::ui
