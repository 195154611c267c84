#pragma once
// The framing of the service's event streams. Lines end at LF, CR or CRLF; "event:" names the
// next data line; every "data:" line is one event whose payload is one JSON object (anything
// else gives an empty object); after a data line the name goes back to "message"; every other
// line is ignored. Bytes are scanned once, as they arrive, and each event is handed on before
// the next line is looked at.
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <functional>

class EventLines
{
public:
    using Handler = std::function<void(const QString &name, const QJsonObject &data)>;

    explicit EventLines(Handler onEvent);

    // Hands on the events of every whole line in bytes; a partial last line waits for more.
    void feed(QByteArrayView bytes);
    // The stream ended cleanly: a last line without a line break still counts.
    void finish();
    // No further event is handed on (the reader was called off from inside the handler).
    void stop() { m_stopped = true; }

    [[nodiscard]] qint64 lines() const { return m_lines; }

private:
    void line(QByteArrayView line);

    Handler m_onEvent;
    QByteArray m_partial;
    QString m_name;
    qint64 m_lines = 0;
    bool m_stopped = false;
};
