#pragma once
// What the router, runner and follow-up suites share: a catalogue with one studio of each
// kind, small attachments, and a Home that writes down each job it would hand to the runner.
#include "Catalogue.h"
#include "Home.h"
#include "Job.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

namespace Fixture {

// Studios of every routing kind, their rules tried in this order; "sum" has no rule.
inline QJsonObject catalogue(bool withSum)
{
    auto studio = [](const char *key, const char *media, const char *match, const char *needs = nullptr) {
        QJsonObject s{{"key", key}, {"name", QString::fromLatin1(key).toUpper()}, {"group", "make"}};
        if (media)
            s.insert("media", media);
        if (match)
            s.insert("match", match);
        if (needs)
            s.insert("needs", needs);
        return s;
    };
    QJsonArray studios{studio("essay", nullptr, "\\bessay\\b"),
                       studio("site", "web", "\\bwebsite\\b"),
                       studio("logo", "image", "\\blogo\\b"),
                       studio("portrait", "image", "\\bportrait\\b", "photo"),
                       studio("post", "marketing", "\\binstagram\\b"),
                       studio("clip", "video", "\\bclip\\b"),
                       studio("ask", "quick", "\\bquickly\\b")};
    if (withSum)
        studios.append(studio("sum", nullptr, nullptr));
    return {{"studios", studios},
            {"order", QJsonArray{"sum", "essay", "site", "logo", "portrait", "post", "clip", "ask"}},
            {"profile", QJsonObject{{"name", "Me"}}}};
}

// Loads the shared catalogue from that answer.
inline void useCatalogue(bool withSum)
{
    const auto answer = catalogue(withSum);
    Catalogue::shared().setSourceForTesting([answer](QString, QString) -> QCoro::Task<QJsonObject> { co_return answer; });
    QCoro::waitFor(Catalogue::shared().load());
}

// A small JPEG as the composer attaches it.
inline QVariantMap photo(const QString &name)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(name == QLatin1String("a") ? Qt::red : Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return {{"mime", "image/jpeg"}, {"data", QString::fromLatin1(bytes.toBase64())}, {"name", name}};
}
inline QVariantList photos(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << photo(i == 0 ? QStringLiteral("a") : QStringLiteral("b"));
    return list;
}
inline QJsonObject wire(const QVariantMap &p)
{
    return {{"mime", p.value("mime").toString()}, {"data", p.value("data").toString()}};
}
inline QVariantList files(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << QVariantMap{{"name", QStringLiteral("doc%1.txt").arg(i + 1)}, {"text", QStringLiteral("text %1").arg(i + 1)}};
    return list;
}

inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace Fixture

// A Home whose job runner only writes down what it was handed.
class CapturingHome : public Home
{
public:
    using Home::Home;
    struct Sent
    {
        Job *job;
        QJsonObject body;
    };
    QList<Sent> sent;
    void runJob(Job *job, const QJsonObject &body) override
    {
        job->setParent(this);
        job->setRequest(body);
        sent.append({job, body});
        setJob(job);
        go(Screen::Result);
    }
};
