#include "PhotoIdeas.h"

#include "API.h"
#include "Json.h"
#include "Spend.h"
#include "Text.h"
#include "Workers.h"

#include <QBuffer>
#include <QJsonArray>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QThreadPool *workers()
{
    static Workers pool(2);
    return pool.get();
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

} // namespace

int IdeaList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ideas.size());
}

QVariant IdeaList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ideas.size())
        return {};
    const auto &idea = m_ideas.at(index.row());
    switch (role) {
    case IdRole:
        return idea.id.toString(QUuid::WithoutBraces);
    case TitleRole:
        return idea.title;
    case TextRole:
        return idea.text;
    case KindRole:
        return idea.kind;
    default:
        return {};
    }
}

QHash<int, QByteArray> IdeaList::roleNames() const
{
    return {{IdRole, "ideaId"}, {TitleRole, "title"}, {TextRole, "prompt"}, {KindRole, "kind"}};
}

void IdeaList::clear()
{
    if (m_ideas.isEmpty())
        return;
    beginResetModel();
    m_ideas.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void IdeaList::add(Idea idea)
{
    const auto row = int(m_ideas.size());
    beginInsertRows({}, row, row);
    m_ideas.append(std::move(idea));
    endInsertRows();
    Q_EMIT countChanged();
}

PhotoIdeas::PhotoIdeas(QString text, QVariantList photos, QObject *parent)
    : QObject(parent), m_text(std::move(text).trimmed()), m_photos(std::move(photos)), m_ideas(this)
{
}

PhotoIdeas::~PhotoIdeas()
{
    *m_alive = false;
    m_cancel.cancel();
}

QString PhotoIdeas::pictureTitle() const
{
    return Text::prefixGraphemes(m_text, 60);
}

void PhotoIdeas::load(const QString &lang)
{
    run(lang);
}

QCoro::Task<> PhotoIdeas::run(QString lang)
{
    // Call off the run before; only this one's events and end apply from now on.
    m_cancel.cancel();
    m_cancel = Cancellation();
    const auto cancel = m_cancel;
    const auto mine = ++m_run;
    std::weak_ptr<bool> alive = m_alive;

    setLoading(true);
    setStillTrying(false);
    setError(std::nullopt);
    setSees(QString());
    m_ideas.clear();

    // The press that asked (a retry) waits while the photos are encoded, then for the answer.
    Spend::Held held = Spend::hold();
    QList<QImage> previews;
    for (const auto &photo : m_photos)
        previews << photo.toMap().value(u"preview"_s).value<QImage>();
    auto jpegs = std::make_shared<QList<QByteArray>>();
    QFuture<void> encoding = QtConcurrent::run(workers(), [previews, jpegs] {
        for (const auto &preview : previews)
            *jpegs << jpeg(sendable(preview), sentQuality);
    });
    co_await encoding;
    if (!alive.lock() || mine != m_run)
        co_return;

    const auto payload = body(m_text, lang, *jpegs);
    const auto path = u"api/ai?action=ideas"_s;
    const auto job = QUuid::createUuid();
    API::EventHandler onEvent = [this, alive, mine](const QString &event, const QJsonObject &data) {
        if (alive.lock() && mine == m_run)
            take(event, data);
    };
    // While the service can't be reached the screen says so, as it does for an answer.
    API::ReachHandler reach = [this, alive, mine](bool reached) {
        if (alive.lock() && mine == m_run)
            setStillTrying(!reached);
    };
    std::optional<QString> failure;
    try {
        std::optional<QCoro::Task<>> live;
        {
            const Spend::Within within(held);
            live.emplace(API::shared().live(path, payload, job, true, onEvent, cancel, reach));
        }
        held.reset();
        co_await std::move(*live);
    } catch (const Cancelled &) {
        co_return;
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    }
    if (!alive.lock() || mine != m_run)
        co_return;
    setStillTrying(false);
    if (failure)
        setError(failure);
    setLoading(false);
}

void PhotoIdeas::take(const QString &event, const QJsonObject &data)
{
    // A word from the service: it can be reached.
    setStillTrying(false);
    if (event == "sees"_L1) {
        setSees(Json::str(data, "sees"_L1));
    } else if (event == "idea"_L1) {
        const auto title = data.value("title"_L1);
        const auto text = data.value("text"_L1);
        if (!title.isString() || !text.isString())
            return;
        m_ideas.add({QUuid::createUuid(), title.toString(), text.toString(), Json::str(data, "kind"_L1, u"image"_s)});
    } else if (event == "error"_L1) {
        setError(Json::optStr(data, "error"_L1));
    }
}

QImage PhotoIdeas::sendable(const QImage &preview)
{
    if (preview.isNull())
        return {};
    const auto size = preview.deviceIndependentSize();
    const double m = std::max(size.width(), size.height());
    const double scale = m <= 1 ? 1.0 : std::min(sentSide / m, 1.0);
    const QSize out(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
    QImage drawn(out, QImage::Format_RGB32);
    drawn.setDevicePixelRatio(1);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(out)), preview);
    painter.end();
    return drawn;
}

QJsonObject PhotoIdeas::body(const QString &text, const QString &lang, const QList<QByteArray> &jpegs)
{
    QJsonArray images;
    for (const auto &bytes : jpegs)
        images.append(QJsonObject{{u"mime"_s, u"image/jpeg"_s}, {u"data"_s, QString::fromLatin1(bytes.toBase64())}});
    return {{u"text"_s, text}, {u"lang"_s, lang}, {u"images"_s, images}, {u"live"_s, true}};
}

void PhotoIdeas::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void PhotoIdeas::setStillTrying(bool stillTrying)
{
    if (m_stillTrying == stillTrying)
        return;
    m_stillTrying = stillTrying;
    Q_EMIT stillTryingChanged();
}

void PhotoIdeas::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void PhotoIdeas::setSees(const QString &sees)
{
    if (m_sees == sees)
        return;
    m_sees = sees;
    Q_EMIT seesChanged();
}
