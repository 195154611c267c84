#pragma once
// The helpers a build screen test needs from QML: sessions made and filled through the reducer,
// and the stand-in service they talk to (scripted answers, the requests it got).
#include "API.h"
#include "BuildSession.h"
#include "Keychain.h"
#include "PendingJobs.h"
#include "PickFixture.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrlQuery>

class BuildTest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    BuildTest()
    {
        Settings::set(QStringLiteral("apiBase"), m_standIn.base().toString());
        Settings::set(QStringLiteral("siteHost"), QStringLiteral("sites.tamsor.test"));
        API::reopenForTesting();
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }

    // A session (JavaScript owns it); id and slug may be undefined.
    Q_INVOKABLE BuildSession *make(const QVariant &projectId, const QString &title, const QVariant &slug)
    {
        const auto text = [](const QVariant &v) {
            return v.metaType().id() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        auto *session = new BuildSession(text(projectId), title, text(slug));
        QQmlEngine::setObjectOwnership(session, QQmlEngine::JavaScriptOwnership);
        return session;
    }
    // One build event into the session's reducer.
    Q_INVOKABLE void take(BuildSession *session, const QString &event, const QVariantMap &data)
    {
        if (session)
            session->take(event, QJsonObject::fromVariantMap(data));
    }
    // The service can't be reached for now (true), or answers again (false), as the client's
    // reach tells a stream.
    Q_INVOKABLE void unreachable(BuildSession *session, bool down)
    {
        if (session)
            session->setStillTrying(down);
    }
    Q_INVOKABLE void setFiles(BuildSession *session, const QVariantList &files)
    {
        QList<BuildFile> list;
        for (const auto &f : files) {
            const auto m = f.toMap();
            const auto body = m.value(QStringLiteral("body"));
            list << BuildFile{m.value(QStringLiteral("path")).toString(),
                              body.metaType().id() == QMetaType::QString ? std::optional<QString>(body.toString()) : std::nullopt};
        }
        session->setFiles(list);
    }
    Q_INVOKABLE void setRepos(BuildSession *session, int count, bool connected)
    {
        QJsonArray repos;
        for (int i = 0; i < count; ++i)
            repos << QJsonObject{{"name", QStringLiteral("repo-%1").arg(i + 1)},
                                 {"about", i % 2 ? QString() : QStringLiteral("About %1").arg(i + 1)},
                                 {"private", i == 0}};
        script(QVariantList{QVariantMap{{"path", "api/ai"}, {"query", QVariantMap{{"action", "build_repos"}}},
                                        {"json", QJsonObject{{"connected", connected}, {"repos", repos}}.toVariantMap()}}});
        QCoro::waitFor(session->loadRepos());
    }
    // Rules of the stand-in (see standin.py).
    // Calls `sending` as one press of a control, as the screen's own buttons send.
    Q_INVOKABLE void pressed(QJSValue sending)
    {
        ::pressed([&] { sending.call(); });
    }
    Q_INVOKABLE void script(const QVariantList &rules) { m_standIn.script(QJsonArray::fromVariantList(rules)); }
    Q_INVOKABLE void reset()
    {
        m_standIn.reset();
        PendingJobs::shared().clear();
    }
    // The requests of one action: [{method, body}] with the body parsed.
    Q_INVOKABLE QVariantList requests(const QString &action) const
    {
        QVariantList out;
        for (const auto &r : m_standIn.requests()) {
            const QUrlQuery query(r.path.mid(r.path.indexOf(QLatin1Char('?')) + 1));
            if (query.queryItemValue(QStringLiteral("action")) == action)
                out << QVariantMap{{"method", r.method}, {"body", r.json().toVariantMap()}};
        }
        return out;
    }
    Q_INVOKABLE void setLang(const QString &lang) { Settings::set(QStringLiteral("lang"), lang); }
    // A text file in a fresh folder, as a file address.
    Q_INVOKABLE QUrl textFile(const QString &name, const QString &text)
    {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
        return QUrl::fromLocalFile(path);
    }
    // A file as the photo library may give it, in a fresh folder: "jpeg" an ordinary photo, "pdf"
    // a PDF of words (saved under a picture's name, say), "heic" a phone's HEIC photo.
    Q_INVOKABLE QUrl pickedFile(const QString &name, const QString &kind)
    {
        const QByteArray bytes = kind == QLatin1String("jpeg")  ? PickFixture::jpeg()
                                 : kind == QLatin1String("pdf") ? PickFixture::pdf(QStringLiteral("Opening hours: nine to five"))
                                                                : PickFixture::heic();
        return PickFixture::write(QDir(m_files.path()), name, bytes);
    }
    // The folder in TAMSOR_SHOTS (made when missing), or empty when screenshots are not kept.
    Q_INVOKABLE QString shotsFolder() const
    {
        const auto folder = qEnvironmentVariable("TAMSOR_SHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        return folder;
    }

private:
    StandIn m_standIn;
    QTemporaryDir m_files;
};
