#pragma once
// Sending one request and telling an answer of the service (any status) from a failure of the
// network. Internal to the client.
#include "Cancel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <deque>
#include <utility>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace ApiReply {

struct Answer
{
    int status = 0; // 0 when the answer was not HTTP
    QByteArray body;
};

// Deletes a Qt object from the event loop, after the signal being handled has returned.
struct Later
{
    void operator()(QObject *object) const;
};

[[nodiscard]] QNetworkReply *send(QNetworkAccessManager &nam, const QNetworkRequest &request,
                                  const QByteArray &verb, const QByteArray &body, bool hasBody);
// True when the reply carries an answer (whatever its status), false when the network failed
// (refused, reset, cut mid-body, timed out, TLS, a refused redirect).
[[nodiscard]] bool answered(const QNetworkReply *reply);
// The HTTP status, 0 when there is none.
[[nodiscard]] int status(const QNetworkReply *reply);
// Throws API::Transport with the platform's own error.
[[noreturn]] void throwTransport(const QNetworkReply *reply);

// Resumes from the event loop once every event already posted to this thread has been handled:
// answers that arrived while the thread was busy (a 401 among them) are read before the next
// request is built, so it never carries a token already refused.
QCoro::Task<> answersFirst();

// The connections of one network manager, handed out in the order they were asked for. Qt opens
// at most six HTTP/1.1 connections per host and manager and keeps any further request in a
// queue of its own with its headers already made, so a request that waited there behind a
// refusal would still carry the refused token. A request waits here instead, and is made (its
// token read) only once a connection is free for it and the answers before it have been read.
class Lanes : public QObject
{
public:
    static constexpr int count = 6;

    // One connection in use; given back when it goes.
    class Lane
    {
    public:
        Lane() = default;
        explicit Lane(Lanes *owner)
            : m_owner(owner)
        {
        }
        Lane(Lane &&other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr))
        {
        }
        Lane &operator=(Lane &&other) noexcept
        {
            if (this != &other) {
                giveBack();
                m_owner = std::exchange(other.m_owner, nullptr);
            }
            return *this;
        }
        Lane(const Lane &) = delete;
        Lane &operator=(const Lane &) = delete;
        ~Lane() { giveBack(); }

    private:
        void giveBack();
        QPointer<Lanes> m_owner;
    };

    explicit Lanes(QObject *parent = nullptr);
    // Resumes once a connection is free and every request asked before has had its turn.
    // Throws Cancelled when called off while it waits.
    QCoro::Task<Lane> take(Cancellation cancel);
    // Tests: requests waiting for a connection.
    [[nodiscard]] int waiting() const { return int(m_waiting.size()); }

private:
    struct Wait
    {
        std::coroutine_handle<> frame;
        bool granted = false;
    };
    struct Suspend
    {
        std::shared_ptr<Wait> wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> frame) const { wait->frame = frame; }
        void await_resume() const noexcept {}
    };
    void giveBack();
    void grant();

    int m_taken = 0;
    std::deque<std::shared_ptr<Wait>> m_waiting;
};

// Sends and waits for the whole answer. Throws API::Transport or Cancelled.
QCoro::Task<Answer> exchange(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
                             QByteArray body, bool hasBody, Cancellation cancel);

} // namespace ApiReply
