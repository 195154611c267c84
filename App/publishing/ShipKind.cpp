#include "ShipKind.h"

#include "Lang.h"
#include "Settings.h"

namespace {
struct Facts
{
    const char *raw;
    const char *name;
    const char *symbol;
    quint32 rgb;
    const char *origin; // the provider's own, unless the setting says otherwise
    const char *path;
    const char *fragment;
};

// In the order of ShipKind::Case.
constexpr Facts facts[] = {
    {"supabase", "Supabase", "cylinder.split.1x2.fill", 0x3ECF8E, "https://supabase.com",
     "/dashboard/project/_/settings/api", nullptr},
    {"github", "GitHub", "chevron.left.forwardslash.chevron.right", 0x24292F, "https://github.com",
     "/settings/personal-access-tokens/new", nullptr},
    {"vercel", "Vercel", "triangle.fill", 0x000000, "https://vercel.com", "/account/settings/tokens", nullptr},
    {"netlify", "Netlify", "diamond.fill", 0x05BDBA, "https://app.netlify.com", "/user/applications",
     "personal-access-tokens"},
    {"cloudflare", "Cloudflare", "cloud.fill", 0xF38020, "https://dash.cloudflare.com", "/profile/api-tokens", nullptr},
    {"firebase", "Firebase", "flame.fill", 0xFFA000, "https://console.firebase.google.com",
     "/project/_/settings/serviceaccounts/adminsdk", nullptr},
};

const Facts &of(ShipKind::Case c)
{
    return facts[int(c)];
}

// An http(s) origin with a host and nothing after it, else none.
std::optional<QUrl> origin(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    const auto scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return url;
}
} // namespace

QList<ShipKind> ShipKind::all()
{
    return {Supabase, Github, Vercel, Netlify, Cloudflare, Firebase};
}

std::optional<ShipKind> ShipKind::from(const QString &raw)
{
    for (const auto kind : all())
        if (raw == QLatin1String(of(kind.m_case).raw))
            return kind;
    return std::nullopt;
}

QString ShipKind::raw() const
{
    return QString::fromLatin1(of(m_case).raw);
}

QString ShipKind::name() const
{
    return QString::fromLatin1(of(m_case).name);
}

QString ShipKind::role() const
{
    switch (m_case) {
    case Supabase:
        return tr2(QStringLiteral("Your database: data that lasts across visitors"),
                   QStringLiteral("قاعدة بياناتك: بيانات تبقى لكل الزوار"));
    case Github:
        return tr2(QStringLiteral("Your code home: every file in your own repository"),
                   QStringLiteral("موطن كودك: كل الملفات في مستودعك"));
    case Vercel:
        return tr2(QStringLiteral("Your hosting on Vercel, with your own domain"),
                   QStringLiteral("استضافتك على Vercel بنطاقك الخاص"));
    case Netlify:
        return tr2(QStringLiteral("Your hosting on Netlify, with your own domain"),
                   QStringLiteral("استضافتك على Netlify بنطاقك الخاص"));
    case Cloudflare:
        return tr2(QStringLiteral("Your hosting on Cloudflare Pages, fast everywhere"),
                   QStringLiteral("استضافتك على Cloudflare Pages، سريعة في كل مكان"));
    case Firebase:
        break;
    }
    return tr2(QStringLiteral("Your hosting on Firebase, Google's cloud"), QStringLiteral("استضافتك على Firebase، سحابة Google"));
}

QUrl ShipKind::help() const
{
    const auto &f = of(m_case);
    const auto fallback = *origin(QString::fromLatin1(f.origin));
    const auto stored = Settings::string(QStringLiteral("shipHelp.") + raw());
    auto url = (stored ? origin(*stored) : std::nullopt).value_or(fallback);
    url.setPath(QString::fromLatin1(f.path));
    if (f.fragment)
        url.setFragment(QString::fromLatin1(f.fragment));
    return url;
}

QStringList ShipKind::steps() const
{
    if (m_case == Cloudflare)
        return Lang::arabic()
            ? QStringList{QStringLiteral("افتح Cloudflare، ثم ملفي، ثم API Tokens."),
                          QStringLiteral("Create Token ثم Create Custom Token."),
                          QStringLiteral("الصلاحية: Account ثم Cloudflare Pages ثم Edit. ثم Continue وCreate."),
                          QStringLiteral("انسخ الرمز والصقه هنا.")}
            : QStringList{QStringLiteral("Open Cloudflare, then My Profile, then API Tokens."),
                          QStringLiteral("Create Token, then Create Custom Token."),
                          QStringLiteral("Permission: Account, Cloudflare Pages, Edit. Then Continue and Create."),
                          QStringLiteral("Copy the token and paste it here.")};
    if (m_case == Firebase)
        return Lang::arabic()
            ? QStringList{QStringLiteral("افتح Firebase واختر مشروعك (أو أضف واحدًا)."),
                          QStringLiteral("Build ثم Hosting ثم Get started (مرة واحدة)."),
                          QStringLiteral("إعدادات المشروع، ثم Service accounts، ثم Generate new private key."),
                          // The mark keeps the extension's dot on its left in right-to-left text.
                          QStringLiteral("اختر ملف \u200E.json الذي نزل هنا.")}
            : QStringList{QStringLiteral("Open the Firebase console and pick your project (or add one)."),
                          QStringLiteral("Build, then Hosting, then Get started (once)."),
                          QStringLiteral("Project settings, then Service accounts, then Generate new private key."),
                          QStringLiteral("Choose the downloaded .json file here.")};
    return {};
}

QString ShipKind::symbol() const
{
    return QString::fromLatin1(of(m_case).symbol);
}

quint32 ShipKind::rgb() const
{
    return of(m_case).rgb;
}

QColor ShipKind::color() const
{
    const auto v = rgb();
    return QColor::fromRgbF(float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f, float(v & 0xFF) / 255.f, 1.f);
}

ShipModal ShipModal::connectTo(ShipKind kind)
{
    ShipModal m;
    m.m_kind = kind;
    return m;
}

ShipModal ShipModal::page(const QUrl &url)
{
    ShipModal m;
    m.m_url = url;
    return m;
}

QString ShipModal::id() const
{
    if (m_kind)
        return QStringLiteral("c-") + m_kind->raw();
    return m_url ? m_url->toString(QUrl::FullyEncoded) : QString();
}
