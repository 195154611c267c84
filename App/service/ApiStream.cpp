// The event-stream reader of the client.
#include "API.h"

#include "ApiReply.h"
#include "EventLines.h"
#include "ExtraTime.h"
#include "Json.h"
#include "Spend.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QPointer>

QCoro::Task<> API::stream(QString path, QJsonObject body, EventHandler onEvent, Cancellation cancel)
{
    QPointer<API> self(this);
    // The press that asked keeps its control busy across the turn, and the request stays its own.
    Spend::Later press;
    co_await ApiReply::answersFirst();
    if (!self)
        throw Cancelled{};
    // Held only while waiting for the answer's head, ended on every path.
    ExtraTime grant(QStringLiteral("tamsor-job"));
    struct EndGrant
    {
        ExtraTime &grant;
        ~EndGrant() { grant.end(); }
    } endGrant{grant};
    cancel.throwIfCancelled();

    auto built = request(path, QStringLiteral("POST"), body);
    built.request.setTransferTimeout(int(pace().stream.count()));
    built.request.setRawHeader("Accept", "text/event-stream");

    // A manager of its own: Qt opens at most six HTTP/1.1 connections per host and manager, and
    // a few long streams must hold up neither each other nor the ordinary requests.
    std::unique_ptr<QNetworkAccessManager, ApiReply::Later> manager(new QNetworkAccessManager);
    QNetworkReply *reply =
        press.send([&] { return ApiReply::send(*manager, built.request, "POST", built.body, true); });

    QByteArray failedBody;
    std::exception_ptr handlerError;
    bool headSeen = false;
    // Large data lines are parsed on a worker; events still reach the handler in line order.
    OrderedEvents lines(std::move(onEvent), [&](std::exception_ptr error) {
        handlerError = error;
        reply->abort();
    });

    const auto head = [&] {
        if (headSeen)
            return;
        headSeen = true;
        grant.end();
    };
    const auto take = [&] {
        head();
        const QByteArray bytes = reply->readAll();
        const int status = ApiReply::status(reply);
        if (status < 200 || status > 299) {
            failedBody += bytes;
            return;
        }
        if (handlerError || cancel.isCancelled())
            return;
        lines.feed(bytes);
    };

    // Everything below resumes from the event loop (queued), never from inside a handler
    // that is still running on this frame.
    QObject context;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, head);
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
    cancel.onCancel(&context, [&] {
        lines.stop();
        reply->abort();
    });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    QObject::disconnect(reply, nullptr, &context, nullptr);

    if (cancel.isCancelled())
        throw Cancelled{};
    if (handlerError)
        std::rethrow_exception(handlerError);
    // Whole lines that came with the end still count; after a cut a partial line does not.
    if (reply->bytesAvailable() > 0)
        take();
    // Every event read before the end reaches the handler before the outcome is known.
    if (!lines.idle())
        co_await qCoro(&lines, &OrderedEvents::drained);
    if (cancel.isCancelled())
        throw Cancelled{};
    if (handlerError)
        std::rethrow_exception(handlerError);
    if (!ApiReply::answered(reply))
        ApiReply::throwTransport(reply);

    const int status = ApiReply::status(reply);
    if (status >= 200 && status <= 299) {
        lines.finish();
        if (!lines.idle())
            co_await qCoro(&lines, &OrderedEvents::drained);
        if (handlerError)
            std::rethrow_exception(handlerError);
        co_return;
    }

    const auto object = Json::parseObject(failedBody);
    if (status == 401)
        refused(built.token);
    if (const auto error = Json::optStr(object, QLatin1StringView("error")))
        throw Failure(*error, status);
    throw Failure(streamSentence(status), status);
}
