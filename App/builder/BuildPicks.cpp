#include "BuildPicks.h"

#include "AttachPick.h"
#include "BuildSession.h"

BuildPicks::BuildPicks(QObject *parent) : QObject(parent), m_turns(std::make_shared<PickTurns>())
{
}

BuildPicks::~BuildPicks()
{
    PickTurns::close(m_turns);
}

void BuildPicks::setSession(BuildSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void BuildPicks::setReading(bool v)
{
    if (m_reading == v)
        return;
    m_reading = v;
    Q_EMIT readingChanged();
}

void BuildPicks::attach(const QVariantList &files)
{
    if (m_session && !files.isEmpty())
        m_session->setAttach(m_session->attach() + files);
}

QCoro::Task<> BuildPicks::addPhotos(QList<QUrl> files)
{
    QPointer<BuildPicks> self(this);
    Brief brief(std::nullopt, QString());
    const QString key = QStringLiteral("photo");
    co_await brief.addPictures(std::move(files), key, key);
    if (self)
        attach(brief.buildFiles());
}

QCoro::Task<> BuildPicks::addDocuments(QList<QUrl> files)
{
    QPointer<BuildPicks> self(this);
    const auto turns = m_turns;
    ++m_picks;
    setReading(true);
    // Taken in turn: the room of this pick is measured once the picks before it have added
    // their text.
    const bool turn = co_await PickTurns::take(turns);
    if (!self || !turn)
        co_return;
    const qsizetype used = m_session ? AttachPick::textHeld(m_session->attach()) : 0;
    Brief brief(std::nullopt, QString());
    const auto notes = co_await brief.addFiles(std::move(files), QStringLiteral("file"), used);
    if (!self)
        co_return;
    attach(brief.buildFiles());
    if (--m_picks == 0)
        setReading(false);
    turns->pass();
    Q_EMIT documentsRead(notes);
}

void BuildPicks::photos(const QList<QUrl> &files)
{
    auto task = addPhotos(files);
    Q_UNUSED(task);
}

void BuildPicks::documents(const QList<QUrl> &files)
{
    auto task = addDocuments(files);
    Q_UNUSED(task);
}
