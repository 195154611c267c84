// Entry point of the result screen's parts suite: jobs made to order for QML, a silent voice
// that only ends when told, and a record of the addresses handed to the desktop to open.
#include "FakeMail.h"
#include "Job.h"
#include "Settings.h"
#include "Share.h"
#include "Speech.h"
#include "Voice.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {
class HeldEngine : public SpeechEngine
{
public:
    QList<quint64> tags;
    bool loud = true; // false: no sound output on this machine
    void speak(quint64 tag, const QString &, bool) override { tags << tag; }
    [[nodiscard]] bool audible() const override { return loud; }
    void stop() override
    {
        for (auto tag : std::exchange(tags, {}))
            Q_EMIT ended(tag);
    }
};
} // namespace

class Jobs : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    // A job in the state the fields give: text, title, prompt, error, errorCode, model (the
    // request names one), kind (the request's kind), routeKind, mediaURL, mediaKind, note,
    // retrying, earlier (list of addresses), joined, done.
    Q_INVOKABLE Job *make(const QString &brief, const QVariantMap &fields)
    {
        auto *job = new Job(brief);
        QJSEngine::setObjectOwnership(job, QJSEngine::JavaScriptOwnership);
        job->setTitle(fields.value(QStringLiteral("title"), brief).toString());
        QJsonObject request{{QStringLiteral("brief"), brief}};
        if (fields.contains(QStringLiteral("model")))
            request.insert(QStringLiteral("model"), fields.value(QStringLiteral("model")).toString());
        if (fields.contains(QStringLiteral("kind")))
            request.insert(QStringLiteral("kind"), fields.value(QStringLiteral("kind")).toString());
        job->setRequest(request);
        if (fields.contains(QStringLiteral("routeKind"))) {
            Route route;
            route.kind = fields.value(QStringLiteral("routeKind")).toString();
            job->setRoute(route);
        }
        if (fields.contains(QStringLiteral("prompt")))
            job->setPrompt(fields.value(QStringLiteral("prompt")).toString());
        job->setText(fields.value(QStringLiteral("text")).toString());
        if (fields.contains(QStringLiteral("error")))
            job->setError(fields.value(QStringLiteral("error")).toString());
        if (fields.contains(QStringLiteral("errorCode")))
            job->setErrorCode(fields.value(QStringLiteral("errorCode")).toString());
        job->setMediaURL(fields.value(QStringLiteral("mediaURL")).toUrl());
        if (fields.contains(QStringLiteral("mediaKind")))
            job->setMediaKind(fields.value(QStringLiteral("mediaKind")).toString());
        if (fields.contains(QStringLiteral("note")))
            job->setNote(fields.value(QStringLiteral("note")).toString());
        if (fields.contains(QStringLiteral("retrying")))
            job->setRetrying(fields.value(QStringLiteral("retrying")).toString());
        QList<QUrl> earlier;
        for (const auto &url : fields.value(QStringLiteral("earlier")).toList())
            earlier << url.toUrl();
        job->setEarlier(earlier);
        job->setJoined(fields.value(QStringLiteral("joined")).toBool());
        job->setDone(fields.value(QStringLiteral("done"), true).toBool());
        job->setAnswered(true);
        return job;
    }
    // Streams a piece of answer into the job and shows it at once, as a flush does.
    Q_INVOKABLE void stream(Job *job, const QString &piece)
    {
        job->take(QStringLiteral("text"), {{QStringLiteral("t"), piece}});
        job->take(QStringLiteral("tick"), {});
    }
    // A picture file written for the test (a blue square with a red dot), as a file address.
    Q_INVOKABLE QUrl picture(const QString &name)
    {
        const auto path = QDir::home().filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        image.setPixelColor(5, 5, Qt::red);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }
    // The speaking flag of the shared voice ends only when the test stops it.
    Q_INVOKABLE void holdVoice() { Voice::shared().replaceEngine(std::make_unique<HeldEngine>()); }
    // The voice on a machine without a sound output.
    Q_INVOKABLE void muteVoice()
    {
        auto engine = std::make_unique<HeldEngine>();
        engine->loud = false;
        Voice::shared().replaceEngine(std::move(engine));
    }
    // Where screenshots go ("" when nobody asked for them).
    Q_INVOKABLE QString shots() const
    {
        const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }
    Q_INVOKABLE void setLang(const QString &lang) { Settings::set(QStringLiteral("lang"), lang); }
    Q_INVOKABLE void setSetting(const QString &key, const QString &value)
    {
        if (value.isEmpty())
            Settings::remove(key);
        else
            Settings::set(key, value);
    }
    // A file's bytes as text ("<none>" when it can't be read), and a file written for a test.
    Q_INVOKABLE QString readFile(const QUrl &url) const
    {
        QFile f(url.toLocalFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
    Q_INVOKABLE QUrl writeFile(const QString &name, const QString &text) const
    {
        const auto path = QDir::home().filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return QUrl::fromLocalFile(path);
    }
    Q_INVOKABLE void removeFile(const QUrl &url) const { QFile::remove(url.toLocalFile()); }
    [[nodiscard]] QStringList opened() const { return m_opened; }
    // The arguments the mail program was last run with (a fake xdg-email records them).
    Q_INVOKABLE QStringList mailed() const { return FakeMail::recorded(mailLog()); }
    static QString mailLog() { return QDir::home().filePath(QStringLiteral("tamsor-mail.log")); }
    void record(const QUrl &url)
    {
        m_opened << url.toString(QUrl::FullyEncoded);
        Q_EMIT openedChanged();
    }

Q_SIGNALS:
    void openedChanged();

private:
    QStringList m_opened;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        static Jobs jobs;
        // Nothing on this "computer" opens addresses of the host nothing-opens.example, or
        // files whose name says so.
        Share::setOpenerForTesting([](const QUrl &url) {
            jobs.record(url);
            return !url.toString().contains(QLatin1String("nothing-opens"));
        });
        qmlRegisterSingletonInstance("Tamsor.Testing", 1, 0, "Jobs", &jobs);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Mail goes to a fake xdg-email that records its arguments, never to a real mail app.
    const auto bin = QDir::home().filePath(QStringLiteral("fake-bin"));
    FakeMail::install(bin, Jobs::mailLog());
    qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_resultparts", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_parts.moc"
