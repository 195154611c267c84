// What the home screen does with a request and with what the other screens ask for: the
// router (startAny and the studio, page, brief and build openings), the job builder and the
// hand-over to the job runner, the runs started from other screens and a result's follow-ups.
// The decisions and bodies themselves are Router's; here they are carried out on Home's state.
#include "Home.h"

#include "API.h"
#include "Brief.h"
#include "BuildSession.h"
#include "Catalogue.h"
#include "Haptics.h"
#include "Ids.h"
#include "JobRunner.h"
#include "Lang.h"
#include "Page.h"
#include "Pages.h"
#include "PhotoIdeas.h"
#include "Router.h"
#include "Settings.h"
#include "Spend.h"
#include "Store.h"
#include "Studio.h"
#include "VideoFrame.h"

#include <utility>

namespace {

// A studio for the words and title (no library id, no picture); the creator sets the rest.
Studio *newStudio(QObject *owner, const QString &words, const QString &title)
{
    return new Studio(words, std::nullopt, title, std::nullopt, owner);
}

bool given(const QVariant &v)
{
    // A variant holding an empty string counts as given; an invalid one or one holding a null
    // pointer does not.
    return v.isValid() && !v.isNull();
}

void refreshStore()
{
    // Starts the refresh without waiting for it, so callers carry on before the new points are in.
    Store::shared().startRefresh();
}

// Text trimmed of spaces and tabs only; line breaks stay.
QString trimHorizontal(const QString &text)
{
    // Because line breaks stay, a text of nothing but a line break is not empty here, and openMake
    // takes it as a request.
    qsizetype from = 0;
    qsizetype to = text.size();
    auto horizontal = [](QChar c) { return c.category() == QChar::Separator_Space || c == u'\t'; };
    while (from < to && horizontal(text.at(from)))
        ++from;
    while (to > from && horizontal(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Keeps absent apart from empty, which matters in runStudio, where a hint that is present at all
// changes the body.
std::optional<QString> text(const QVariant &v)
{
    if (!given(v))
        return std::nullopt;
    return v.toString();
}

// The first frame of a video becomes the studio's picture whenever it arrives, also after the
// studio is on screen. No frame, or a studio gone by then: nothing changes.
QCoro::Task<> pictureFromFirstFrame(QPointer<Studio> studio, QUrl video)
{
    // The coroutine holds its own copy of the address and a guarded pointer, as the caller has
    // moved on by the time a frame arrives.
    const QImage frame = co_await VideoFrame::first(std::move(video));
    if (studio)
        studio->usePicture(frame);
}

// The studio's first load, then the points (the load may have cost some).
QCoro::Task<> loadStudio(QPointer<Studio> studio, QString lang)
{
    if (studio)
        co_await studio->load(std::move(lang));
    Store::shared().startRefresh();
}

} // namespace

// --- The job builder and the runner ---

void Home::run(const RunSpec &spec)
{
    // The body is what gets sent. The job keeps the brief, thread, title, join, photos and route,
    // which again() reads back to build a repeat.
    const auto body = Router::body(spec, Router::baseBody(spec.brief));
    auto *job = new Job(spec.brief, spec.thread);
    job->setTitle(spec.title);
    job->setJoin(spec.join);
    // Every photo shows on the result; a spec that names only one shows that one.
    job->setPhotos(spec.previews.isEmpty() ? QList<QImage>{spec.preview} : spec.previews);
    job->setRoute(Router::routeFor(spec));
    runJob(job, body);
}

void Home::runJob(Job *job, const QJsonObject &body)
{
    // The exchange gives the spoken flag to this job and clears it in the same step, so the next
    // run doesn't inherit it. The job reaches the result screen when the runner calls back.
    JobRunner::shared().start(
        job, body,
        [this](Job *shown) {
            setJob(shown);
            go(Screen::Result);
        },
        this, std::exchange(m_spoken, false));
}

// --- The router ---

void Home::startAny(const QString &typed)
{
    // A spoken request that asked for its answer aloud: only a job started now takes that.
    m_spoken = Settings::boolean(QStringLiteral("speakNext")).value_or(false);
    // Turned off as soon as it is read, so it holds for one request, even one the router does
    // nothing with.
    if (m_spoken)
        Settings::set(QStringLiteral("speakNext"), false);

    // Decided before the composer is emptied. From here on the branches use the text, photos and
    // files in d, since clear() wipes the members they came from.
    const auto d = Router::decide(typed, m_homePhotos, m_homeFiles, m_readingFiles, *m_catalogue);
    auto stopDictation = [this] {
        if (m_dictation)
            QMetaObject::invokeMethod(m_dictation, "stop");
    };
    // This empties the photos too, so a branch that calls it has to pass d.photos on itself;
    // open() would find none left in the composer.
    auto clear = [&] {
        setTyping(QString());
        setHomePhotos({});
        setHomeFiles({});
        setImproved(std::nullopt);
        setComposing(false);
        stopDictation();
    };

    using Kind = Router::Decision::Kind;
    switch (d.kind) {
    // The composer keeps its text and attachments.
    case Kind::Nothing:
        break;
    case Kind::Brief:
        clear();
        // d.studio is dereferenced only when this is not a build, so a build decision may leave it
        // empty.
        startBrief(d.build ? QVariant(QStringLiteral("build")) : QVariant::fromValue(*d.studio), d.text, QVariant(),
                   d.photos, d.files);
        break;
    case Kind::Page:
        clear();
        // Passing true marks the text as already briefed; with false, openMake would start a brief
        // for it.
        openMake(QVariant::fromValue(*d.studio), d.text, true, QVariant());
        break;
    case Kind::Answer:
        clear();
        answer(d.text, d.title, d.photos);
        break;
    case Kind::ImageJob:
        clear();
        run(Router::imageRun(d.text, d.photos));
        break;
    case Kind::StudioKey:
        // The attached photos stay in the composer; the studio takes them when it opens.
        setTyping(QString());
        setImproved(std::nullopt);
        setComposing(false);
        stopDictation();
        openStudioKey(d.studio->key, d.text);
        break;
    case Kind::Ideas: {
        clear();
        auto *ideas = new PhotoIdeas(d.text, d.photos, this);
        // The model is set before the screen changes, so the ideas screen has something to show
        // while the load runs.
        setIdeas(ideas);
        go(Screen::Ideas);
        ideas->load(Store::shared().lang());
        refreshStore();
        break;
    }
    }
    // runJob has already cleared the flag if a job started. This drops it for the branches that
    // opened a brief, a page or ideas instead, so a later job doesn't pick it up.
    m_spoken = false;
}

void Home::answer(const QString &text, const QString &title, const QVariantList &photos)
{
    run(Router::answerRun(text, title, photos));
}

// The order of the tests matters: an unknown key, a studio without media, the kinds that run or
// build directly, one that needs a photo, then other media. The photo test comes before the
// general test for words, so such a studio opens even without any.
void Home::openStudioKey(const QString &key, const QString &words)
{
    const auto studio = m_catalogue->info(key);
    // The words are not lost with an unknown key: they are answered as an ordinary question.
    if (!studio) {
        answer(words, QString(), {});
        return;
    }
    if (!studio->media) {
        // Not yet briefed, so openMake starts a brief if there are words and opens an empty page
        // if there are none.
        openMake(QVariant::fromValue(*studio), words, false, QVariant());
        return;
    }
    // Unlike trimHorizontal, trimmed() also removes line breaks, so a text of line breaks alone
    // counts as empty in the branches below.
    const auto w = words.trimmed();
    const auto &media = *studio->media;
    if (media == QLatin1String("marketing") || media == QLatin1String("quick")) {
        // There is nothing to run yet, so the composer opens for the user to write.
        if (w.isEmpty()) {
            setComposing(true);
            return;
        }
        RunSpec spec;
        spec.brief = w;
        spec.title = Router::title60(w);
        // A quick run leaves the kind and the extra fields unset.
        if (media == QLatin1String("marketing")) {
            spec.kind = QStringLiteral("marketing");
            spec.extra = {{QStringLiteral("sure"), true}, {QStringLiteral("direct"), true}};
        }
        run(spec);
        return;
    }
    if (media == QLatin1String("web")) {
        if (w.isEmpty()) {
            // Without words the build starts blank. The first text and files are cleared because
            // finishBrief may have left those of an earlier build.
            setBuilding(new BuildSession(std::nullopt, QString(), std::nullopt, this));
            setBuildFirst(std::nullopt);
            setBuildFiles({});
            go(Screen::Build);
        } else {
            // With words a brief comes first, and finishBrief opens the build screen once it is
            // done.
            startBrief(QStringLiteral("build"), w, QVariant(), {}, {});
        }
        return;
    }
    if (studio->needs == QLatin1String("photo")) {
        auto words2 = w;
        // The studio needs some words to start from, so an empty request gets a sentence that
        // suits its key.
        if (words2.isEmpty())
            words2 = key == QLatin1String("portrait")
                         ? tr2(QStringLiteral("A polished portrait from my photo"), QStringLiteral("بورتريه أنيق من صورتي"))
                         : tr2(QStringLiteral("Edit my photo"), QStringLiteral("عدّل صورتي"));
        auto *made = newStudio(this, words2, studio->name);
        made->setKindHint(media);
        made->setNeedsHint({QStringLiteral("photo")});
        open(made);
        return;
    }
    if (!w.isEmpty()) {
        // The local variable media hides the method of that name, hence this->.
        this->media(media, w);
        return;
    }
    // Leaves the studio's name for the user to write after: one named "Poster" puts "Poster: " in
    // the composer. The tab and screen are set as well, because the call may come from another
    // screen.
    setTyping(studio->name + QStringLiteral(": "));
    setComposing(true);
    setTab(Tab::Create);
    go(Screen::Tabs);
}

void Home::media(const QString &kind, const QString &words)
{
    auto *made = newStudio(this, words, Router::title60(words));
    made->setKindHint(kind);
    // The kind comes from the caller, but the need for a photo comes from the studio the words
    // match, which may be a different one.
    if (const auto matched = m_catalogue->studioFor(words); matched && matched->needs == QLatin1String("photo"))
        made->setNeedsHint({QStringLiteral("photo")});
    open(made);
}

void Home::open(QObject *shown)
{
    auto *studio = qobject_cast<Studio *>(shown);
    if (!studio)
        return;
    // The composer's photos move to the studio only if it has none of its own. They are then
    // removed from the composer, so the next studio doesn't get them again. Callers therefore set
    // a studio's photos before calling open().
    if (!m_homePhotos.isEmpty() && studio->photos().isEmpty() && !studio->hasPhoto()) {
        studio->add(m_homePhotos);
        setHomePhotos({});
    }
    setStudio(studio);
    go(Screen::Studio);
    // Not awaited: the studio is on screen while it loads.
    loadStudio(studio, Store::shared().lang());
}

void Home::openMake(const QVariant &studio, const QString &text, bool briefed, const QVariant &image)
{
    // Words that are not briefed go to startBrief, and finishBrief comes back here with briefed
    // set, which keeps the two from calling each other in a circle. Blank text skips the brief and
    // opens a page that requests nothing.
    const bool asked = !trimHorizontal(text).isEmpty();
    if (!briefed && asked) {
        startBrief(studio, text, image, {}, {});
        return;
    }
    auto *page = new Page(studio.value<StudioInfo>(), text, QUuid::createUuid(), this);
    // Set before the request below, so the page has its image by then.
    if (given(image))
        page->setImage(Router::wirePhoto(image));
    setPage(page);
    go(Screen::Make);
    Haptics::light();
    if (asked) {
        page->request();
        refreshStore();
    }
}

void Home::startBrief(const QVariant &then, const QString &text, const QVariant &photo, const QVariantList &photos,
                      const QVariantList &files)
{
    auto *brief = new Brief(Brief::thenOf(then), text, this);
    // The request's own photos and documents go along as uploads that answer no question.
    QVariantList all;
    // The single photo goes first and so becomes "Photo 1" when it can be read.
    if (given(photo))
        all << photo;
    all += photos;
    // Counts the photos that could be read, not those handed over: if the second of three fails,
    // the others are named "Photo 1" and "Photo 2".
    int n = 0;
    for (const auto &handed : all) {
        const auto made = Brief::photoFrom(Router::plain(handed));
        if (!made)
            continue;
        BriefUpload upload;
        upload.key = QStringLiteral("_");
        upload.name = tr2(QStringLiteral("Photo "), QStringLiteral("صورة ")) + QString::number(++n);
        upload.photo = *made;
        brief->uploads()->append(std::move(upload));
    }
    // A document travels as its name and text, with no photo, under the same key as the photos.
    for (const auto &file : files) {
        BriefUpload upload;
        upload.key = QStringLiteral("_");
        upload.name = Router::field(file, "name").toString();
        upload.text = Router::field(file, "text").toString();
        brief->uploads()->append(std::move(upload));
    }
    // The uploads are all in place before the brief is shown and its load starts, so both begin
    // with the full list.
    setBrief(brief);
    go(Screen::Brief);
    brief->startLoad(Store::shared().lang());
    refreshStore();
}

void Home::finishBrief(QObject *shown, bool skip)
{
    auto *brief = qobject_cast<Brief *>(shown);
    if (!brief)
        return;
    const auto composed = brief->composed(skip);
    if (brief->isBuild()) {
        // The new session starts empty; the composed text and the files wait beside it in Home for
        // the build screen. An empty composition is stored as no first text at all.
        setBuilding(new BuildSession(std::nullopt, QString(), std::nullopt, this));
        setBuildFirst(composed.isEmpty() ? std::nullopt : std::optional<QString>(composed));
        setBuildFiles(brief->buildFiles());
        go(Screen::Build);
        return;
    }
    // A page takes one image, so the first photo goes along, while the documents are added to the
    // end of the text. then() is dereferenced only here, after builds have been ruled out.
    const auto photo = brief->firstPhoto();
    openMake(QVariant::fromValue(*brief->then()), composed + brief->docsText(), true,
             photo ? QVariant(photo->toMap()) : QVariant());
}

// --- Runs started from other screens ---

void Home::runStudio(const QString &brief, const std::optional<QString> &prompt, const std::optional<QString> &model)
{
    if (!m_studio)
        return;
    // The studio is read through its properties by name. One it doesn't have comes back invalid,
    // which text() and given() treat as absent.
    const auto kindHint = text(m_studio->property("kindHint"));
    RunSpec spec;
    spec.brief = brief;
    spec.prompt = prompt;
    spec.kind = m_studio->property("kind").toString();
    spec.title = m_studio->property("title").toString();
    spec.image = m_studio->property("photo");
    spec.images = m_studio->property("photos").toList();
    spec.model = model;
    if (const auto thread = m_studio->property("thread"); given(thread))
        spec.thread = thread.toUuid();
    spec.join = m_studio->property("join").toUrl();
    // Both preview forms are filled; run() shows the single one only when the list is empty.
    spec.previews = Router::previewsOf(spec.images);
    spec.preview = Router::previewOf(spec.image);
    if (kindHint)
        spec.extra = {{QStringLiteral("sure"), true}};
    // A model chosen by hand takes the place of the studio's route, which is then not read.
    if (!model) {
        const auto route = m_studio->property("route");
        // The exact type is compared as well, because canConvert is also true for values that
        // merely convert. Other values are read as a map.
        if (route.canConvert<Route>() && route.metaType() == QMetaType::fromType<Route>())
            spec.route = route.value<Route>();
        else if (given(route))
            spec.route = Route::from(QJsonObject::fromVariantMap(route.toMap()));
    }
    run(spec);
}

void Home::runRewritten(const QString &prompt, const std::optional<QString> &kind, const std::optional<QString> &model)
{
    const auto title = tr2(QStringLiteral("Your rewritten prompt"), QStringLiteral("طلبك بعد إعادة الكتابة"));
    // A prompt that speaks of a photo opens in a studio, where one can be added, instead of
    // running straight away.
    if (Router::mentionsPhoto(prompt)) {
        auto *made = newStudio(this, prompt, title);
        made->setKindHint(kind);
        open(made);
        return;
    }
    RunSpec spec;
    // The rewritten text serves as both the brief and the finished prompt.
    spec.brief = prompt;
    spec.prompt = prompt;
    spec.kind = kind;
    spec.title = title;
    spec.model = model;
    run(spec);
}

void Home::runIdea(const QString &title, const QString &text, const QString &kind)
{
    // Without an ideas model the list is empty and the idea runs on its text alone.
    const auto photos = m_ideas ? m_ideas->property("photos").toList() : QVariantList();
    if (kind == QLatin1String("video")) {
        auto *made = newStudio(this, text, title);
        // Setting the idea's own photos before open() keeps those attached in the composer from
        // being added to them.
        made->setPhoto(photos.isEmpty() ? QVariant() : photos.first());
        made->setPhotos(photos);
        made->setKindHint(QStringLiteral("video"));
        open(made);
        return;
    }
    run(Router::ideaRun(title, text, kind, photos));
}

void Home::followUp(Job *earlier, const QString &question)
{
    if (earlier)
        run(Router::followUpRun(*earlier, question));
}

void Home::openSaved(const QVariant &saved)
{
    // A page can't be rebuilt without its studio, so a record whose studio is not in the catalogue
    // opens nothing.
    const auto studio = m_catalogue->info(Router::field(saved, "studio").toString());
    if (!studio)
        return;
    // The kept page rebuilt with its versions, the last one current.
    std::optional<SavedPage> kept;
    if (saved.metaType() == QMetaType::fromType<SavedPage>()) {
        kept = saved.value<SavedPage>();
    } else {
        // What a view holds of a record: the store's copy by its id, else the fields handed over.
        const auto id = Ids::parse(Router::field(saved, "id").toString());
        // The store's copy is preferred to the fields the view handed over, which are used when no
        // record has this id.
        kept = Pages::shared().find(id);
        if (!kept) {
            kept.emplace();
            // An id that can't be read is replaced with a new one, so the page still has an
            // identity of its own.
            kept->id = id.isNull() ? QUuid::createUuid() : id;
            kept->text = Router::field(saved, "text").toString();
            kept->versions = Router::field(saved, "versions").toByteArray();
        }
    }
    setPage(Pages::page(*kept, *studio, this));
    go(Screen::Make);
}

// --- A result's follow-ups ---

void Home::again(Job *job, const std::optional<QString> &brief, bool bestAI)
{
    if (!job)
        return;
    // The body is worked out from the earlier job, while a new Job in the same thread takes the
    // result, so the earlier one stays as it was.
    const auto body = Router::againBody(*job, brief, bestAI);
    auto *next = new Job(brief.value_or(job->brief()), job->thread());
    next->setTitle(job->title());
    next->setJoin(job->join());
    next->setPhotos(job->photos());
    // Only an unchanged repeat keeps the earlier route. A new brief or a press for the best AI
    // leaves it unset.
    if (!brief && !bestAI)
        next->setRoute(job->route());
    runJob(next, body);
}

QCoro::Task<> Home::notRight(Job *job, QString reason)
{
    if (!job)
        co_return;
    // The home screen and the job can each go away while the repair is awaited, so both are
    // guarded and checked before the second run.
    QPointer<Home> self(this);
    QPointer<Job> shown(job);
    // The run after the repair belongs to the press that asked for it, which waits for both.
    Spend::Held held = Spend::hold();
    // Taken before the await, while the job is known to exist.
    const auto brief = job->brief();
    const auto answer = Router::notRightAnswer(*job);
    QJsonObject reply;
    try {
        reply = co_await API::shared().fix(brief, answer, reason);
    } catch (const API::Failure &failure) {
        // A failed repair shows its message and starts no run, so the result on screen stays.
        if (self)
            self->say(failure.message);
        co_return;
    } catch (const API::Transport &transport) {
        if (self)
            self->say(transport.message);
        co_return;
    } catch (const std::exception &e) {
        if (self)
            self->say(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !shown)
        co_return;
    say(Router::diagnosis(reply));
    // A named object, because it has to last through the call to again() for that run to start
    // under the hold taken above.
    const Spend::Within within(held);
    again(shown, Router::repairedBrief(*shown, reply, reason), false);
}

void Home::carry(Job *job, int step)
{
    if (!job)
        return;
    const auto plan = Router::carry(*job, step);
    auto *made = newStudio(this, plan.words, plan.title);
    made->setKindHint(plan.kindHint);
    if (!plan.join.isEmpty())
        made->setJoin(plan.join);
    // A result picture is used only from a local file, whereas a first frame may come from any
    // address that is not empty and can arrive after the studio has opened.
    if (plan.picture == Router::Carry::Picture::ResultPicture && job->mediaURL().isLocalFile())
        made->usePictureFile(job->mediaURL().toLocalFile());
    else if (plan.picture == Router::Carry::Picture::FirstFrame && !job->mediaURL().isEmpty())
        pictureFromFirstFrame(made, job->mediaURL());
    // A job without a thread leaves the studio's thread unset and doesn't pass on a null id.
    if (!job->thread().isNull())
        made->setThread(job->thread());
    // Comes last, because open() looks at the photos the studio already has and starts its load.
    open(made);
}

void Home::instead(Job *job, const QString &kind)
{
    if (!job)
        return;
    // The same brief and title are tried as another kind. The job's photo goes along if it has
    // one; if not, open() may supply the composer's.
    auto *made = newStudio(this, job->brief(), job->title());
    made->setKindHint(kind);
    if (!job->thread().isNull())
        made->setThread(job->thread());
    if (!job->photo().isNull())
        made->usePicture(job->photo());
    open(made);
}
