// The composer's rules and buttons: when a request can be sent, which studio the chip names,
// when "Improve my words" is offered, how the reshaped text is put together, and the improve
// request against the stand-in (its offer, its failure toast).
#include "Catalogue.h"
#include "Composer.h"
#include "FakeEars.h"
#include "Listener.h"
#include "RecordingHome.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include "API.h"
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Malformed JSON or a top-level array comes back as an empty object with no error, so a slip in a
// test's literal looks like an empty reply from the service.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A speech listener as far as the composer uses it.
class FakeListener : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString words MEMBER words NOTIFY wordsChanged)
    Q_PROPERTY(bool on MEMBER on NOTIFY onChanged)
public:
    QString words;
    bool on = false;
    // Calls are kept in order with their arguments, so a test can compare the whole history and
    // notice a stop that should not have happened.
    QStringList calls;
    // The field is assigned directly, and a MEMBER property announces only writes made through the
    // property system, so onChanged is not emitted here. A reader has to look at `on` again to see
    // the change.
    Q_INVOKABLE void start(const QString &lang) { calls << QStringLiteral("start(%1)").arg(lang); on = true; }
    Q_INVOKABLE void stop() { calls << QStringLiteral("stop()"); on = false; }
Q_SIGNALS:
    void wordsChanged();
    void onChanged();
};

} // namespace

class TestComposer : public QObject
{
    Q_OBJECT

    StandIn s;

    // A catalogue whose first key in order has no rule, then logo and an anchored poster rule.
    static QJsonObject catalogueAnswer()
    {
        // The order list deliberately differs from the order of the studios: "nothing" comes first
        // and has no match, so a search by order must get past it. The logo rule matches the whole
        // word anywhere, while the poster rule matches only at the very start of the text.
        return QJsonObject{
            {"studios", QJsonArray{QJsonObject{{"key", "logo"}, {"group", "make"}, {"icon", "paintpalette"}, {"name", "Logo"},
                                               {"match", "\\blogo\\b"}},
                                   QJsonObject{{"key", "poster"}, {"group", "make"}, {"icon", "photo"}, {"name", "Poster"},
                                               {"match", "^poster"}},
                                   QJsonObject{{"key", "nothing"}, {"group", "write"}, {"icon", "sparkles"}, {"name", "Nothing"}}}},
            {"order", QJsonArray{"nothing", "logo", "poster"}}};
    }

private Q_SLOTS:
    // The service address has to be in Settings before a test makes a request, and English is what
    // the expected toast, the "lang" field and "start(en)" rest on.
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Store::shared().setLang(QStringLiteral("en"));
    }

    // Qt Test runs this before every test and every data row. improveOffers relies on it when it
    // expects exactly one recorded request.
    void init() { s.reset(); }

    void canSend_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << "" << false << false << false << false;
        QTest::newRow("words") << "a poem" << false << false << false << true;
        QTest::newRow("spaces and tabs") << " \t   " << false << false << false << false;
        // No-break space, ideographic space and a plain space: blank means Unicode space
        // separators as well as ASCII ones.
        QTest::newRow("other space separators") << QStringLiteral("\u00a0\u3000 ") << false << false << false << false;
        // Line breaks are not among the characters treated as blank, so text made only of them can
        // be sent.
        QTest::newRow("line breaks only") << "\n\n" << false << false << false << true;
        QTest::newRow("spaces and a photo") << "   " << false << true << false << true;
        QTest::newRow("a document") << "" << false << false << true << true;
        // Reading files overrides everything else: words, a photo and a document are all present,
        // and the answer is still no.
        QTest::newRow("reading files") << "a poem" << true << true << true << false;
    }
    void canSend()
    {
        QFETCH(QString, typing);
        QFETCH(bool, reading);
        QFETCH(bool, photos);
        QFETCH(bool, files);
        QFETCH(bool, expected);
        // The same row is put to the bare rule, to Home and to Composer, so a mistake in passing
        // the state along shows up even when the rule itself is right.
        QCOMPARE(ComposerRules::canSend(typing, reading, photos, files), expected);

        Home home;
        home.setTyping(typing);
        home.setReadingFiles(reading);
        // One entry with nothing but a type is enough, since only the presence of an attachment
        // matters to the result.
        home.setHomePhotos(photos ? QVariantList{QVariantMap{{QStringLiteral("mime"), QStringLiteral("image/jpeg")}}}
                                  : QVariantList());
        home.setHomeFiles(files ? QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("a.txt")}}}
                                : QVariantList());
        QCOMPARE(home.canSend(), expected);
        Composer composer;
        // The home is declared before the composer, so it is destroyed after it and the composer's
        // pointer stays valid throughout.
        composer.setHome(&home);
        QCOMPARE(composer.canSend(), expected);
    }

    void chip_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<QString>("studio");
        // The text contains the word the logo rule looks for, so only its length of six holds the
        // chip back. The next row adds one character and gets the chip.
        QTest::newRow("six characters") << "a logo" << "";
        QTest::newRow("seven characters") << "a logo!" << "logo";
        // The family emoji is one grapheme but eight UTF-16 units (three surrogate pairs and two
        // joiners). With " logo" that makes 6 graphemes against 13 units, so counting units would
        // wrongly pass the limit of seven.
        QTest::newRow("six graphemes, more UTF-16 units") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 logo") << "";
        QTest::newRow("a key without a rule is passed over") << "nothing but a logo" << "logo";
        QTest::newRow("later key") << "poster for a fair" << "poster";
        // The leading spaces keep the anchored poster rule from matching, which shows that the
        // text is matched as typed and not trimmed first.
        QTest::newRow("untrimmed text") << "  poster for a fair" << "";
        QTest::newRow("no rule matches") << "a birthday poem" << "";
    }
    void chip()
    {
        QFETCH(QString, typing);
        QFETCH(QString, studio);
        Catalogue catalogue;
        const auto answer = catalogueAnswer();
        catalogue.setSourceForTesting([answer](QString, QString) -> QCoro::Task<QJsonObject> { co_return answer; });
        catalogue.reload();
        // Without this wait the chip could be looked up in a catalogue still empty, and the rows
        // that expect no chip would pass without testing a rule.
        QTRY_COMPARE(catalogue.studios().size(), 3);
        const auto chip = ComposerRules::chip(typing, catalogue);
        QCOMPARE(chip ? chip->key : QString(), studio);
    }

    void offersImprove_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<bool>("improvedShown");
        QTest::addColumn<bool>("expected");
        QTest::newRow("six characters") << "a poem" << false << false;
        QTest::newRow("seven characters") << "a poem!" << false << true;
        // Seven characters long, yet not offered: the length limit alone is not enough when the
        // text is blank.
        QTest::newRow("seven spaces") << "       " << false << false;
        // The text is long enough by itself, so the offer already on show is the only thing that
        // holds the button back.
        QTest::newRow("card on offer") << "a long request" << true << false;
    }
    void offersImprove()
    {
        QFETCH(QString, typing);
        QFETCH(bool, improvedShown);
        QFETCH(bool, expected);
        QCOMPARE(ComposerRules::offersImprove(typing, improvedShown), expected);
    }

    void improvedText_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // Parts are joined with one space, and a part of type "blank" is put in square brackets to
        // mark what the user has to fill in.
        QTest::newRow("words, blank, words")
            << R"({"parts": [{"text": "Write a poem"}, {"type": "blank", "text": "about what?"}, {"type": "text", "text": "that rhymes"}]})"
            << "Write a poem [about what?] that rhymes";
        // A part whose text is missing or not a string is left out before joining, so it leaves no
        // extra space behind.
        QTest::newRow("part without text skipped")
            << R"({"parts": [{"text": "one"}, {"type": "blank"}, {"text": 5}, {"text": "two"}]})" << "one two";
        QTest::newRow("spaces at the joins halved")
            << R"({"parts": [{"text": "one "}, {"text": "two"}]})" << "one two";
        // Pairs of spaces are replaced in a single pass. "one ", the joining space and " two" make
        // three spaces: the first two become one, the third stays, and two remain. Repeating the
        // replacement until nothing changes would break this row.
        QTest::newRow("three spaces become two")
            << R"({"parts": [{"text": "one "}, {"text": " two"}]})" << "one  two";
        QTest::newRow("ends trimmed of spaces and tabs")
            << R"({"parts": [{"text": "\t one"}, {"text": "two \t"}]})" << "one two";
        QTest::newRow("type not a string is plain")
            << R"({"parts": [{"type": 1, "text": "plain"}]})" << "plain";
        QTest::newRow("no parts") << R"({"text": "ignored"})" << "";
        QTest::newRow("parts not an array") << R"({"parts": {"text": "x"}})" << "";
        // Unlike a part with bad text, which is merely skipped, an item that is not an object
        // makes the whole list unusable, so the good "x" is lost too.
        QTest::newRow("an item that is not an object") << R"({"parts": [{"text": "x"}, "y"]})" << "";
        QTest::newRow("Arabic")
            << R"({"parts": [{"text": "اكتب قصيدة"}, {"type": "blank", "text": "عن ماذا؟"}]})" << "اكتب قصيدة [عن ماذا؟]";
    }
    void improvedText()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(ComposerRules::improvedText(QJsonDocument::fromJson(reply.toUtf8()).object()), expected);
    }

    // The text goes as typed with the language; the reshaped text is offered.
    void improveOffers()
    {
        s.script(StandIn::answer(QStringLiteral("shape"), 200,
                                 parse(R"({"parts": [{"text": "A logo"}, {"type": "blank", "text": "for whom?"}]})")));
        Home home;
        home.setTyping(QStringLiteral("  a logo please "));
        QSignalSpy improving(&home, &Home::improvingChanged);
        // The home is passed as a parameter because a coroutine copies its parameters into its own
        // frame, while captures would vanish with the temporary lambda. A QCoro task starts at
        // once and runs to its first suspension, so improving() is already true on the next
        // statement.
        [](Home *h) -> QCoro::Task<> { co_await h->improve(); }(&home);
        QVERIFY(home.improving());
        QTRY_VERIFY(!home.improving());
        QCOMPARE(home.improved(), std::optional<QString>(QStringLiteral("A logo [for whom?]")));
        // One change when the request starts and one when it ends.
        QCOMPARE(improving.size(), 2);
        const auto requests = s.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("api/ai?action=shape"));
        QCOMPARE(requests[0].json(), (QJsonObject{{QStringLiteral("text"), QStringLiteral("  a logo please ")},
                                                  {QStringLiteral("lang"), QStringLiteral("en")}}));

        // "Use it" puts the offer in the field even when the text was edited since.
        home.setTyping(QStringLiteral("something else"));
        Composer composer;
        composer.setHome(&home);
        // The new text is long enough to be improved, so it is the waiting offer that hides the
        // button. Once useIt() clears the offer, the button comes back for the text just put in.
        QVERIFY(!composer.offersImprove());
        composer.useIt();
        QCOMPARE(home.typing(), QStringLiteral("A logo [for whom?]"));
        QVERIFY(!home.improved());
        QVERIFY(composer.offersImprove());
    }

    // Any failure: the same toast once, the text and the offer as they were.
    void improveFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // The body carries a message of its own, and the toast expected below is still the general
        // one: the service's words are not shown.
        QTest::newRow("refused with a message") << 500 << R"({"error": "the service own words"})";
        QTest::newRow("not found") << 404 << "{}";
    }
    void improveFails()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        s.script(StandIn::answer(QStringLiteral("shape"), status, parse(body.toUtf8().constData())));
        Home home;
        // This replacement ignores its arguments, so whatever is handed to it never runs during
        // the test.
        home.setWaitForTesting([](auto, auto, auto) { });
        QStringList toasts;
        // Only a toast that is set gets recorded. Clearing one adds nothing, while showing it
        // twice would give two entries and fail the comparison.
        connect(&home, &Home::toastChanged, this, [&] {
            if (home.toast())
                toasts << *home.toast();
        });
        home.setTyping(QStringLiteral("a logo please"));
        [](Home *h) -> QCoro::Task<> { co_await h->improve(); }(&home);
        QTRY_VERIFY(!home.improving());
        QCOMPARE(toasts, QStringList{"Couldn't improve it just now."});
        QCOMPARE(home.typing(), QStringLiteral("a logo please"));
        QVERIFY(!home.improved());
    }

    // A reply without usable parts offers nothing and says nothing.
    void improveWithNothingUsable()
    {
        // The only part has no text, so it is skipped and the joined text is empty. The request
        // itself succeeded, which is why no failure toast is due either.
        s.script(StandIn::answer(QStringLiteral("shape"), 200, parse(R"({"parts": [{"type": "blank"}]})")));
        Home home;
        home.setWaitForTesting([](auto, auto, auto) { });
        home.setTyping(QStringLiteral("a logo please"));
        [](Home *h) -> QCoro::Task<> { co_await h->improve(); }(&home);
        QTRY_VERIFY(!home.improving());
        QVERIFY(!home.improved());
        QVERIFY(!home.toast());
    }

    // Send stops dictation before routing; return and the chip route with dictation going on.
    void sendingAndDictation()
    {
        auto *listener = new FakeListener;
        RecordingHome home(nullptr, listener);
        Composer composer;
        composer.setHome(&home);
        QVERIFY(composer.canDictate());
        composer.toggleDictation();
        QCOMPARE(listener->calls, QStringList{"start(en)"});
        home.setTyping(QStringLiteral(" draw me a logo "));

        // The text reaches the router with its outer spaces, and the listener's history stays at
        // the single start.
        composer.submit();
        QCOMPARE(home.calls(), QStringList{"startAny( draw me a logo )"});
        QCOMPARE(listener->calls, QStringList{"start(en)"});
        composer.openChip();
        QCOMPARE(listener->calls, QStringList{"start(en)"});
        composer.send();
        QCOMPARE(listener->calls, (QStringList{"start(en)", "stop()"}));
        // One call each from submit(), openChip() and send().
        QCOMPARE(home.calls().size(), 3);
        QCOMPARE(home.calls().last(), QStringLiteral("startAny( draw me a logo )"));

        // "Keep mine" leaves the text alone.
        home.setImproved(QStringLiteral("better words"));
        composer.keepMine();
        QVERIFY(!home.improved());
        QCOMPARE(home.typing(), QStringLiteral(" draw me a logo "));
    }

    // The home screen's own listener: the dictation button works only with a recognizer for the
    // store's language and an audio input.
    void dictationNeedsARecognizerAndAudio_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("works");
        QTest::newRow("English with a microphone") << "en" << true << true;
        QTest::newRow("English without audio input") << "en" << false << false;
        // Audio is present here, so the refusal can only come from the missing recognizer.
        QTest::newRow("Arabic: no recognizer") << "ar" << true << false;
    }
    void dictationNeedsARecognizerAndAudio()
    {
        QFETCH(QString, lang);
        QFETCH(bool, audio);
        QFETCH(bool, works);
        auto ears = std::make_unique<FakeEars>();
        ears->audio = audio;
        // The pointer is taken before ownership moves to Ears. It may be used only until the fake
        // is replaced at the end of the test.
        auto *fake = ears.get();
        Ears::replaceForTesting(std::move(ears));
        Store::shared().setLang(lang);
        {
            // The inner block destroys the composer and the home, with its listener, before the
            // fake ears are taken away, so neither can reach them afterwards.
            Home home;
            QVERIFY(qobject_cast<Listener *>(home.dictation()));
            Composer composer;
            composer.setHome(&home);
            QCOMPARE(composer.canDictate(), works);
            composer.toggleDictation();
            // A start that cannot work is denied before any capture is made.
            QCOMPARE(fake->made.size(), works ? 1 : 0);
            QCOMPARE(home.dictation()->property("denied").toBool(), !works);
        }
        Ears::replaceForTesting(nullptr);
        Store::shared().setLang(QStringLiteral("en"));
    }
};

// The organization and application names are set before the tests run, since initTestCase already
// writes settings.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    TestComposer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_composer.moc"
