#include "Ink.h"

QColor Ink::rgb(quint32 rgb, double opacity)
{
    QColor c(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    c.setAlphaF(float(opacity));
    return c;
}

QColor Ink::Pair::in(Appearance::Scheme scheme) const
{
    return scheme == Appearance::Scheme::Dark ? rgb(dark, darkOpacity) : rgb(light, lightOpacity);
}

QColor Ink::aura(const std::optional<QString> &kind, Appearance::Scheme scheme)
{
    if (!kind)
        return indigoPair.in(scheme);
    const auto &k = *kind;
    if (k == QLatin1String("code") || k == QLatin1String("data"))
        return rgb(0x1A9BC7);
    if (k == QLatin1String("research") || k == QLatin1String("business"))
        return mintPair.in(scheme);
    if (k == QLatin1String("social") || k == QLatin1String("learning"))
        return rgb(0x7A5CF0);
    if (k == QLatin1String("image") || k == QLatin1String("video"))
        return rgb(0xE0457B);
    if (k == QLatin1String("music"))
        return rgb(0xF08A24);
    return indigoPair.in(scheme);
}

QColor Ink::aura(const QJSValue &kind) const
{
    if (kind.isUndefined() || kind.isNull())
        return aura(std::nullopt, m_scheme);
    return aura(kind.toString(), m_scheme);
}

Ink::Ink(Appearance &appearance)
    : m_scheme(appearance.scheme())
{
    connect(&appearance, &Appearance::darkChanged, this, [this, &appearance] {
        m_scheme = appearance.scheme();
        Q_EMIT changed();
    });
}

Ink &Ink::shared()
{
    static auto *instance = new Ink(Appearance::shared());
    return *instance;
}

Ink *Ink::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
