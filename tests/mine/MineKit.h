#pragma once
// What the Mine screen's Quick Tests need from C++: the creations store filled with records,
// media files made on the spot, the stand-in service answering "build_list", and where
// screenshots go.
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "MediaFixture.h"
#include "Settings.h"
#include "StandIn.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QQmlEngine>

class MineKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    MineKit()
    {
        // Before the service client is made: it reads the base address once.
        Settings::set(QStringLiteral("apiBase"), m_service.base().toString());
    }

    // Empties the store (and the folder's media).
    Q_INVOKABLE void clear() { Creations::shared().replaceAll({}); }

    // Puts a creation: the fields given over a plain text record; "file" is made when "make" says
    // "picture" or "video". Returns its upper-case id.
    Q_INVOKABLE QString add(const QVariantMap &fields)
    {
        QJsonObject o{{"id", Ids::stored(Ids::fresh())}, {"thread", Ids::stored(Ids::fresh())}, {"title", "A title"},
                      {"brief", "b"}, {"kind", "general"}, {"text", ""}, {"model", "m"}, {"provider", "p"},
                      {"date", RefDate::now()}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            if (it.key() != QLatin1String("make"))
                o.insert(it.key(), QJsonValue::fromVariant(it.value()));
        const QString make = fields.value(QStringLiteral("make")).toString();
        const QString id = o.value("id").toString();
        if (make == QLatin1String("picture")) {
            const QString name = id + QStringLiteral(".png");
            QImage image(600, 400, QImage::Format_RGB32);
            QPainter p(&image);
            p.fillRect(image.rect(), QColor(0xF5, 0x9E, 0x0B));
            p.setBrush(QColor(0x6D, 0x5B, 0xFF));
            p.drawEllipse(QPoint(300, 200), 150, 150);
            p.end();
            image.save(QDir(Files::dataDir()).filePath(name));
            o.insert("file", name);
        } else if (make == QLatin1String("video")) {
            const QString name = id + QStringLiteral(".mp4");
            MediaFixture::Spec spec;
            spec.videoSeconds = 0.5;
            spec.marked = true;
            MediaFixture::write(QDir(Files::dataDir()).filePath(name), spec);
            o.insert("file", name);
        }
        if (const auto c = Creation::fromJson(o))
            Creations::shared().put(*c);
        return id;
    }

    // The stand-in answers "build_list" with this status and JSON text from now on.
    Q_INVOKABLE void builds(int status, const QString &json)
    {
        m_service.script(QJsonArray{StandIn::answer(QStringLiteral("build_list"), status,
                                                    QJsonDocument::fromJson(json.toUtf8()).object())},
                         true);
    }
    Q_INVOKABLE int buildRequests() const
    {
        int n = 0;
        for (const auto &r : m_service.requests())
            n += r.path == QLatin1String("api/ai?action=build_list");
        return n;
    }
    Q_INVOKABLE void setting(const QString &key, const QVariant &value) { Settings::set(key, value); }
    Q_INVOKABLE QString shotsFolder() const
    {
        const auto folder = qEnvironmentVariable("TAMSOR_SHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        return folder;
    }
    // Seconds since 2001, hours ago.
    Q_INVOKABLE double hoursAgo(double hours) const { return RefDate::now() - hours * 3600; }

private:
    StandIn m_service;
};
