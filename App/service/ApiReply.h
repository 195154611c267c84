#pragma once
// Sending one request and telling an answer of the service (any status) from a failure of the
// network. Internal to the client.
#include "Cancel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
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

// Sends and waits for the whole answer. Throws API::Transport or Cancelled.
QCoro::Task<Answer> exchange(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
                             QByteArray body, bool hasBody, Cancellation cancel);

} // namespace ApiReply
