#pragma once
// Field: a label (with a danger " *" when required), the control, then the
// error (danger colour) or, without an error, the hint. Label, hint and
// error are tied to the control for assistive technology.

#include <QWidget>

namespace kestrine::ui {

class TextLabel;

class Field : public QWidget {
    Q_OBJECT
public:
    Field(const QString& label, QWidget* control, QWidget* parent = nullptr, bool required = false);

    void setHint(const QString& hint);
    void setError(const QString& error);
    QString error() const { return m_error; }
    QWidget* control() const { return m_control; }

private:
    void sync();

    QWidget* m_control;
    QString m_labelText;
    QString m_hint;
    QString m_error;
    TextLabel* m_label;
    TextLabel* m_required;
    TextLabel* m_note;
};

} // namespace kestrine::ui
