#pragma once
// Application-level notices shown under the top bar:
// - the library-health warning, kept until a library write succeeds;
// - the workbook notice (integrity warnings, open and save failures), kept
//   until another workbook opens or it is dismissed.

#include <QObject>
#include <QString>

#include <optional>

namespace kestrine::ui {

enum class Tone { Info, Warn, Danger, Ok };

struct Notice {
    Tone tone = Tone::Info;
    QString title;
    QString text;
};

class AppNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& libraryHealth() const { return m_libraryHealth; }
    const std::optional<Notice>& notice() const { return m_notice; }

public slots:
    /// A library open or write failed with `message`; nothing clears
    /// this but a later successful write.
    void setLibraryProblem(const QString& message);
    void clearLibraryProblem();
    void showNotice(const kestrine::ui::Notice& notice);
    void clearNotice();

signals:
    void changed();

private:
    std::optional<QString> m_libraryHealth;
    std::optional<Notice> m_notice;
};

} // namespace kestrine::ui
