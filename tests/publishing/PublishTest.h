#pragma once
// What the publishing view tests need from QML: a build session with its fields set directly,
// the stand-in service (scripted answers, the requests it got), the clipboard as an address,
// and key files written to a scratch folder.
#include "API.h"
#include "BuildSession.h"
#include "Keychain.h"
#include "Pasteboard.h"
#include "Settings.h"
#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrlQuery>

class PublishTest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    PublishTest()
    {
        Settings::set(QStringLiteral("apiBase"), m_standIn.base().toString());
        Settings::set(QStringLiteral("siteHost"), QStringLiteral("sites.tamsor.test"));
        API::reopenForTesting();
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }

    // A session with a project (JavaScript owns it); slug may be undefined.
    Q_INVOKABLE BuildSession *make(const QVariant &projectId, const QVariant &slug)
    {
        auto *session = new BuildSession(text(projectId), QStringLiteral("Site"), text(slug));
        QQmlEngine::setObjectOwnership(session, QQmlEngine::JavaScriptOwnership);
        return session;
    }
    // Sets the publishing fields given in `fields` (the others stay): connections, links,
    // schema {tables, sql}, domain (the service's form), versions (the service's form),
    // domainsOn, shipping, shipError, domainError, pasteSQL, pasteLink, slug.
    Q_INVOKABLE void set(BuildSession *s, const QVariantMap &fields)
    {
        const auto has = [&](const char *k) { return fields.contains(QLatin1String(k)); };
        const auto value = [&](const char *k) { return fields.value(QLatin1String(k)); };
        if (has("connections"))
            s->setConnections(QJsonObject::fromVariantMap(value("connections").toMap()));
        if (has("links"))
            s->setLinks(QJsonObject::fromVariantMap(value("links").toMap()));
        if (has("schema")) {
            const auto m = value("schema").toMap();
            s->setSchema(m.isEmpty() ? std::nullopt
                                     : std::optional<BuildSchema>(BuildSchema{m.value("tables").toStringList(), m.value("sql").toString()}));
        }
        if (has("domain"))
            s->setDomain(SiteDomain::parse(QJsonObject::fromVariantMap(value("domain").toMap())));
        if (has("versions")) {
            QList<BuildVersion> list;
            for (const auto &v : value("versions").toList())
                list << BuildVersion::fromJson(QJsonObject::fromVariantMap(v.toMap()));
            s->setVersions(list);
        }
        if (has("domainsOn"))
            s->setDomainsOn(value("domainsOn").toBool());
        if (has("shipping"))
            s->setShipping(text(value("shipping")));
        if (has("shipError"))
            s->setShipError(text(value("shipError")));
        if (has("domainError"))
            s->setDomainError(text(value("domainError")));
        if (has("pasteSQL"))
            s->setPasteSQL(text(value("pasteSQL")));
        if (has("pasteLink")) {
            const auto link = text(value("pasteLink"));
            s->setPasteLink(link ? std::optional<QUrl>(QUrl(*link)) : std::nullopt);
        }
        if (has("slug"))
            s->setSlug(text(value("slug")));
    }
    // Rules of the stand-in (see standin.py).
    Q_INVOKABLE void script(const QVariantList &rules) { m_standIn.script(QJsonArray::fromVariantList(rules)); }
    Q_INVOKABLE void reset() { m_standIn.reset(); }
    // The bodies of one action's requests, parsed.
    Q_INVOKABLE QVariantList requests(const QString &action) const
    {
        QVariantList out;
        for (const auto &r : m_standIn.requests()) {
            const QUrlQuery query(r.path.mid(r.path.indexOf(QLatin1Char('?')) + 1));
            if (query.queryItemValue(QStringLiteral("action")) == action)
                out << r.json().toVariantMap();
        }
        return out;
    }
    Q_INVOKABLE void setLang(const QString &lang) { Settings::set(QStringLiteral("lang"), lang); }
    // The clipboard: its address (as an address) and its text.
    Q_INVOKABLE QString clipboardAddress() const { return Pasteboard::address().toString(); }
    Q_INVOKABLE QString clipboardText() const { return Pasteboard::text(); }
    // Writes a file of that text (or of `size` bytes of padding when size > 0) and gives its URL.
    Q_INVOKABLE QUrl file(const QString &name, const QString &content, int size = 0)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        if (size > 0) {
            auto bytes = content.toUtf8();
            bytes += QByteArray(size - bytes.size(), ' ');
            f.write(bytes);
        } else {
            f.write(content.toUtf8());
        }
        return QUrl::fromLocalFile(f.fileName());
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
    static std::optional<QString> text(const QVariant &v)
    {
        return v.metaType().id() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
    }

    StandIn m_standIn;
    QTemporaryDir m_dir;
};
