/*
 * Translates between views and window-address fragments and moves the window from one view to
 * another. navigateTo writes a view's id as a fragment and passes it to setFragment, where a leave
 * guard can refuse before the fragment and the view change together. parseRoute matches against
 * viewIdText, so the ids written and the ids read stay the same.
 */
#include "ui/app/Route.h"

namespace kestrine::ui {

std::string_view viewIdText(ViewId view)
{
    switch (view) {
    case ViewId::Library: return "library";
    case ViewId::Import: return "import";
    case ViewId::Layout: return "layout";
    case ViewId::Analyze: return "analyze";
    case ViewId::Report: return "report";
    case ViewId::DevUi: return "dev-ui";
    }
    return "library";
}

QString viewTitle(ViewId view)
{
    switch (view) {
    case ViewId::Library: return QStringLiteral("Library");
    case ViewId::Import: return QStringLiteral("Import");
    case ViewId::Layout: return QStringLiteral("Layout");
    case ViewId::Analyze: return QStringLiteral("Analyse");
    case ViewId::Report: return QStringLiteral("Report");
    case ViewId::DevUi: return QStringLiteral("Dev — UI gallery");
    }
    return {};
}

bool viewHasPanels(ViewId view)
{
    return view == ViewId::Import || view == ViewId::Layout || view == ViewId::Analyze;
}

ViewId parseRoute(std::string_view fragment)
{
    if (!fragment.empty() && fragment.front() == '#') {
        fragment.remove_prefix(1);
    }
    // Each prefix goes once: "#/layout" becomes "layout", but "//layout" keeps a slash, matches no
    // id and gives the library.
    if (!fragment.empty() && fragment.front() == '/') {
        fragment.remove_prefix(1);
    }
    for (ViewId view : kAllViews) {
        if (fragment == viewIdText(view)) {
            return view;
        }
    }
    return ViewId::Library;
}

// m_current is parsed from m_fragment, so the fragment must stay declared before it.
Navigator::Navigator(QString fragment, QObject* parent)
    : QObject(parent)
    , m_fragment(std::move(fragment))
    , m_current(parseRoute(m_fragment.toStdString()))
{
}

void Navigator::navigateTo(ViewId view)
{
    setFragment(QStringLiteral("/")
                + QString::fromLatin1(viewIdText(view).data(), static_cast<qsizetype>(viewIdText(view).size())));
}

void Navigator::setFragment(const QString& fragment)
{
    // The guard is asked only if the parsed view differs; an unknown fragment counts as a move to
    // the library.
    if (m_guard && parseRoute(fragment.toStdString()) != m_current && !m_guard(fragment)) {
        return;
    }
    m_fragment = fragment;
    m_current = parseRoute(fragment.toStdString());
    // Sent even when the view stays the same.
    emit routeChanged(m_current);
}

void Navigator::setLeaveGuard(const QObject* owner, LeaveGuard guard)
{
    m_guardOwner = owner;
    m_guard = std::move(guard);
}

void Navigator::clearLeaveGuard(const QObject* owner)
{
    // A late call from an earlier owner leaves the newer guard in place.
    if (owner == m_guardOwner) {
        m_guardOwner = nullptr;
        m_guard = nullptr;
    }
}

} // namespace kestrine::ui
