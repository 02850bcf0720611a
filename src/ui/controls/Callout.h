#pragma once
// Callout: a bordered message box in one of four tones (info, warn, danger,
// ok) with the tone's pictogram, an optional title, the message and an
// optional row of actions.

#include "ui/app/AppNotices.h"
#include "ui/controls/Icon.h"

#include <QWidget>

class QHBoxLayout;

namespace kestrine::ui {

class TextLabel;

Token toneToken(Tone tone);
IconName toneIcon(Tone tone);

class Callout : public QWidget {
    Q_OBJECT
public:
    explicit Callout(Tone tone, const QString& message, QWidget* parent = nullptr, const QString& title = {});

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    void setMessage(const QString& message);
    QString message() const;
    void setTitle(const QString& title);
    QString title() const;
    /// Adds a control to the action row below the message.
    void addAction(QWidget* action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTone();

    Tone m_tone;
    Icon* m_icon;
    TextLabel* m_title;
    TextLabel* m_message;
    QHBoxLayout* m_actions;
};

} // namespace kestrine::ui
