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
    const Brief::Pictures taken = co_await brief.takePictures(std::move(files), key, key);
    if (!self)
        co_return;
    attach(brief.buildFiles());
    // No picture this app reads (a PDF saved under a picture's name): read as the document it
    // may be, as a document pick reads it, and what can't be read is said.
    if (!taken.others.isEmpty())
        co_await read(taken.others, false, taken.notes);
    else if (!taken.notes.isEmpty())
        Q_EMIT documentsRead(taken.notes);
}

QCoro::Task<> BuildPicks::addDocuments(QList<QUrl> files)
{
    return read(std::move(files), true, {});
}

QCoro::Task<> BuildPicks::read(QList<QUrl> files, bool pictures, QStringList notes)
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
    const QString key = QStringLiteral("file");
    if (pictures)
        notes += co_await brief.addFiles(std::move(files), key, used);
    else
        notes += co_await brief.addDocuments(std::move(files), key, used);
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
