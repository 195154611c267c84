#pragma once
// A Home whose router, runner and follow-ups only write down how they were called, so a test
// can see which operation each callback of the other screens leads to.
#include "Brief.h"
#include "BuildSession.h"
#include "Catalogue.h"
#include "Creation.h"
#include "Creations.h"
#include "Job.h"
#include "Home.h"
#include "Settings.h"
#include "Studio.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QStringList>

class RecordingHome : public Home
{
    Q_OBJECT
    QML_ELEMENT
    // Every call so far, one line each: "operation(argument|argument|...)".
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    using Home::Home;

    [[nodiscard]] QStringList calls() const { return m_calls; }
    Q_INVOKABLE void forget()
    {
        m_calls.clear();
        Q_EMIT callsChanged();
    }
    // An on-screen keyboard comes or goes.
    Q_INVOKABLE void pretendKeyboard(bool up) { setKeyboardUp(up); }
    // A model of the given screen ("studio", "page", "building", "brief", "ideas") with these
    // fields, then that screen.
    Q_INVOKABLE void show(const QString &which, const QVariantMap &fields)
    {
        if (which == QLatin1String("studio")) {
            // A real studio that never loads (fields it does not let anyone set are left out).
            auto *studio = new Studio(this);
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                studio->setProperty(it.key().toUtf8().constData(), it.value());
            setStudio(studio);
            go(Screen::Studio);
            return;
        }
        auto *model = new QQmlPropertyMap(this);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            model->insert(it.key(), it.value());
        if (which == QLatin1String("page")) {
            setPage(model);
            go(Screen::Make);
        } else if (which == QLatin1String("building")) {
            // The build screen needs a real session.
            const auto text = [&fields](const char *key) {
                const auto v = fields.value(QLatin1String(key));
                return v.metaType().id() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
            };
            model->deleteLater();
            setBuilding(new BuildSession(text("projectId"), text("title").value_or(QString()), text("slug"), this));
            go(Screen::Build);
        } else if (which == QLatin1String("brief")) {
            // The brief screen needs a real brief; it never loads here.
            model->deleteLater();
            setBrief(new Brief(Brief::thenOf(fields.value(QStringLiteral("then"))),
                               fields.value(QStringLiteral("text")).toString(), this));
            go(Screen::Brief);
        } else if (which == QLatin1String("ideas")) {
            setIdeas(model);
            go(Screen::Ideas);
        }
    }
    // A job on the result screen; titled as the router titles a request, when asked.
    Q_INVOKABLE void showJob(const QString &brief, const QString &text, bool titled = false)
    {
        auto *job = new Job(brief);
        if (titled)
            job->setTitle(brief.left(60));
        job->take(QStringLiteral("text"), QJsonObject{{QStringLiteral("t"), text}});
        job->take(QStringLiteral("answered"), QJsonObject());
        setJob(job);
        go(Screen::Result);
    }

    // What loadHome() waits for before it returns; set by a test to hold the start task.
    std::function<QCoro::Task<>()> loading;

    QCoro::Task<> loadHome() override
    {
        note(QStringLiteral("loadHome()"));
        if (loading)
            co_await loading();
        note(QStringLiteral("loadHome() returned"));
    }
    void pickUpWork() override { note(QStringLiteral("pickUpWork()")); }
    void startAny(const QString &text) override { note(QStringLiteral("startAny(%1)").arg(text)); }
    void answer(const QString &text, const QString &title, const QVariantList &photos) override
    {
        note(QStringLiteral("answer(%1|%2|%3)").arg(text, title, list(photos)));
    }
    void openStudioKey(const QString &key, const QString &words) override
    {
        note(QStringLiteral("openStudioKey(%1|%2)").arg(key, words));
    }
    void media(const QString &kind, const QString &words) override
    {
        note(QStringLiteral("media(%1|%2)").arg(kind, words));
    }
    void open(QObject *studio) override
    {
        note(QStringLiteral("open(%1)").arg(studio ? studio->property("title").toString() : QStringLiteral("null")));
        Home::open(studio);
    }
    void startBrief(const QVariant &then, const QString &text, const QVariant &photo, const QVariantList &photos,
                    const QVariantList &files) override
    {
        note(QStringLiteral("startBrief(%1|%2|%3|%4|%5)")
                 .arg(then.toString(), text, photo.isValid() ? photo.toString() : QStringLiteral("none"),
                      list(photos), list(files)));
    }
    void finishBrief(QObject *brief, bool skip) override
    {
        note(QStringLiteral("finishBrief(%1|%2)").arg(brief->property("text").toString(), flag(skip)));
    }
    void again(Job *job, const std::optional<QString> &brief, bool bestAI) override
    {
        note(QStringLiteral("again(%1|%2|%3)").arg(job->brief(), brief.value_or(QStringLiteral("none")), flag(bestAI)));
    }
    QCoro::Task<> notRight(Job *job, QString reason) override
    {
        note(QStringLiteral("notRight(%1|%2)").arg(job->brief(), reason));
        co_return;
    }
    void carry(Job *job, int step) override { note(QStringLiteral("carry(%1|%2)").arg(job->brief()).arg(step)); }
    void instead(Job *job, const QString &kind) override
    {
        note(QStringLiteral("instead(%1|%2)").arg(job->brief(), kind));
    }
    void runStudio(const QString &brief, const std::optional<QString> &prompt,
                   const std::optional<QString> &model) override
    {
        note(QStringLiteral("runStudio(%1|%2|%3)").arg(brief, opt(prompt), opt(model)));
    }
    void runRewritten(const QString &prompt, const std::optional<QString> &kind,
                      const std::optional<QString> &model) override
    {
        note(QStringLiteral("runRewritten(%1|%2|%3)").arg(prompt, opt(kind), opt(model)));
    }
    void runIdea(const QString &title, const QString &text, const QString &kind) override
    {
        note(QStringLiteral("runIdea(%1|%2|%3)").arg(title, text, kind));
    }
    void followUp(Job *earlier, const QString &question) override
    {
        note(QStringLiteral("followUp(%1|%2)").arg(earlier->brief(), question));
    }
    void openCreation(const Creation &creation) override
    {
        note(QStringLiteral("openCreation(%1)").arg(creation.brief.head()));
        Home::openCreation(creation);
    }
    void openSaved(const QVariant &saved) override
    {
        note(QStringLiteral("openSaved(%1)").arg(saved.toMap().value(QStringLiteral("studio")).toString()));
    }

Q_SIGNALS:
    void callsChanged();

private:
    void note(const QString &call)
    {
        m_calls << call;
        Q_EMIT callsChanged();
    }
    static QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString opt(const std::optional<QString> &v) { return v.value_or(QStringLiteral("none")); }
    static QString list(const QVariantList &v)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(v)).toJson(QJsonDocument::Compact));
    }

    QStringList m_calls;
};

// What a Quick Test needs beside the home screen: user defaults written as other parts of the
// app would, and where screenshots go.
class HomeTestKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE void setting(const QString &key, const QVariant &value) { Settings::set(key, value); }
    // A true/false setting as the app reads it (false when unset).
    Q_INVOKABLE bool settingOn(const QString &key) const { return Settings::boolean(key).value_or(false); }
    // The shared catalogue answers with this JSON from now on, and loads it.
    Q_INVOKABLE void fakeCatalogue(const QString &json)
    {
        const auto answer = QJsonDocument::fromJson(json.toUtf8()).object();
        Catalogue::shared().setSourceForTesting([answer](QString, QString) -> QCoro::Task<QJsonObject> {
            co_return answer;
        });
        Catalogue::shared().reload();
    }
    // An attached photo as the composer holds it, its preview a picture of this colour.
    Q_INVOKABLE QVariantMap photo(const QString &colour) const
    {
        QImage preview(120, 90, QImage::Format_RGB32);
        preview.fill(QColor::fromString(colour));
        return {{"mime", "image/jpeg"}, {"data", colour}, {"preview", preview}};
    }
    // Finished answers kept in Mine, one per text (its first line the request), as a run keeps
    // them.
    Q_INVOKABLE void keepAnswers(const QStringList &texts)
    {
        for (const auto &text : texts) {
            Job job(text.section(QLatin1Char('\n'), 0, 0));
            job.setText(text);
            job.setDone(true);
            Creations::shared().keep(&job);
        }
    }
    // Mine empty again.
    Q_INVOKABLE void forgetCreations() { Creations::shared().replaceAll({}); }
    // The folder in TAMSOR_SHOTS (made when missing), or empty when screenshots are not kept.
    Q_INVOKABLE QString shotsFolder() const
    {
        const auto folder = qEnvironmentVariable("TAMSOR_SHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        return folder;
    }
};
