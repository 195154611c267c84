#pragma once
// What a brief screen test needs from QML: briefs made and answered through the stand-in,
// uploads put in directly, the clipboard, and the language.
#include "API.h"
#include "AttachedPhoto.h"
#include "Brief.h"
#include "Keychain.h"
#include "PickFixture.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>

class BriefTest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    BriefTest()
    {
        Settings::set(QStringLiteral("apiBase"), m_standIn.base().toString());
        API::reopenForTesting();
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }

    // A brief (JavaScript owns it): for a page in a studio of that name, or a build when the
    // name is empty.
    Q_INVOKABLE Brief *make(const QString &studio, const QString &text)
    {
        Brief::Then then;
        if (!studio.isEmpty()) {
            StudioInfo s;
            s.key = studio.toLower();
            s.name = studio;
            then = s;
        }
        auto *brief = new Brief(then, text);
        QQmlEngine::setObjectOwnership(brief, QQmlEngine::JavaScriptOwnership);
        return brief;
    }
    // Answers the brief's request (asked by a press, as in the app) with this answer (status 200
    // unless given) and waits for it.
    Q_INVOKABLE void answer(Brief *brief, const QVariantMap &json, int status = 200)
    {
        auto rule = StandIn::answer(QStringLiteral("brief"), status, QJsonObject::fromVariantMap(json));
        rule.insert(QStringLiteral("times"), 1);
        m_standIn.script(rule);
        QCoro::waitFor(pressed([&] { return brief->load(QStringLiteral("en")); }));
    }
    // A small photo as the attach sheet hands it over.
    Q_INVOKABLE QVariantMap photo(const QString &colour) const
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(colour));
        return attachable(image)->toMap();
    }
    Q_INVOKABLE void addDocument(Brief *brief, const QString &key, const QString &name, const QString &text)
    {
        BriefUpload u;
        u.key = key;
        u.name = name;
        u.text = text;
        brief->uploads()->append(std::move(u));
    }
    // The uploads as "key:name" lines.
    Q_INVOKABLE QStringList uploads(Brief *brief) const
    {
        QStringList out;
        for (const auto &u : brief->uploads()->items())
            out << u.key + QLatin1Char(':') + u.name;
        return out;
    }
    Q_INVOKABLE void holdReading(Brief *brief, bool on) { brief->setReadingForTesting(on); }
    Q_INVOKABLE void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE void setLang(const QString &lang) { Settings::set(QStringLiteral("lang"), lang); }
    Q_INVOKABLE void reset() { m_standIn.reset(); }
    // A text file in a fresh folder, as a file address.
    Q_INVOKABLE QUrl textFile(const QString &name, const QString &text)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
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
        return PickFixture::write(QDir(m_dir.path()), name, bytes);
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
    QTemporaryDir m_dir;
};
