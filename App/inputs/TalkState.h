#pragma once
// The voice conversation behind Talk.qml: the user speaks, a pause of more than 1.6 s (or Send)
// sends the whole conversation to the service, the reply is shown and read aloud, and listening
// starts again. Once the service sends a brief, the reply after it ends the conversation: the
// coming answer is asked to be read aloud ("speakNext") and the brief is handed on through run.
//
// Main thread only. Nothing of a conversation is written or logged; it lives as long as this.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <tuple>

#include "Listener.h"
#include "Voice.h"

class TalkState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The listener that hears the user; made with the conversation.
    Q_PROPERTY(Listener *ear READ ear CONSTANT)
    // The conversation so far, oldest first: {"role": "person" or "tamsor", "text"}.
    Q_PROPERTY(QVariantList history READ history NOTIFY historyChanged)
    // A talk request is waiting for its answer.
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    // A reply is being read aloud.
    Q_PROPERTY(bool replying READ replying NOTIFY replyingChanged)
    // The brief the service settled on; undefined until it sends one.
    Q_PROPERTY(QVariant brief READ qmlBrief NOTIFY briefChanged)
    // The status line under the orb.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // Send can be pressed: words heard and no request waiting.
    Q_PROPERTY(bool canSend READ canSend NOTIFY statusChanged)
    // Something is going on: listening, thinking or speaking (the orb breathes).
    Q_PROPERTY(bool busy READ busy NOTIFY statusChanged)

public:
    // A conversation with a new listener and the shared voice.
    explicit TalkState(QObject *parent = nullptr);
    // A conversation over a given listener (taken over) and voice (tests).
    TalkState(Listener *ear, Voice *voice, QObject *parent = nullptr);
    ~TalkState() override;

    // The fallback sentence, in the interface language.
    [[nodiscard]] static QString fallback();
    // The status line's rule: the words, "Thinking…", nothing while the voice speaks, "I'm
    // listening…", else "Tap the mic and talk".
    [[nodiscard]] static QString statusFor(const QString &words, bool thinking, bool speaking, bool listening);

    // The screen is shown: the voice stops, listening starts, the silence timer runs.
    Q_INVOKABLE void shown();
    // The screen went away: listening stops (the voice goes on).
    Q_INVOKABLE void gone();
    // The close button: listening and the voice stop, then dismiss; run is never called.
    Q_INVOKABLE void close();
    // The microphone button: pauses listening, or stops the voice and listens afresh.
    Q_INVOKABLE void mic();
    // The Send button.
    Q_INVOKABLE void send();
    // One tick of the silence timer (every 0.3 s while shown).
    Q_INVOKABLE void tick();

    [[nodiscard]] Listener *ear() const { return m_ear; }
    [[nodiscard]] QVariantList history() const { return m_history; }
    [[nodiscard]] bool thinking() const { return m_thinking; }
    [[nodiscard]] bool replying() const { return m_replying; }
    [[nodiscard]] std::optional<QString> brief() const { return m_brief; }
    [[nodiscard]] QString status() const { return std::get<0>(m_shownState); }
    [[nodiscard]] bool canSend() const { return std::get<1>(m_shownState); }
    [[nodiscard]] bool busy() const { return std::get<2>(m_shownState); }

    // Where "now" comes from, here and in the listener (tests move a clock by hand); the timer
    // can be left off so that a test ticks by hand.
    void setClock(std::function<QDateTime()> clock);
    void setTimerForTesting(bool running);
    // Sends what was heard; finishes when the reply has been handed to the voice.
    QCoro::Task<> sendNow();

Q_SIGNALS:
    // The conversation ended with a brief; the home screen closes it and routes the brief.
    void run(const QString &brief);
    // The conversation closes itself.
    void dismiss();
    void historyChanged();
    void thinkingChanged();
    void replyingChanged();
    void briefChanged();
    void statusChanged();

private:
    [[nodiscard]] QVariant qmlBrief() const { return m_brief ? QVariant(*m_brief) : QVariant(); }
    void append(const QString &role, const QString &text);
    void setThinking(bool v);
    void setReplying(bool v);
    void voiceChanged();
    void listen();
    // Derives the status line, Send and the orb's breathing; notifies when any of them changed.
    void refresh();

    QPointer<Listener> m_ear;
    QPointer<Voice> m_voice;
    QTimer m_timer;
    bool m_useTimer = true;
    bool m_shown = false;
    bool m_ended = false;
    bool m_handing = false;
    QVariantList m_history;
    bool m_thinking = false;
    bool m_replying = false;
    std::optional<QString> m_brief;
    std::function<QDateTime()> m_clock;
    std::tuple<QString, bool, bool> m_shownState;
};
