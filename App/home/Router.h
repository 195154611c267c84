#pragma once
// What one request becomes, and the bodies of the jobs the home screen sends, without any
// screen: the decision for a typed (or spoken) request with its attachments, the common run
// body and the keys each kind of job adds, the route shown for a model the user chose, and
// the texts the result's follow-ups send. Home carries the decisions out; everything here is
// a plain function of its inputs, so each rule can be checked on its own.
//
// Attached photos arrive as a view hands them over: a map (or object) with "mime" and "data"
// (Base64 JPEG) and, when the composer kept one, "preview" (the image as drawn). Attached
// documents are maps with "name" and "text".
#include "Route.h"
#include "StudioInfo.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <optional>

class Catalogue;
class Job;

// The parts of one job, as the job builder takes them.
struct RunSpec
{
    QString brief;
    std::optional<QString> prompt;
    std::optional<QString> kind;
    QString title;
    QVariant image; // one photo, or invalid for none
    QVariantList images; // sent only when there are two or more
    std::optional<QString> model;
    std::optional<Route> route;
    std::optional<QUuid> thread;
    QUrl join;
    QJsonObject extra;
    QImage preview; // the first photo as drawn
    QList<QImage> previews; // every photo as drawn, when there are more than one
};

namespace Router {

// --- Attachments ---

// A photo as the service takes it: {"mime", "data"}.
[[nodiscard]] QJsonObject wirePhoto(const QVariant &photo);
// The photo as drawn: its "preview" when it has one, else its data decoded. Null for none.
[[nodiscard]] QImage previewOf(const QVariant &photo);
// The same for each photo that can be drawn, in order.
[[nodiscard]] QList<QImage> previewsOf(const QVariantList &photos);
// What a view hands over, with a JS object or array turned into plain maps and lists.
[[nodiscard]] QVariant plain(const QVariant &value);
// One field of what a view hands over (a JS object, a map, a JSON object or a QObject).
[[nodiscard]] QVariant field(const QVariant &handed, const char *name);
// The documents written into a request's text: for each, two line feeds, "The attached
// document (name):", a line feed and its text. Nothing for no documents.
[[nodiscard]] QString docs(const QVariantList &files);

// --- Bodies ---

// The device's MCP servers as the run body carries them: [{name, url, token}], in the
// device list's order (Connections::list()); empty when there is none.
[[nodiscard]] QJsonArray servers();
// The common body: exactly "brief", "lang", "council" (false) and "mcp".
[[nodiscard]] QJsonObject baseBody(const QString &brief, const QString &lang, const QJsonArray &mcp);
// The same with the store's language and the device's servers.
[[nodiscard]] QJsonObject baseBody(const QString &brief);
// The job builder's body: the base, then the extra values (they win on a clash), then the
// keys given: "kind", "prompt", "model", "image", and "images" with two photos or more.
[[nodiscard]] QJsonObject body(const RunSpec &spec, QJsonObject base);

// --- Models and routes ---

// The display name of a model id; the id itself when it is not one of the known seven.
[[nodiscard]] QString modelName(const QString &id);
// The ids the app knows names for, in their table order.
[[nodiscard]] QStringList modelIds();
// The route shown at once for a model the user picked.
[[nodiscard]] Route chosenRoute(const QString &model, const std::optional<QString> &kind);
// The route a new job shows: the one given, else the chosen model's, else none.
[[nodiscard]] std::optional<Route> routeFor(const RunSpec &spec);

// --- The decision for one request ---

// The request begins with a question word (English or Arabic) that no letter follows.
[[nodiscard]] bool isQuestion(const QString &trimmed);

struct Decision
{
    enum class Kind {
        Nothing, // documents still being read, or nothing to send
        Brief, // questions first: a page in `studio`, or a build when `build`
        Page, // the page screen at once for `studio`, briefed
        Answer, // a direct answer: `text`, `title`, `photos`
        ImageJob, // an image job for `text` with `photos`
        StudioKey, // the studio of `studio` with `text`; the composer keeps its photos
        Ideas, // photo ideas for `text` and `photos`
    };
    Kind kind = Kind::Nothing;
    std::optional<StudioInfo> studio;
    bool build = false;
    QString text;
    QString title;
    QVariantList photos;
    QVariantList files;

    friend bool operator==(const Decision &, const Decision &) = default;
};

// What a request becomes, in the fixed order: page and web studios, documents, questions,
// image studios, marketing with photos, any other studio, photos, and else a direct answer.
[[nodiscard]] Decision decide(const QString &typed, const QVariantList &photos, const QVariantList &files,
                              bool readingFiles, const Catalogue &catalogue);

// The direct answer's run: kind "general" with photos ("direct" and "sure"), else "auto"
// ("direct"); the title is the first 60 characters of the title, or of the text.
[[nodiscard]] RunSpec answerRun(const QString &text, const QString &title, const QVariantList &photos);
// The image job of an image studio.
[[nodiscard]] RunSpec imageRun(const QString &text, const QVariantList &photos);
// The first 60 user-perceived characters of a text, kept as the title; views show a longer
// text's title cut at a word with "…" (Text::shownTitle).
[[nodiscard]] QString title60(const QString &text);

// --- Runs from other screens ---

// A rewritten prompt that speaks of the user's own photo (it then opens as a studio).
[[nodiscard]] bool mentionsPhoto(const QString &prompt);
// The run of a picked photo idea that is not a video.
[[nodiscard]] RunSpec ideaRun(const QString &title, const QString &text, const QString &kind,
                              const QVariantList &photos);
// The brief of a follow-up question about an earlier exchange.
[[nodiscard]] QString followUpBrief(const QString &question, const QString &asked, const QString &answered);
// The follow-up's run: the earlier job's thread, its photos copied from its body, its kind.
[[nodiscard]] RunSpec followUpRun(const Job &earlier, const QString &question);

// --- The result's follow-ups ---

// The body of a job asked again: its own body (or the common one with its route's kind), the
// new brief when given (then without "prompt"), without "model" when the service chooses.
[[nodiscard]] QJsonObject againBody(const Job &job, const std::optional<QString> &brief, bool bestAI);
// A fix-it brief: the brief, a blank line, "Also: " and the addition.
[[nodiscard]] QString fixItBrief(const QString &brief, const QString &addition);
// The kind of a result: its media kind, else its route's kind, else "".
[[nodiscard]] QString resultKind(const Job &job);
// What "Not right?" sends as the answer: the text, or a line about the media and its prompt.
[[nodiscard]] QString notRightAnswer(const Job &job);
// The request text after the repair: the reply's "brief" trimmed, else the old brief, a line
// break and the reply's "addition" (or the reason).
[[nodiscard]] QString repairedBrief(const Job &job, const QJsonObject &reply, const QString &reason);
// The toast of the repair: the reply's "diagnosis", or "Fixing it".
[[nodiscard]] QString diagnosis(const QJsonObject &reply);

// A next step from a result, as the studio it opens.
struct Carry
{
    enum class Picture { None, ResultPicture, FirstFrame };
    QString words;
    QString title;
    QString kindHint;
    QUrl join; // empty: none
    Picture picture = Picture::None;
};
// step: 0 picture, 1 video, 2 song, 3 post (the result screen's order).
[[nodiscard]] Carry carry(const Job &job, int step);

} // namespace Router
