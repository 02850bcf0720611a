#pragma once
// Segmented: a 32 px strip of options of which exactly one is chosen. The
// chosen segment is raised; clicking it again changes nothing. Arrow keys
// move the focus from segment to segment, wrapping at the ends; Space or
// Enter chooses the focused one.

#include "ui/controls/Interactive.h"

#include <QWidget>

#include <vector>

namespace kestrine::ui {

struct SegmentedOption {
    QString value;
    QString label;
};

class Segment;

class Segmented : public QWidget {
    Q_OBJECT
public:
    Segmented(std::vector<SegmentedOption> options, const QString& accessibleName, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    /// Chooses an option from outside; emits nothing. Unknown values are
    /// ignored.
    void setValue(const QString& value);
    const std::vector<Segment*>& segments() const { return m_segments; }

    QSize sizeHint() const override;

signals:
    void valueChanged(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class Segment;
    void choose(int index);
    void moveFocus(int from, int step);
    void sync();

    std::vector<SegmentedOption> m_options;
    std::vector<Segment*> m_segments;
    QString m_value;
};

/// One option of a Segmented strip; on the accessibility bus a checkable
/// button named by its label, checked while chosen.
class Segment : public Interactive {
    Q_OBJECT
public:
    Segment(const QString& label, int index, Segmented* strip);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}

private:
    int m_index;
    Segmented* m_strip;
};

} // namespace kestrine::ui
