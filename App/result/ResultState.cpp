#include "ResultState.h"
#include "HeldPictures.h"

#include "Json.h"
#include "Lang.h"

#include <QQmlEngine>
#include <QSet>

namespace {

const QString kImage = QStringLiteral("image");
const QString kVideo = QStringLiteral("video");
const QString kMusic = QStringLiteral("music");
const QString kAudio = QStringLiteral("audio");

bool isMedia(const QString &kind)
{
    return kind == kImage || kind == kVideo || kind == kMusic || kind == kAudio;
}

bool isSong(const QString &kind)
{
    return kind == kMusic || kind == kAudio;
}

// The model's name as the status sentences say it.
QString modelName(const Job &job)
{
    const auto route = job.route();
    return route ? route->name : QStringLiteral("Tamsor AI");
}

QVariantMap step(NextStep::Step step, const QString &en, const QString &ar, const QString &icon)
{
    return {{QStringLiteral("step"), int(step)}, {QStringLiteral("name"), tr2(en, ar)}, {QStringLiteral("icon"), icon}};
}

QVariantMap post()
{
    return step(NextStep::Post, QStringLiteral("Write the post"), QString::fromUtf8("اكتب المنشور"),
                QStringLiteral("text.bubble.fill"));
}

} // namespace

QString ResultState::made(const Job &job)
{
    if (const auto kind = job.mediaKind())
        return *kind;
    if (const auto route = job.route())
        return route->kind;
    return Json::optStr(job.request(), QLatin1String("kind")).value_or(QString());
}

bool ResultState::wordsReply(const Job &job)
{
    return !job.error() && !job.mediaKind() && !isMedia(made(job));
}

int ResultState::phase(const Job &job)
{
    const bool text = !job.text().isEmpty();
    const bool media = !job.mediaURL().isEmpty();
    if (job.error()) // a failed job never reaches the last step
        return media || text ? 2 : job.prompt() ? 1 : 0;
    if (job.done() || job.answered() || job.checkScore())
        return 3;
    return text || media ? 2 : job.prompt() ? 1 : 0;
}

QString ResultState::status(const Job &job)
{
    const QString name = modelName(job);
    if (job.fixing())
        return tr2(QStringLiteral("Fixing one miss…"), QString::fromUtf8("يصلح نقصًا واحدًا…"));
    if (job.answered())
        return tr2(QStringLiteral("Checking it against your brief…"), QString::fromUtf8("يراجعه مقابل طلبك…"));
    if (!job.text().isEmpty())
        return name + tr2(QStringLiteral(" is answering…"), QString::fromUtf8(" يجيب…"));
    if (job.mediaStatus())
        return name + tr2(QStringLiteral(" is making it…"), QString::fromUtf8(" يصنعه…"));
    if (job.prompt())
        return name + tr2(QStringLiteral(" is on it…"), QString::fromUtf8(" يعمل عليه…"));
    return tr2(QStringLiteral("Writing the prompt for "), QString::fromUtf8("يكتب الطلب لـ ")) + name
        + QStringLiteral("…");
}

namespace {
constexpr qsizetype mostSources = 8;

// Adds the source to the shown ones unless its host is empty or shown already.
void showSource(const Job::Source &source, QSet<QString> &hosts, QVariantList &shown)
{
    const QString host = source.url.host(QUrl::FullyEncoded);
    if (host.isEmpty() || hosts.contains(host))
        return;
    hosts.insert(host);
    shown.append(QVariantMap{{QStringLiteral("title"), source.title},
                             {QStringLiteral("url"), source.url},
                             {QStringLiteral("host"), host},
                             {QStringLiteral("site"), QString(host).remove(QStringLiteral("www."))}});
}
} // namespace

QVariantList ResultState::uniqueSources(const Job &job)
{
    QVariantList out;
    QSet<QString> seen;
    for (const auto &source : job.sources()) {
        if (out.size() == mostSources)
            break;
        showSource(source, seen, out);
    }
    return out;
}

const QVariantList &ResultState::SourcesSeen::follow(const Job &job)
{
    const QList<Job::Source> sources = job.sources();
    const bool replaced = m_job != &job || sources.size() < m_taken
        || (m_taken > 0 && sources.at(m_taken - 1) != m_last);
    if (replaced) {
        m_job = &job;
        m_taken = 0;
        m_hosts.clear();
        m_shown.clear();
    }
    for (; m_taken < sources.size() && m_shown.size() < mostSources; ++m_taken)
        showSource(sources.at(m_taken), m_hosts, m_shown);
    if (m_taken > 0)
        m_last = sources.at(m_taken - 1);
    return m_shown;
}

QVariantList ResultState::nextSteps(const Job &job)
{
    const QString kind = made(job);
    if (kind == kVideo) {
        if (job.joined())
            return {post()};
        return {step(NextStep::Song, QStringLiteral("Add a song"), QString::fromUtf8("أضف أغنية"),
                     QStringLiteral("music.note")),
                post()};
    }
    if (kind == kImage)
        return {step(NextStep::Video, QStringLiteral("Animate it"), QString::fromUtf8("حرّكه"), QStringLiteral("film.fill")),
                post()};
    if (isSong(kind))
        return {step(NextStep::Video, QStringLiteral("Make its video"), QString::fromUtf8("اصنع الفيديو"),
                     QStringLiteral("film.fill"))};
    // Words: only what the service routed the request as counts, not what was asked for.
    const auto route = job.route();
    const QString routeKind = route ? route->kind : QString();
    if (routeKind == QLatin1String("social") || routeKind == QLatin1String("marketing")
        || routeKind == QLatin1String("writing"))
        return {step(NextStep::Picture, QStringLiteral("Make its picture"), QString::fromUtf8("اصنع صورته"),
                     QStringLiteral("photo.fill")),
                step(NextStep::Video, QStringLiteral("Make it a video"), QString::fromUtf8("حوّله إلى فيديو"),
                     QStringLiteral("film.fill"))};
    return {};
}

ResultState::Derived ResultState::derive(const Job &job)
{
    return derive(job, nullptr);
}

ResultState::Derived ResultState::derive(const Job &job, SourcesSeen *seen)
{
    Derived d;
    d.made = made(job);
    d.wordsReply = wordsReply(job);
    d.phase = phase(job);
    const bool failed = job.error().has_value();
    const bool text = !job.text().isEmpty();

    d.steps = {tr2(QStringLiteral("Prompt"), QString::fromUtf8("الطلب")),
               tr2(QStringLiteral("On it"), QString::fromUtf8("يعمل")),
               isMedia(d.made) ? tr2(QStringLiteral("Made"), QString::fromUtf8("صُنع"))
                               : tr2(QStringLiteral("Answer"), QString::fromUtf8("الإجابة")),
               d.made == kVideo || isSong(d.made) ? tr2(QStringLiteral("Ready"), QString::fromUtf8("جاهز"))
                                                  : tr2(QStringLiteral("Checked"), QString::fromUtf8("روجع"))};
    d.failedStep = failed ? d.phase + 1 : -1;
    d.status = status(job);

    d.indicator = isSong(d.made) ? QStringLiteral("song") : isMedia(d.made) ? QStringLiteral("making")
                                                                           : QStringLiteral("thinking");
    if (job.preview().isNull())
        d.makingText = d.status;
    else if (job.previewStep() < 2)
        d.makingText = tr2(QStringLiteral("Taking shape…"), QString::fromUtf8("تتشكل الصورة…"));
    else
        d.makingText = tr2(QStringLiteral("Adding the last details…"), QString::fromUtf8("يضيف آخر التفاصيل…"));

    d.streaming = !job.done() && !job.answered() && !failed;
    d.docked = job.done() || job.answered() || failed;
    d.uniqueSources = seen ? seen->follow(job) : uniqueSources(job);
    const QStringList searches = job.searches();
    d.recentSearches = searches.mid(std::max<qsizetype>(0, searches.size() - 4));
    d.foundSources = !job.sources().isEmpty();
    d.nextSteps = nextSteps(job);

    d.sections = {QStringLiteral("header"), QStringLiteral("route"), QStringLiteral("progress")};
    if (job.prompt())
        d.sections << QStringLiteral("prompt");
    if (!job.photo().isNull())
        d.sections << QStringLiteral("photo");
    if (!job.done() && !failed && job.mediaURL().isEmpty())
        d.sections << QStringLiteral("working");
    d.sections << QStringLiteral("media");
    if (text)
        d.sections << QStringLiteral("answer");
    if (job.checkScore())
        d.sections << QStringLiteral("check");
    if (!text && !job.searches().isEmpty())
        d.sections << QStringLiteral("searching");
    if (text && !job.sources().isEmpty())
        d.sections << QStringLiteral("sources");
    if (job.done() && !failed && d.nextSteps.size() >= 2)
        d.sections << QStringLiteral("more");
    if (job.done() && !failed && !job.next().isEmpty())
        d.sections << QStringLiteral("ideas");
    if (failed)
        d.sections << QStringLiteral("problem");

    const auto route = job.route();
    d.routeName = route ? route->name : QStringLiteral("Tamsor AI");
    d.routeWhy = route ? route->why : QString();
    d.routeProvider = route ? route->provider : QStringLiteral("anthropic");
    if (const auto points = job.points())
        d.pointsLine = QString::number(*points) + QLatin1Char(' ') + Lang::pointsWord(*points);
    else if (route && route->points > 0)
    {
        d.pointsLine = QLatin1Char('~') + QString::number(route->points);
        // In a right-to-left line "~12" would read "12~": isolate it as one left-to-right run.
        if (Lang::arabic())
            d.pointsLine = QChar(0x2066) + d.pointsLine + QChar(0x2069);
    }

    const auto used = job.photoUsed();
    if (job.photos().size() > 1)
        d.photoLine = !used ? tr2(QStringLiteral("Your photos"), QString::fromUtf8("صورك"))
                      : *used ? tr2(QStringLiteral("Your photos went in"), QString::fromUtf8("صورك أُرسلت معه"))
                              : tr2(QStringLiteral("This AI doesn't use photos"), QString::fromUtf8("هذا الذكاء لا يستخدم الصور"));
    else
        d.photoLine = !used ? tr2(QStringLiteral("Your photo"), QString::fromUtf8("صورتك"))
                      : *used ? tr2(QStringLiteral("Your photo went in"), QString::fromUtf8("صورتك أُرسلت معه"))
                              : tr2(QStringLiteral("This AI doesn't use photos"), QString::fromUtf8("هذا الذكاء لا يستخدم الصور"));

    if (const auto score = job.checkScore()) {
        d.scoreText = QString::number(*score) + QStringLiteral("/10");
        d.scoreLow = *score <= 6;
    }
    if (const auto fixed = job.fixed())
        d.fixedLine = tr2(QStringLiteral("Fixed: "), QString::fromUtf8("أُصلح: ")) + *fixed;

    const QString code = job.errorCode().value_or(QString());
    if (code == QLatin1String("limit")) {
        d.problemIcon = QStringLiteral("hourglass");
        d.problemHeading = tr2(QStringLiteral("Not right now"), QString::fromUtf8("ليس الآن"));
    } else if (code == QLatin1String("blocked")) {
        d.problemIcon = QStringLiteral("hand.raised.fill");
        d.problemHeading = tr2(QStringLiteral("It said no to this one"), QString::fromUtf8("رفض هذا الطلب"));
    } else {
        d.problemIcon = QStringLiteral("exclamationmark.triangle.fill");
        d.problemHeading = tr2(QStringLiteral("It stopped part way"), QString::fromUtf8("توقف في المنتصف"));
    }
    return d;
}

ResultState::ResultState(QObject *parent) : QObject(parent)
{
    refresh();
}

ResultState::~ResultState()
{
    HeldPictures::release(m_photo);
    HeldPictures::release(m_preview);
}

void ResultState::setJob(Job *job)
{
    if (job == m_job)
        return;
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_job = job;
    m_sources = {};
    if (job) {
        // Any field may move a derived value; working them all out again is cheap.
        const QMetaObject *meta = job->metaObject();
        const int refreshIndex = metaObject()->indexOfMethod("refresh()");
        Q_ASSERT(refreshIndex >= 0);
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                m_watch << connect(job, property.notifySignal(), this, metaObject()->method(refreshIndex));
        }
        m_watch << connect(job, &QObject::destroyed, this, [this] {
            Q_EMIT jobChanged();
            refresh();
        });
    }
    Q_EMIT jobChanged();
    refresh();
}

void ResultState::refresh()
{
    if (!m_job && !m_blank)
        m_blank = std::make_unique<Job>(QString());
    Derived next = derive(m_job ? *m_job : *m_blank, &m_sources);

#define TAMSOR_SHOW(field)                                                                                             \
    if (next.field != m_now.field) {                                                                                   \
        m_now.field = std::move(next.field);                                                                           \
        Q_EMIT field##Changed();                                                                                       \
    }
    TAMSOR_SHOW(made)
    TAMSOR_SHOW(wordsReply)
    TAMSOR_SHOW(phase)
    TAMSOR_SHOW(steps)
    TAMSOR_SHOW(failedStep)
    TAMSOR_SHOW(status)
    TAMSOR_SHOW(indicator)
    TAMSOR_SHOW(makingText)
    TAMSOR_SHOW(streaming)
    TAMSOR_SHOW(docked)
    TAMSOR_SHOW(sections)
    TAMSOR_SHOW(uniqueSources)
    TAMSOR_SHOW(recentSearches)
    TAMSOR_SHOW(foundSources)
    TAMSOR_SHOW(nextSteps)
    TAMSOR_SHOW(routeName)
    TAMSOR_SHOW(routeWhy)
    TAMSOR_SHOW(routeProvider)
    TAMSOR_SHOW(pointsLine)
    TAMSOR_SHOW(photoLine)
    TAMSOR_SHOW(scoreText)
    TAMSOR_SHOW(scoreLow)
    TAMSOR_SHOW(fixedLine)
    TAMSOR_SHOW(problemIcon)
    TAMSOR_SHOW(problemHeading)
#undef TAMSOR_SHOW

    showImages();
}

void ResultState::showImages()
{
    const QImage photo = m_job ? m_job->photo() : QImage();
    const QImage preview = m_job ? m_job->preview() : QImage();
    if (photo.cacheKey() != m_photo.cacheKey()) {
        HeldPictures::release(m_photo);
        m_photo = photo;
        m_photoData = HeldPictures::hold(m_photo);
        Q_EMIT photoDataChanged();
    }
    if (preview.cacheKey() != m_preview.cacheKey()) {
        HeldPictures::release(m_preview);
        m_preview = preview;
        m_previewData = HeldPictures::hold(m_preview);
        Q_EMIT previewDataChanged();
    }
}

QString ResultState::photoData() const
{
    HeldPictures::install(qmlEngine(this));
    return m_photoData;
}

QString ResultState::previewData() const
{
    HeldPictures::install(qmlEngine(this));
    return m_previewData;
}
