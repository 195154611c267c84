#pragma once
// The palette every screen draws with. Ten colours follow the light or dark appearance
// (Appearance); amber and red, and the accents of kinds of request, are the same in both.
#include "Appearance.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <optional>

class Ink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Window background; unselected chip fill; text on selected chips.
    Q_PROPERTY(QColor paper READ paper NOTIFY changed)
    // Card fill; the back button's circle; base of the making canvas.
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    // Primary text and icons.
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    // Secondary text.
    Q_PROPERTY(QColor ink2 READ ink2 NOTIFY changed)
    // Muted text; a disabled send button.
    Q_PROPERTY(QColor ink3 READ ink3 NOTIFY changed)
    // Outlines and tracks.
    Q_PROPERTY(QColor rule READ rule NOTIFY changed)
    // The app's tint and main accent.
    Q_PROPERTY(QColor indigo READ indigo NOTIFY changed)
    // Soft tinted fills.
    Q_PROPERTY(QColor indigoSoft READ indigoSoft NOTIFY changed)
    // Second accent: score ring, the aura's second blob, the orb.
    Q_PROPERTY(QColor mint READ mint NOTIFY changed)
    // Soft mint fills (capsule backgrounds).
    Q_PROPERTY(QColor mintSoft READ mintSoft NOTIFY changed)
    // Caution text and icons.
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    // Error text and faint error fills.
    Q_PROPERTY(QColor red READ red CONSTANT)
    // True while the dark values are in force.
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    // A colour for each appearance: 24-bit RGB and an opacity for light and for dark.
    struct Pair
    {
        quint32 light;
        double lightOpacity;
        quint32 dark;
        double darkOpacity;
        // The dark value for a dark appearance, the light one for any other.
        [[nodiscard]] QColor in(Appearance::Scheme scheme) const;
    };
    [[nodiscard]] static constexpr Pair pair(quint32 light, double lightOpacity, quint32 dark, double darkOpacity)
    {
        return Pair{light, lightOpacity, dark, darkOpacity};
    }
    [[nodiscard]] static QColor rgb(quint32 rgb, double opacity = 1.0);

    static constexpr Pair paperPair{0xF3F4F8, 1, 0x0C0D14, 1};
    static constexpr Pair cardPair{0xFFFFFF, 1, 0x151722, 1};
    static constexpr Pair inkPair{0x12131C, 1, 0xF1F2F8, 1};
    static constexpr Pair ink2Pair{0x555A6E, 1, 0xA5AABD, 1};
    static constexpr Pair ink3Pair{0x8E93A6, 1, 0x6D7286, 1};
    static constexpr Pair rulePair{0x12131C, 0.09, 0xFFFFFF, 0.08};
    static constexpr Pair indigoPair{0x4452E8, 1, 0x8592FF, 1};
    static constexpr Pair indigoSoftPair{0x4452E8, 0.10, 0x8592FF, 0.14};
    static constexpr Pair mintPair{0x11B486, 1, 0x5EE0B8, 1};
    static constexpr Pair mintSoftPair{0x11B486, 0.12, 0x5EE0B8, 0.14};

    // The accent of a kind of request (exact, case-sensitive); no kind or an unknown one is indigo.
    [[nodiscard]] static QColor aura(const std::optional<QString> &kind, Appearance::Scheme scheme);

    [[nodiscard]] static Ink &shared();
    static Ink *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QColor paper() const { return paperPair.in(m_scheme); }
    [[nodiscard]] QColor card() const { return cardPair.in(m_scheme); }
    [[nodiscard]] QColor ink() const { return inkPair.in(m_scheme); }
    [[nodiscard]] QColor ink2() const { return ink2Pair.in(m_scheme); }
    [[nodiscard]] QColor ink3() const { return ink3Pair.in(m_scheme); }
    [[nodiscard]] QColor rule() const { return rulePair.in(m_scheme); }
    [[nodiscard]] QColor indigo() const { return indigoPair.in(m_scheme); }
    [[nodiscard]] QColor indigoSoft() const { return indigoSoftPair.in(m_scheme); }
    [[nodiscard]] QColor mint() const { return mintPair.in(m_scheme); }
    [[nodiscard]] QColor mintSoft() const { return mintSoftPair.in(m_scheme); }
    [[nodiscard]] QColor amber() const { return rgb(0xB7791F); }
    [[nodiscard]] QColor red() const { return rgb(0xD9534F); }
    [[nodiscard]] bool dark() const { return m_scheme == Appearance::Scheme::Dark; }

    // Ink.aura(kind) for QML: undefined or null stand for "no kind".
    Q_INVOKABLE QColor aura(const QJSValue &kind) const;

Q_SIGNALS:
    void changed();

private:
    explicit Ink(Appearance &appearance);
    Appearance::Scheme m_scheme;
};
