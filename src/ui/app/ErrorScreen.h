#pragma once
// The recovery screen that replaces the whole window when drawing fails.

#include "ui/app/ErrorGuard.h"

#include <QWidget>

namespace kestrine::ui {

class Button;

class ErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit ErrorScreen(const DrawFailure& failure, QWidget* parent = nullptr);

    const QString& diagnostic() const { return m_diagnostic; }
    Button* copyButton() const { return m_copy; }
    Button* reloadButton() const { return m_reload; }

signals:
    void reloadRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_diagnostic;
    Button* m_copy;
    Button* m_reload;
};

} // namespace kestrine::ui
