#pragma once
// Views and the window-address fragment "#/{view}".

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <string_view>

namespace kestrine::ui {

enum class ViewId { Library, Import, Layout, Analyze, Report, DevUi };

inline constexpr std::array<ViewId, 6> kAllViews{ViewId::Library, ViewId::Import, ViewId::Layout,
                                                 ViewId::Analyze, ViewId::Report, ViewId::DevUi};
inline constexpr std::array<ViewId, 5> kRailViews{ViewId::Library, ViewId::Import, ViewId::Layout, ViewId::Analyze,
                                                  ViewId::Report};

/// "library", "import", "layout", "analyze", "report", "dev-ui".
std::string_view viewIdText(ViewId view);
/// The title in the top bar, the rail and the tooltips ("Analyse").
QString viewTitle(ViewId view);
/// Import, layout and analyze carry the inspector and the drawer.
bool viewHasPanels(ViewId view);

/// Removes a leading "#" and then one optional "/"; exactly one of the six
/// ids gives that view, anything else the library.
ViewId parseRoute(std::string_view fragment);

/// Holds the fragment (the window address) and the current view.
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(QString fragment = {}, QObject* parent = nullptr);

    const QString& fragment() const { return m_fragment; }
    ViewId current() const { return m_current; }

    /// Writes "/{view}" as the fragment.
    void navigateTo(ViewId view);
    /// Replaces the fragment as typed by hand.
    void setFragment(const QString& fragment);

    /// Asked before the fragment moves to another view; returning false keeps
    /// the current view (the guard may ask the user and navigate itself
    /// later). One guard at a time, cleared by its owner.
    using LeaveGuard = std::function<bool(const QString& fragment)>;
    void setLeaveGuard(const QObject* owner, LeaveGuard guard);
    void clearLeaveGuard(const QObject* owner);

signals:
    void routeChanged(kestrine::ui::ViewId view);

private:
    QString m_fragment;
    ViewId m_current;
    const QObject* m_guardOwner = nullptr;
    LeaveGuard m_guard;
};

} // namespace kestrine::ui
