#pragma once
// Watches the operating system's colour-scheme and reduced-motion
// preferences and hands them to the theme, live.
//
// The desktop portal (org.freedesktop.portal.Settings, namespace
// org.freedesktop.appearance, key color-scheme) is asked first; without a
// portal, or when it reports no preference, the platform palette's lightness
// decides. Reduced motion comes from GNOME's enable-animations through the
// same portal, or from KESTRINE_REDUCED_MOTION=1.

#include <QObject>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

namespace kestrine::ui {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject* parent = nullptr);

    /// Reads the current preferences and starts listening.
    void start();

    /// Portal value of color-scheme: 1 dark, 2 light, 0 no preference.
    static std::optional<bool> darkFromPortalValue(uint value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
    void onSchemeReply(const QDBusMessage& reply);

private:
    void refresh();
    bool paletteIsDark() const;

    std::optional<bool> m_portalDark;
    bool m_portalAnimations = true;
};

} // namespace kestrine::ui
