#pragma once
// Reads answers aloud. One shared instance for the app (Voice.shared in QML): the result
// screen's "Read it", the job runner after a voice conversation and the conversation screen
// itself use it. Markdown marks and web links are taken out first; Arabic text is read with
// an Arabic voice. Failures of the synthesizer never reach the caller: speaking just ends.
#include "Speech.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>

class Voice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True from the moment say() hands a text over until it has been read, was stopped, or the
    // synthesizer gave up on it.
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    // At most this many user-perceived characters of a cleaned text are read.
    static constexpr qsizetype limit = 4000;

    struct Utterance
    {
        QString text;
        bool arabic = false;
    };

    // The shared voice, speaking through the desktop's synthesizer; made on first use.
    static Voice &shared();
    static Voice *create(QQmlEngine *, QJSEngine *);

    // A voice over another engine (tests).
    explicit Voice(std::unique_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    ~Voice() override;

    // Stops what is being read, then reads text (cleaned and cut). Returns at once.
    Q_INVOKABLE void say(const QString &text);
    // Stops reading at once.
    Q_INVOKABLE void stop();
    // True once per launch, the first time it is asked while nothing said can be heard here:
    // the screen then tells the user why "Read it" ends at once.
    Q_INVOKABLE bool silentOnce();

    [[nodiscard]] bool speaking() const { return m_speaking; }
    // Speaks through another engine from now on (tests put a fake under the shared voice).
    void replaceEngine(std::unique_ptr<SpeechEngine> engine);

    // Markdown marks (# * ` | > _ [ ]) and parenthesised web addresses taken out, so a link
    // reads as its label.
    [[nodiscard]] static QString clean(const QString &text);
    // What is read for text: its cleaned form cut to the limit, and whether the whole cleaned
    // text holds an Arabic letter.
    [[nodiscard]] static Utterance utterance(const QString &text);

Q_SIGNALS:
    void speakingChanged();

private:
    void setSpeaking(bool speaking);
    void onEnded(quint64 tag);

    std::unique_ptr<SpeechEngine> m_engine;
    // Each text gets a new tag; only the end of the latest one clears speaking.
    quint64 m_tag = 0;
    bool m_speaking = false;
    bool m_toldSilent = false;
};
