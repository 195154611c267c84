/*
 * Cleans a text, cuts it and gives it to the speech engine under a numbered tag. say() and stop()
 * set the speaking flag at once; the engine's ended signal, matched by tag in onEnded(), clears it
 * when reading finishes.
 */
#include "Voice.h"

#include "SystemSpeech.h"
#include "Text.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

Voice::Voice(std::unique_ptr<SpeechEngine> engine, QObject *parent) : QObject(parent), m_engine(std::move(engine))
{
    connect(m_engine.get(), &SpeechEngine::ended, this, &Voice::onEnded);
}

Voice::~Voice() = default;

void Voice::replaceEngine(std::unique_ptr<SpeechEngine> engine)
{
    // Speaking is cleared before the old engine is destroyed, as its ended signal is lost with it.
    stop();
    m_engine = std::move(engine);
    connect(m_engine.get(), &SpeechEngine::ended, this, &Voice::onEnded);
}

Voice &Voice::shared()
{
    // Owned by the application object, so the speech thread is stopped before the app goes.
    static QPointer<Voice> instance;
    if (!instance)
        instance = new Voice(std::make_unique<SystemSpeech>(), QCoreApplication::instance());
    return *instance;
}

Voice *Voice::create(QQmlEngine *, QJSEngine *)
{
    auto *voice = &shared();
    QJSEngine::setObjectOwnership(voice, QJSEngine::CppOwnership);
    return voice;
}

QString Voice::clean(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("[#*`|>_\\[\\]]"));
    static const QRegularExpression links(QStringLiteral("\\(https?://[^)]*\\)"));
    auto out = text;
    // With the marks gone, "[Guide](address)" has become "Guide(address)", and removing the links
    // then leaves "Guide".
    out.remove(marks);
    out.remove(links);
    return out;
}

Voice::Utterance Voice::utterance(const QString &text)
{
    static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    const auto cleaned = clean(text);
    return {Text::prefixGraphemes(cleaned, limit), cleaned.contains(arabicLetter)};
}

void Voice::say(const QString &text)
{
    stop();
    const auto spoken = utterance(text);
    ++m_tag;
    // Set before speak(), so an end reported from inside that call still clears it.
    setSpeaking(true);
    m_engine->speak(m_tag, spoken.text, spoken.arabic);
}

bool Voice::silentOnce()
{
    if (m_toldSilent || m_engine->audible())
        return false;
    m_toldSilent = true;
    return true;
}

void Voice::stop()
{
    m_engine->stop();
    setSpeaking(false);
}

void Voice::onEnded(quint64 tag)
{
    // Once a new say() has raised the tag from 4 to 5, a late end of 4 must not clear speaking for
    // 5.
    if (tag == m_tag)
        setSpeaking(false);
}

void Voice::setSpeaking(bool speaking)
{
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    Q_EMIT speakingChanged();
}
