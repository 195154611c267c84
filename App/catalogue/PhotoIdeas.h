#pragma once
// Photo ideas: what the service sees in the attached photos and a streamed list of ideas for
// them (a title, a ready prompt and an output kind each). Made by the home screen with the
// typed words and the photos; it outlives its screen while the home screen keeps it.
//
// load() runs one "ideas" request: it resets the fields, re-encodes the photos' previews on a
// worker (drawn at scale 1, longer side at most 768 pixels, JPEG quality 70) and streams the
// answer. A new load calls the previous run off: only the latest run's events and end apply,
// so a retry pressed while a run still streams never fills the ideas twice.
#include "Cancel.h"

#include <QAbstractListModel>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QUuid>
#include <QVariant>
#include <QCoro/QCoroTask>
#include <memory>

// The ideas in arrival order; each arrival inserts one row.
class IdeaList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Idea
    {
        QUuid id;
        QString title;
        QString text;
        QString kind;
    };
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, TextRole, KindRole };
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_ideas.size()); }
    [[nodiscard]] const QList<Idea> &ideas() const { return m_ideas; }

    void clear();
    void add(Idea idea);

Q_SIGNALS:
    void countChanged();

private:
    QList<Idea> m_ideas;
};

class PhotoIdeas : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    // The words typed with the photos, trimmed.
    Q_PROPERTY(QString text READ text CONSTANT)
    // The photos as the composer handed them ({mime, data, preview}).
    Q_PROPERTY(QVariantList photos READ photos CONSTANT)
    // What the service sees in the photos; empty until told.
    Q_PROPERTY(QString sees READ sees NOTIFY seesChanged)
    Q_PROPERTY(IdeaList *ideas READ ideas CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The service can't be reached for now and the run goes on trying; false again at the next
    // word from the service and when the run ends.
    Q_PROPERTY(bool stillTrying READ stillTrying NOTIFY stillTryingChanged)
    // The failure to show; undefined when there is none.
    Q_PROPERTY(QVariant error READ error NOTIFY errorChanged)

public:
    // The previews' longest side in the request, and the JPEG quality.
    static constexpr int sentSide = 768;
    static constexpr int sentQuality = 70;

    PhotoIdeas(QString text, QVariantList photos, QObject *parent = nullptr);
    ~PhotoIdeas() override;

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QVariantList photos() const { return m_photos; }
    [[nodiscard]] QString sees() const { return m_sees; }
    [[nodiscard]] IdeaList *ideas() { return &m_ideas; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool stillTrying() const { return m_stillTrying; }
    [[nodiscard]] QVariant error() const { return m_error ? QVariant(*m_error) : QVariant(); }

    // "Make a picture"'s title: the first 60 user-perceived characters of the words.
    Q_INVOKABLE QString pictureTitle() const;

    // Starts a run for the language code ("en" or "ar"); the run before it is called off.
    Q_INVOKABLE void load(const QString &lang);
    // The same, awaitable: ends when this run has ended (or was overtaken).
    QCoro::Task<> run(QString lang);

    // One event of the stream: "sees", "idea", "error"; anything else is ignored.
    void take(const QString &event, const QJsonObject &data);

    // A preview as it is sent: drawn at scale 1, never enlarged, longer side at most 768.
    [[nodiscard]] static QImage sendable(const QImage &preview);
    // The request body for the re-encoded photos (JPEG bytes, in order).
    [[nodiscard]] static QJsonObject body(const QString &text, const QString &lang, const QList<QByteArray> &jpegs);

Q_SIGNALS:
    void seesChanged();
    void loadingChanged();
    void stillTryingChanged();
    void errorChanged();

private:
    void setLoading(bool loading);
    void setStillTrying(bool stillTrying);
    void setError(std::optional<QString> error);
    void setSees(const QString &sees);

    QString m_text;
    QVariantList m_photos;
    QString m_sees;
    IdeaList m_ideas;
    bool m_loading = true;
    bool m_stillTrying = false;
    std::optional<QString> m_error;
    quint64 m_run = 0;
    Cancellation m_cancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
