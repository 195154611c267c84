#include "RunDock.h"

#include "Lang.h"

using namespace Qt::StringLiterals;

namespace {

bool isMedia(const QString &kind)
{
    return kind == "image"_L1 || kind == "video"_L1 || kind == "music"_L1;
}

bool unavailable(const QVariantMap &available, const QString &model)
{
    const auto it = available.constFind(model);
    return it != available.cend() && it->metaType().id() == QMetaType::Bool && !it->toBool();
}

std::optional<Route> routeOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Route>())
        return v.value<Route>();
    return std::nullopt;
}

} // namespace

const QStringList &Dock::order()
{
    static const QStringList names{u"ChatGPT"_s, u"Claude"_s, u"Gemini"_s};
    return names;
}

QList<Dock::Entry> Dock::table(const QString &kind)
{
    if (kind == "image"_L1)
        return {{u"ChatGPT"_s, u"gpt-image"_s}, {u"Gemini"_s, u"gemini-image"_s}};
    if (kind == "video"_L1)
        return {{u"Gemini"_s, u"gemini-video"_s}};
    if (kind == "music"_L1)
        return {};
    return {{u"ChatGPT"_s, u"openai"_s}, {u"Claude"_s, u"claude-sonnet-5-5"_s}, {u"Gemini"_s, u"gemini"_s}};
}

QList<Dock::Entry> Dock::models(const QString &kind, const QVariantMap &available)
{
    QList<Entry> out;
    for (const auto &entry : table(kind))
        if (!unavailable(available, entry.model))
            out << entry;
    return out;
}

QStringList Dock::targets(const QString &kind, const QVariantMap &available)
{
    QStringList out{u"here"_s};
    for (const auto &entry : models(kind, available))
        out << entry.name;
    return out;
}

QString Dock::pausedNote(const QString &name)
{
    const QString provider = name == "ChatGPT"_L1 ? u"OpenAI"_s : name == "Claude"_L1 ? u"Anthropic"_s : u"Google"_s;
    return tr2(name + u" is paused right now (its account is out of credit or at its limit). Add your own "_s + provider
                   + u" key in Menu → Connect to use it."_s,
               name + u" متوقف الآن (انتهى رصيده أو وصل حدّه). أضف مفتاحك من القائمة ← الاتصال لاستخدامه."_s);
}

QString Dock::claudeNote()
{
    return tr2(u"Claude writes and thinks, but doesn't make pictures, video or music. Tamsor uses Claude to write the "
               u"prompt, then the picture AI makes it."_s,
               u"يكتب Claude ويفكّر لكنه لا يصنع الصور أو الفيديو أو الموسيقى. يستخدمه تامسور لكتابة الطلب، ثم يصنعه ذكاء الصور."_s);
}

QList<Dock::Off> Dock::offTargets(const QString &kind, const QVariantMap &available)
{
    QList<Off> out;
    const auto all = table(kind);
    for (const auto &name : order())
        for (const auto &entry : all)
            if (entry.name == name && unavailable(available, entry.model))
                out << Off{name, pausedNote(name)};
    if (isMedia(kind))
        out << Off{u"Claude"_s, claudeNote()};
    return out;
}

std::optional<QString> Dock::chosenModel(const QString &target, const QString &kind, const QVariantMap &available)
{
    if (target == "here"_L1)
        return std::nullopt;
    for (const auto &entry : models(kind, available))
        if (entry.name == target)
            return entry.model;
    return std::nullopt;
}

QString Dock::runName(const QString &target, const QString &kind, const std::optional<Route> &route)
{
    if (target == "here"_L1)
        return route ? route->name : u"Tamsor AI"_s;
    if (kind == "video"_L1)
        return u"Gemini Omni"_s;
    if (kind == "image"_L1)
        return target == "ChatGPT"_L1 ? u"GPT Image"_s : u"Gemini Image"_s;
    return target == "ChatGPT"_L1 ? u"GPT"_s : target;
}

QString Dock::runProvider(const QString &target, const std::optional<Route> &route)
{
    if (target == "ChatGPT"_L1)
        return u"openai"_s;
    if (target == "Claude"_L1)
        return u"anthropic"_s;
    if (target == "Gemini"_L1)
        return u"gemini"_s;
    return route ? route->provider : u"anthropic"_s;
}

QString Dock::subtitle(const QString &target, const QString &kind, const std::optional<Route> &route)
{
    const int points = route ? route->points : 4;
    return runName(target, kind, route) + u" · ~"_s + QString::number(points) + u' ' + Lang::pointsWord(points);
}

bool Dock::stripShown(const QStringList &needs, bool hasPhoto, const QString &kind)
{
    return needs.contains(u"photo"_s) || hasPhoto || kind == "image"_L1 || kind == "video"_L1 || kind == "social"_L1
           || kind == "marketing"_L1;
}

// --- QML ---

QStringList RunDock::targets(const QString &kind, const QVariantMap &available) const
{
    return Dock::targets(kind, available);
}

QVariantList RunDock::offTargets(const QString &kind, const QVariantMap &available) const
{
    QVariantList out;
    for (const auto &off : Dock::offTargets(kind, available))
        out << QVariantMap{{u"name"_s, off.name}, {u"why"_s, off.why}};
    return out;
}

QVariant RunDock::chosenModel(const QString &target, const QString &kind, const QVariantMap &available) const
{
    const auto model = Dock::chosenModel(target, kind, available);
    return model ? QVariant(*model) : QVariant();
}

QString RunDock::runName(const QString &target, const QString &kind, const QVariant &route) const
{
    return Dock::runName(target, kind, routeOf(route));
}

QString RunDock::runProvider(const QString &target, const QVariant &route) const
{
    return Dock::runProvider(target, routeOf(route));
}

QString RunDock::subtitle(const QString &target, const QString &kind, const QVariant &route) const
{
    return Dock::subtitle(target, kind, routeOf(route));
}

RunDock *RunDock::create(QQmlEngine *, QJSEngine *)
{
    static RunDock instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
