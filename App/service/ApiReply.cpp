#include "ApiReply.h"

#include "API.h"
#include "Spend.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <coroutine>

namespace ApiReply {

void Later::operator()(QObject *object) const
{
    if (object)
        object->deleteLater();
}

QNetworkReply *send(QNetworkAccessManager &nam, const QNetworkRequest &request, const QByteArray &verb,
                    const QByteArray &body, bool hasBody)
{
    QNetworkReply *reply = nullptr;
    if (verb == "GET" && !hasBody)
        reply = nam.get(request);
    else if (verb == "POST" && hasBody)
        reply = nam.post(request, body);
    else if (verb == "PUT" && hasBody)
        reply = nam.put(request, body);
    else if (verb == "DELETE" && !hasBody)
        reply = nam.deleteResource(request);
    else
        reply = nam.sendCustomRequest(request, verb, body);
    // The press that sent it (a paid control) waits for its answer.
    Spend::tie(reply);
    return reply;
}

int status(const QNetworkReply *reply)
{
    const auto attribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return attribute.isValid() ? attribute.toInt() : 0;
}

bool answered(const QNetworkReply *reply)
{
    const int error = reply->error();
    if (error == QNetworkReply::NoError)
        return true;
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    // Qt reports 4xx and 5xx statuses as errors of their own (content, protocol, server
    // codes); those are answers. A network-layer error after the head means the body was cut
    // (or a redirect was refused), and a protocol failure that the body was garbled.
    return error >= 100 && error != QNetworkReply::ProtocolFailure;
}

void throwTransport(const QNetworkReply *reply)
{
    throw API::Transport(reply->error(), reply->errorString());
}

namespace {
// Posted behind whatever is already queued for the thread (the network layer posts each answer
// to it), so those events are delivered first.
struct Posted
{
    QObject *context;
    bool await_ready() const noexcept { return context == nullptr; }
    void await_suspend(std::coroutine_handle<> resume) const
    {
        QMetaObject::invokeMethod(context, [resume] { resume.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> answersFirst()
{
    const Posted turn{QCoreApplication::instance()};
    co_await turn;
}

Lanes::Lanes(QObject *parent)
    : QObject(parent)
{
}

void Lanes::Lane::giveBack()
{
    if (m_owner)
        m_owner->giveBack();
    m_owner = nullptr;
}

QCoro::Task<Lanes::Lane> Lanes::take(Cancellation cancel)
{
    cancel.throwIfCancelled();
    if (m_taken < count && m_waiting.empty()) {
        ++m_taken;
        co_return Lane(this);
    }
    const auto wait = std::make_shared<Wait>();
    m_waiting.push_back(wait);
    QObject context;
    cancel.onCancel(&context, [this, wait] {
        const auto it = std::find(m_waiting.begin(), m_waiting.end(), wait);
        if (it == m_waiting.end())
            return;
        m_waiting.erase(it);
        // Resumed from the event loop, never from inside whoever called it off.
        QMetaObject::invokeMethod(this, [wait] { wait->frame.resume(); }, Qt::QueuedConnection);
    });
    const Suspend suspend{wait};
    co_await suspend;
    if (!wait->granted)
        throw Cancelled{};
    co_return Lane(this);
}

void Lanes::giveBack()
{
    --m_taken;
    // On a later turn: the answer that freed the connection (a refusal among them) and any
    // other already in are read before the next request is made.
    QMetaObject::invokeMethod(this, [this] { grant(); }, Qt::QueuedConnection);
}

void Lanes::grant()
{
    const QPointer<Lanes> self(this);
    while (self && m_taken < count && !m_waiting.empty()) {
        const auto wait = m_waiting.front();
        m_waiting.pop_front();
        ++m_taken;
        wait->granted = true;
        wait->frame.resume();
    }
}

QCoro::Task<Answer> exchange(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb, QByteArray body,
                             bool hasBody, Cancellation cancel)
{
    cancel.throwIfCancelled();
    std::unique_ptr<QNetworkReply, Later> reply(send(nam, request, verb, body, hasBody));
    co_await Async::finished(reply.get(), cancel);
    if (!answered(reply.get()))
        throwTransport(reply.get());
    co_return Answer{status(reply.get()), reply->readAll()};
}

} // namespace ApiReply
