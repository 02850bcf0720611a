#pragma once
// Application notices under the top bar: the library-health warning and the
// workbook notice, each a Callout.

#include <QWidget>

namespace kestrine::ui {

class AppNotices;
class Callout;

class NoticeArea : public QWidget {
    Q_OBJECT
public:
    NoticeArea(AppNotices& notices, QWidget* parent = nullptr);
    Callout* healthCallout() const { return m_health; }
    Callout* noticeCallout() const { return m_notice; }

signals:
    void heightChanged();

private:
    void sync();

    AppNotices& m_notices;
    Callout* m_health;
    Callout* m_notice;
};

} // namespace kestrine::ui
