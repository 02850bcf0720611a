#pragma once
// QApplication that lets no exception escape into the event loop: a failure
// while painting goes to the error guard, any other failure (a user action)
// to the action-failure handler, which shows it as a notice.

#include <QApplication>

#include <functional>

namespace kestrine::ui {

class KestrineApplication : public QApplication {
    Q_OBJECT
public:
    KestrineApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Called with the message of a failed action (on the UI thread).
    static void setActionFailureHandler(std::function<void(const QString&)> handler);

    /// Application identity: name "Kestrine", version, identifier, style.
    static void describe();
};

} // namespace kestrine::ui
