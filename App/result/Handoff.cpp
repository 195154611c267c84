#include "Handoff.h"

#include "Pasteboard.h"
#include "Settings.h"
#include "Share.h"
#include "Text.h"

namespace {
struct Place
{
    const char *setting;
    const char *origin;
    const char *path;
};

Place place(Handoff::Target target)
{
    switch (target) {
    case Handoff::ChatGPT:
        return {"handoff.chatgpt", "https://chatgpt.com", "/?q="};
    case Handoff::Claude:
        break;
    }
    return {"handoff.claude", "https://claude.ai", "/new?q="};
}
} // namespace

QUrl Handoff::address(Target target, const QString &text)
{
    const auto where = place(target);
    auto origin = Settings::string(QString::fromLatin1(where.setting)).value_or(QString::fromLatin1(where.origin));
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    const QUrl base(origin, QUrl::StrictMode);
    const auto scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || base.hasQuery() || base.hasFragment())
        return {};
    // The text is one query value: everything but unreserved characters is encoded, so "&",
    // "=", "+" and "#" stay inside it instead of ending it.
    const auto encoded = QUrl::toPercentEncoding(Text::prefixGraphemes(text, limit));
    return QUrl::fromEncoded(base.toEncoded() + where.path + encoded, QUrl::StrictMode);
}

int Handoff::open(Target target, const QString &text)
{
    Pasteboard::setText(text);
    const auto url = address(target, text);
    if (!url.isValid() || url.isEmpty())
        return 0;
    return Share::create(nullptr, nullptr)->openExternally(url);
}

Handoff *Handoff::create(QQmlEngine *, QJSEngine *)
{
    static Handoff instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
