/*
 * Runs a spoken conversation as a loop between a listener and a voice. Heard words go out through
 * sendNow(), which posts the whole history and hands the reply to the voice; the voice's
 * speakingChanged then leads to voiceChanged(), which listens again or, once a brief is held, ends
 * the conversation. m_thinking, m_replying and m_shown decide which events count, and refresh()
 * turns the current state into what the screen shows.
 */
#include "TalkState.h"

#include "API.h"
#include "Json.h"
#include "Lang.h"
#include "Settings.h"
#include "Store.h"

#include <QJsonArray>

TalkState::TalkState(QObject *parent) : TalkState(new Listener, &Voice::shared(), parent) {}

TalkState::TalkState(Listener *ear, Voice *voice, QObject *parent)
    : QObject(parent), m_ear(ear), m_voice(voice), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // Ownership passes to this object; the listener is still there in the destructor's body, as
    // QObject deletes children after it.
    m_ear->setParent(this);
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &TalkState::tick);
    for (auto signal : {&Listener::wordsChanged, &Listener::onChanged})
        connect(m_ear, signal, this, &TalkState::refresh);
    connect(m_voice, &Voice::speakingChanged, this, &TalkState::voiceChanged);
    refresh();
}

void TalkState::refresh()
{
    // status(), canSend() and busy() read this stored tuple, so a change to any of its inputs
    // shows only after a refresh().
    const auto now = std::make_tuple(statusFor(m_ear->words(), m_thinking, m_voice->speaking(), m_ear->on()),
                                     !m_ear->words().isEmpty() && !m_thinking,
                                     m_ear->on() || m_thinking || m_voice->speaking());
    if (now == m_shownState)
        return;
    m_shownState = now;
    Q_EMIT statusChanged();
}

TalkState::~TalkState()
{
    if (m_ear)
        m_ear->stop();
}

QString TalkState::fallback()
{
    return tr2(QStringLiteral("Sorry, I didn't catch that. Say it again?"), QStringLiteral("عذرًا، لم أفهم. أعد من فضلك؟"));
}

QString TalkState::statusFor(const QString &words, bool thinking, bool speaking, bool listening)
{
    if (!words.isEmpty())
        return words;
    if (thinking)
        return tr2(QStringLiteral("Thinking…"), QStringLiteral("يفكر…"));
    if (speaking)
        return QString();
    if (listening)
        return tr2(QStringLiteral("I'm listening…"), QStringLiteral("أنا أستمع…"));
    return tr2(QStringLiteral("Tap the mic and talk"), QStringLiteral("اضغط الميكروفون وتحدث"));
}

void TalkState::setClock(std::function<QDateTime()> clock)
{
    m_clock = clock;
    // tick() subtracts the listener's last-heard time from m_clock(), so both must run on the same
    // clock.
    m_ear->setClock(std::move(clock));
}

void TalkState::setTimerForTesting(bool running)
{
    m_useTimer = running;
    if (!running)
        m_timer.stop();
}

void TalkState::listen()
{
    m_ear->start(Store::shared().lang());
}

void TalkState::shown()
{
    m_shown = true;
    m_voice->stop();
    listen();
    if (m_useTimer)
        m_timer.start();
}

void TalkState::gone()
{
    m_shown = false;
    m_timer.stop();
    m_ear->stop();
}

void TalkState::close()
{
    // Gone first, so that the voice stopping here is not taken for the end of a reply.
    gone();
    m_voice->stop();
    Q_EMIT dismiss();
}

void TalkState::mic()
{
    if (m_ear->on()) {
        m_ear->stop();
        return;
    }
    // Stopping a reply that is being read counts as its end (which may end the conversation).
    m_voice->stop();
    // The stop above can run voiceChanged() before it returns, which sets m_ended when a brief is
    // held; listening must not start again then.
    if (!m_ended)
        listen();
}

void TalkState::send()
{
    if (canSend())
        sendNow();
}

void TalkState::tick()
{
    if (!m_ear->on() || m_ear->words().isEmpty() || m_thinking)
        return;
    // Checked every 300 ms: words last heard right at a tick still wait at 1500 ms and go out at
    // 1800 ms.
    if (m_ear->lastHeard().msecsTo(m_clock()) > 1600)
        sendNow();
}

QCoro::Task<> TalkState::sendNow()
{
    const QString text = m_ear->words().trimmed();
    m_ear->stop();
    if (text.isEmpty() || m_thinking)
        co_return;
    // Added before the turns are built, so the request ends with the sentence just spoken.
    append(QStringLiteral("person"), text);
    setThinking(true);

    QJsonArray turns;
    for (const auto &turn : std::as_const(m_history)) {
        const auto map = turn.toMap();
        turns.append(QJsonObject{{QStringLiteral("role"), map.value(QStringLiteral("role")).toString()},
                                 {QStringLiteral("text"), map.value(QStringLiteral("text")).toString()}});
    }
    const QJsonObject body{{QStringLiteral("history"), turns}, {QStringLiteral("lang"), Store::shared().lang()}};

    // This object may be deleted while the request is out, so after co_await no member may be
    // touched until self is checked.
    QPointer<TalkState> self(this);
    QString sentence;
    try {
        const auto reply = co_await API::shared().call(QStringLiteral("api/ai?action=talk"), QStringLiteral("POST"), body);
        if (!self)
            co_return;
        sentence = Json::optStr(reply, QLatin1StringView("say")).value_or(fallback());
        const auto brief = Json::optStr(reply, QLatin1StringView("brief"));
        // A brief counts only with ready true and some text; it is kept here and acted on in
        // voiceChanged(), after the reply has been read.
        if (Json::optBoolean(reply, QLatin1StringView("ready")).value_or(false) && brief && !brief->isEmpty()) {
            m_brief = *brief;
            Q_EMIT briefChanged();
        }
    } catch (...) {
        // Any failure, an answer of 401 included: the conversation goes on with the fallback.
        if (!self)
            co_return;
        sentence = fallback();
    }
    setThinking(false);
    append(QStringLiteral("tamsor"), sentence);
    setReplying(true);
    // Handing over a new reply stops the one being read: that is not the end of a reply.
    m_handing = true;
    m_voice->say(sentence);
    m_handing = false;
}

void TalkState::voiceChanged()
{
    refresh();
    // Only the end of this conversation's own reply goes further: a start, a hidden screen or a
    // text read for something else stops here.
    if (m_handing || m_voice->speaking() || !m_shown || !m_replying)
        return;
    setReplying(false);
    if (m_brief) {
        m_ended = true;
        Settings::set(QStringLiteral("speakNext"), true);
        Q_EMIT run(*m_brief);
        return;
    }
    listen();
}

void TalkState::append(const QString &role, const QString &text)
{
    m_history.append(QVariantMap{{QStringLiteral("role"), role}, {QStringLiteral("text"), text}});
    Q_EMIT historyChanged();
}

void TalkState::setThinking(bool v)
{
    if (m_thinking == v)
        return;
    m_thinking = v;
    Q_EMIT thinkingChanged();
    // The shown state depends on m_thinking but not on m_replying, so setReplying() does without
    // this.
    refresh();
}

void TalkState::setReplying(bool v)
{
    if (m_replying == v)
        return;
    m_replying = v;
    Q_EMIT replyingChanged();
}
