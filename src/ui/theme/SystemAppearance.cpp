/*
 * Keeps the theme's dark mode and reduced motion in step with the desktop. start() asks the portal
 * over D-Bus, subscribes to its changes and installs an event filter on the application. Portal
 * answers are stored in m_portalDark and m_portalAnimations, and refresh() combines them with the
 * palette and the environment and passes the result to the Theme. New sources should follow the
 * same path: store the answer, then call refresh().
 */
#include "ui/theme/SystemAppearance.h"

#include "ui/theme/Theme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kestrine::ui {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");

/// Read returns v(v(x)); unwrap every level.
QVariant unwrap(QVariant v)
{
    // A value wrapped twice takes two rounds, and a plain one passes through untouched, so replies
    // and change signals can share this.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
        v = v.value<QDBusVariant>().variant();
    }
    return v;
}

QDBusMessage readMessage(const QString& nameSpace, const QString& key)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read")) << nameSpace << key;
}

std::optional<QVariant> replyValue(const QDBusMessage& reply)
{
    // Errors and timeouts arrive as a message of another type. They give no value, and the callers
    // then keep what they had.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return unwrap(reply.arguments().constFirst());
}

bool envReducedMotion()
{
    // Only the exact text "1" counts; "true" or "yes" does not.
    return qEnvironmentVariable("KESTRINE_REDUCED_MOTION") == QStringLiteral("1");
}

} // namespace

SystemAppearance::SystemAppearance(QObject* parent)
    : QObject(parent)
{
}

std::optional<bool> SystemAppearance::darkFromPortalValue(uint value)
{
    if (value == 1) {
        return true;
    }
    if (value == 2) {
        return false;
    }
    // Zero and unknown values mean no preference, which lets the palette decide in refresh().
    return std::nullopt;
}

void SystemAppearance::start()
{
    // Setting the variable to any text, even "0", turns the portal off and leaves the session bus
    // unopened.
    const bool usePortal = qEnvironmentVariableIsEmpty("KESTRINE_NO_PORTAL");
    QDBusConnection bus = usePortal ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    if (usePortal && bus.isConnected()) {
        const QDBusMessage scheme = readMessage(kAppearance, QStringLiteral("color-scheme"));
        const QDBusMessage motion = readMessage(kGnomeInterface, QStringLiteral("enable-animations"));
        // Blocking calls are made only when the service already runs. Each waits at most 250 ms,
        // so the two together hold the start for half a second at worst.
        if (bus.interface() && bus.interface()->isServiceRegistered(kService).value()) {
            // A running portal answers at once; ask before the first paint.
            if (auto v = replyValue(bus.call(scheme, QDBus::Block, 250))) {
                m_portalDark = darkFromPortalValue(v->toUInt());
            }
            if (auto v = replyValue(bus.call(motion, QDBus::Block, 250)); v && v->canConvert<bool>()) {
                m_portalAnimations = v->toBool();
            }
        } else {
            // Starting the portal can take a while: never hold the window for it.
            bus.callWithCallback(scheme, this, SLOT(onSchemeReply(QDBusMessage)));
        }
        {
            // Without the registration connect() fails for QDBusVariant arguments.
            qRegisterMetaType<QDBusVariant>();
            // The slot is looked up by its text signature at run time, so a change to
            // onSettingChanged's parameters must be repeated here.
            bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        }
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Gives the theme a first value even without a portal; a late reply corrects it through
    // onSchemeReply.
    refresh();
}

void SystemAppearance::onSchemeReply(const QDBusMessage& reply)
{
    if (auto v = replyValue(reply)) {
        m_portalDark = darkFromPortalValue(v->toUInt());
        refresh();
    }
}

void SystemAppearance::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    const QVariant v = unwrap(value.variant());
    if (nameSpace == kAppearance && key == QStringLiteral("color-scheme")) {
        // A change from 1 to 0 clears the stored preference, handing the choice back to the
        // palette.
        m_portalDark = darkFromPortalValue(v.toUInt());
        refresh();
    } else if (nameSpace == kGnomeInterface && key == QStringLiteral("enable-animations")) {
        m_portalAnimations = v.toBool();
        refresh();
    }
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees the events of its other objects too, so those are sorted
    // out first. The event is passed on, not consumed.
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

bool SystemAppearance::paletteIsDark() const
{
    const QPalette p = QGuiApplication::palette();
    // A window of lightness 40 under text of 230 is dark; equal values count as light.
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

void SystemAppearance::refresh()
{
    Theme& t = Theme::instance();
    // The portal's preference wins over the palette whenever there is one.
    const bool dark = m_portalDark.value_or(paletteIsDark());
    if (dark != t.systemDark()) {
        t.setSystemDark(dark);
    }
    // Either source is enough to reduce motion; the environment variable cannot switch animations
    // back on.
    t.setReducedMotion(envReducedMotion() || !m_portalAnimations);
}

} // namespace kestrine::ui
