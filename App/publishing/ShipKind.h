#pragma once
// The user's own publishing targets (a database, a code host and four hostings) and the item
// of the publishing panel's one sheet. Plain values; QML reads them as value types.
#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class ShipKind
{
    Q_GADGET
    QML_VALUE_TYPE(shipKind)
    // What travels to the service as "kind" and keys the session's connections and links.
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(QUrl help READ help CONSTANT)
    Q_PROPERTY(QStringList steps READ steps CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)

public:
    // In the order every list shows them.
    enum Case { Supabase, Github, Vercel, Netlify, Cloudflare, Firebase };
    Q_ENUM(Case)

    ShipKind() = default;
    constexpr ShipKind(Case c) : m_case(c) {}

    [[nodiscard]] static QList<ShipKind> all();
    // Exactly one of the six raw values (case-sensitive); anything else gives none.
    [[nodiscard]] static std::optional<ShipKind> from(const QString &raw);

    [[nodiscard]] Case value() const { return m_case; }
    [[nodiscard]] QString raw() const;
    // The same in both languages.
    [[nodiscard]] QString name() const;
    // What the target is for, in the language in force.
    [[nodiscard]] QString role() const;
    // The provider's page where the credential is found or made. Its origin is the setting
    // "shipHelp.<raw>" (the provider's own by default); an unusable setting falls back to it.
    [[nodiscard]] QUrl help() const;
    // The numbered guide, in the language in force; empty for the targets made in a click or two.
    [[nodiscard]] QStringList steps() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] quint32 rgb() const;
    [[nodiscard]] QColor color() const;

    bool operator==(const ShipKind &) const = default;

private:
    Case m_case = Supabase;
};

inline size_t qHash(const ShipKind &k, size_t seed = 0)
{
    return qHash(k.raw(), seed);
}

// What the publishing panel's sheet shows: the connect sheet of one target, or an outside page.
class ShipModal
{
    Q_GADGET
    QML_VALUE_TYPE(shipModal)
    Q_PROPERTY(QString id READ id CONSTANT)
    // The target's raw value for a connect sheet; empty for a page.
    Q_PROPERTY(QString connect READ connectRaw CONSTANT)
    // The page's address; empty for a connect sheet.
    Q_PROPERTY(QUrl web READ webUrl CONSTANT)

public:
    ShipModal() = default;
    [[nodiscard]] static ShipModal connectTo(ShipKind kind);
    [[nodiscard]] static ShipModal page(const QUrl &url);

    // "c-" followed by the raw value, or the address's full text.
    [[nodiscard]] QString id() const;
    [[nodiscard]] std::optional<ShipKind> kind() const { return m_kind; }
    [[nodiscard]] std::optional<QUrl> url() const { return m_url; }
    [[nodiscard]] QString connectRaw() const { return m_kind ? m_kind->raw() : QString(); }
    [[nodiscard]] QUrl webUrl() const { return m_url.value_or(QUrl()); }

    bool operator==(const ShipModal &) const = default;

private:
    std::optional<ShipKind> m_kind;
    std::optional<QUrl> m_url;
};
