#include "Kinds.h"

#include "Lang.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

namespace {
bool among(const QString &kind, std::initializer_list<const char *> kinds)
{
    for (const char *k : kinds)
        if (kind == QLatin1String(k))
            return true;
    return false;
}
} // namespace

QString Kinds::name(const QString &kind)
{
    if (kind == QLatin1String("video"))
        return tr2(QStringLiteral("Video"), QStringLiteral("فيديو"));
    if (kind == QLatin1String("image"))
        return tr2(QStringLiteral("Image"), QStringLiteral("صورة"));
    if (kind == QLatin1String("music"))
        return tr2(QStringLiteral("Song"), QStringLiteral("أغنية"));
    if (among(kind, {"marketing", "social"}))
        return tr2(QStringLiteral("Posts and ads"), QStringLiteral("منشورات وإعلانات"));
    if (among(kind, {"plan", "business", "research"}))
        return tr2(QStringLiteral("Plan"), QStringLiteral("خطة"));
    if (among(kind, {"web", "code"}))
        return tr2(QStringLiteral("Website"), QStringLiteral("موقع"));
    if (kind == QLatin1String("email"))
        return tr2(QStringLiteral("Email"), QStringLiteral("بريد"));
    return tr2(QStringLiteral("Writing"), QStringLiteral("كتابة"));
}

QString Kinds::shortName(const QString &kind)
{
    if (among(kind, {"marketing", "social"}))
        return tr2(QStringLiteral("Post"), QStringLiteral("منشور"));
    if (among(kind, {"plan", "business", "research"}))
        return tr2(QStringLiteral("Plan"), QStringLiteral("خطة"));
    if (among(kind, {"web", "code"}))
        return tr2(QStringLiteral("Code"), QStringLiteral("كود"));
    return name(kind);
}

namespace {

// What the script object calls; its methods are reached by name only.
class KindNames : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QString name(const QString &kind) const { return Kinds::name(kind); }
    Q_INVOKABLE QString shortName(const QString &kind) const { return Kinds::shortName(kind); }
};

QJSValue kindsSingleton(QQmlEngine *, QJSEngine *engine)
{
    auto *names = new KindNames(engine);
    const auto wrap = engine->evaluate(QStringLiteral(
        "(function (n) { return { name: function (k) { return n.name(String(k)) },"
        " short: function (k) { return n.shortName(String(k)) } } })"));
    return wrap.call({engine->newQObject(names)});
}

void registerKinds()
{
    qmlRegisterSingletonType("Tamsor.Studio", 1, 0, "Kinds", kindsSingleton);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerKinds)

#include "Kinds.moc"
