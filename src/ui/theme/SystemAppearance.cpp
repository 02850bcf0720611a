#include "ui/theme/SystemAppearance.h"

#include "ui/theme/Theme.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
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
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
        v = v.value<QDBusVariant>().variant();
    }
    return v;
}

std::optional<QVariant> readSetting(const QString& nameSpace, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusInterface portal(kService, kPath, kInterface, bus);
    if (!portal.isValid()) {
        return std::nullopt;
    }
    portal.setTimeout(500);
    QDBusReply<QVariant> reply = portal.call(QStringLiteral("Read"), nameSpace, key);
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return unwrap(reply.value());
}

bool envReducedMotion()
{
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
    return std::nullopt;
}

void SystemAppearance::start()
{
    if (qEnvironmentVariableIsEmpty("KESTRINE_NO_PORTAL")) {
        if (auto v = readSetting(kAppearance, QStringLiteral("color-scheme"))) {
            m_portalDark = darkFromPortalValue(v->toUInt());
        }
        if (auto v = readSetting(kGnomeInterface, QStringLiteral("enable-animations")); v && v->canConvert<bool>()) {
            m_portalAnimations = v->toBool();
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            // Without the registration connect() fails for QDBusVariant arguments.
            qRegisterMetaType<QDBusVariant>();
            bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        }
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    refresh();
}

void SystemAppearance::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    const QVariant v = unwrap(value.variant());
    if (nameSpace == kAppearance && key == QStringLiteral("color-scheme")) {
        m_portalDark = darkFromPortalValue(v.toUInt());
        refresh();
    } else if (nameSpace == kGnomeInterface && key == QStringLiteral("enable-animations")) {
        m_portalAnimations = v.toBool();
        refresh();
    }
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

bool SystemAppearance::paletteIsDark() const
{
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

void SystemAppearance::refresh()
{
    Theme& t = Theme::instance();
    const bool dark = m_portalDark.value_or(paletteIsDark());
    if (dark != t.systemDark()) {
        t.setSystemDark(dark);
    }
    t.setReducedMotion(envReducedMotion() || !m_portalAnimations);
}

} // namespace kestrine::ui
