#pragma once
// TextInput: a 32 px single-line input; invalid draws a danger border and
// is announced as invalid.

#include <QLineEdit>

namespace kestrine::ui {

class TextInput : public QLineEdit {
    Q_OBJECT
public:
    explicit TextInput(QWidget* parent = nullptr, const QString& placeholder = {});
    void setInvalid(bool invalid);
    bool isInvalid() const { return m_invalid; }

private:
    bool m_invalid = false;
};

} // namespace kestrine::ui
