#pragma once
// The home screen's state: which screen fills the window (the tabs or one pushed screen), the
// selected tab, the models the pushed screens show, the sheet and the two covers, the toast,
// the composer's fields and the edge swipe. HomeScreen.qml draws it and reports back here;
// the other subsystems' screens never change the screen themselves: each reports through a
// callback, and the handlers below decide what is shown and what runs next.
//
// One Home lives as long as its view: the root view makes a new one after sign-in and after
// every change of language, and each new one starts from the initial state and runs its start
// tasks again. Main thread only. Fields notify only when they change.
//
// The composer's dictation is a `Listener` (Tamsor.Inputs), or any object with "words", "on",
// start and stop. The photo ideas are a `PhotoIdeas` (Tamsor.Catalogue), the brief a `Brief`
// (Tamsor.Builder), the studio a `Studio` (Tamsor.Studio), the page a `Page` (Tamsor.Pages).
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

#include "Job.h"

#include "Catalogue.h"
#include "Creations.h"
#include "Spend.h"
struct Creation;

struct Points;
struct RunSpec;
class BuildSession;

class Home : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // What fills the window. QML needs capitals; the order is the one the screens are listed in.
    enum class Screen { Tabs, Studio, Result, Make, Build, Brief, Ideas };
    Q_ENUM(Screen)
    // The tab shown while the screen is the tabs, in their order on the bar.
    enum class Tab { Create, Library, Rewrite, Mine };
    Q_ENUM(Tab)
    // The sheet over the home screen; known to its views by its raw value ("menu", "wallet",
    // "context").
    enum class Sheet { Menu, Wallet, Context };
    Q_ENUM(Sheet)

private:
    // What fills the window; changed only by go() and back().
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The tab shown while the screen is the tabs.
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    // The studio of the studio screen; also where the result screen goes back to. Null: none.
    Q_PROPERTY(QObject *studio READ studio NOTIFY studioChanged)
    // The job of the result screen. Null: none.
    Q_PROPERTY(Job *job READ job NOTIFY jobChanged)
    // The page of the page screen. Null: none.
    Q_PROPERTY(QObject *page READ page NOTIFY pageChanged)
    // The build session of the build screen. Null: none.
    Q_PROPERTY(QObject *building READ building NOTIFY buildingChanged)
    // The first message of a new build; undefined when there is none.
    Q_PROPERTY(QVariant buildFirst READ qmlBuildFirst NOTIFY buildFirstChanged)
    // Files handed to a new build (name, type and data, or name and text).
    Q_PROPERTY(QVariantList buildFiles READ buildFiles NOTIFY buildFilesChanged)
    // The brief of the brief screen. Null: none.
    Q_PROPERTY(QObject *brief READ brief NOTIFY briefChanged)
    // The photo ideas of the photo-ideas screen. Null: none.
    Q_PROPERTY(QObject *ideas READ ideas NOTIFY ideasChanged)
    // The home request's trending prompt cards; while any are held it is not asked again.
    Q_PROPERTY(QVariantList trending READ trending WRITE setTrending NOTIFY trendingChanged)
    // The home request's categories (name, count, picture).
    Q_PROPERTY(QVariantList cats READ cats WRITE setCats NOTIFY catsChanged)
    // The home request's prompt total.
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged)
    // The sheet shown, by its raw value; empty when none. Assigning any other text closes it.
    Q_PROPERTY(QString sheet READ sheetRaw WRITE setSheetRaw NOTIFY sheetChanged)
    // The voice conversation covers the window.
    Q_PROPERTY(bool talking READ talking WRITE setTalking NOTIFY talkingChanged)
    // The short message shown at the top; undefined when none.
    Q_PROPERTY(QVariant toast READ qmlToast NOTIFY toastChanged)
    // The composer's text.
    Q_PROPERTY(QString typing READ typing WRITE setTyping NOTIFY typingChanged)
    // Photos attached in the composer, in the order attached.
    Q_PROPERTY(QVariantList homePhotos READ homePhotos WRITE setHomePhotos NOTIFY homePhotosChanged)
    // Picked documents are still being read.
    Q_PROPERTY(bool readingFiles READ readingFiles WRITE setReadingFiles NOTIFY readingFilesChanged)
    // Documents attached in the composer (name and extracted text).
    Q_PROPERTY(QVariantList homeFiles READ homeFiles WRITE setHomeFiles NOTIFY homeFilesChanged)
    // The photo picker's current selection.
    Q_PROPERTY(QVariantList homePhotoItems READ homePhotoItems WRITE setHomePhotoItems NOTIFY homePhotoItemsChanged)
    // The attach sheet is shown.
    Q_PROPERTY(bool attaching READ attaching WRITE setAttaching NOTIFY attachingChanged)
    // The onboarding cover is shown; it closes only through the setup view's done.
    Q_PROPERTY(bool settingUp READ settingUp NOTIFY settingUpChanged)
    // The cover was opened again after a sheet closed ("Set up again"), not at start: the user
    // may leave it with Escape.
    Q_PROPERTY(bool setupAgain READ setupAgain NOTIFY settingUpChanged)
    // The photo picker is shown.
    Q_PROPERTY(bool pickingPhoto READ pickingPhoto WRITE setPickingPhoto NOTIFY pickingPhotoChanged)
    // The file picker is shown.
    Q_PROPERTY(bool pickingFile READ pickingFile WRITE setPickingFile NOTIFY pickingFileChanged)
    // "Improve my words" is under way.
    Q_PROPERTY(bool improving READ improving WRITE setImproving NOTIFY improvingChanged)
    // The improved text offered to the user; undefined when none.
    Q_PROPERTY(QVariant improved READ qmlImproved WRITE setQmlImproved NOTIFY improvedChanged)
    // The composer's text field has the keyboard focus.
    Q_PROPERTY(bool composing READ composing WRITE setComposing NOTIFY composingChanged)
    // Speech-to-text of the composer (words, on): a Listener made with the home screen.
    Q_PROPERTY(QObject *dictation READ dictation CONSTANT)
    // The creations store of Mine (the shared one).
    Q_PROPERTY(Creations *creations READ creations CONSTANT)
    // The studio catalogue (the shared one).
    Q_PROPERTY(Catalogue *catalogue READ catalogue CONSTANT)
    // The feed's studio grid shows every studio.
    Q_PROPERTY(bool allStudios READ allStudios WRITE setAllStudios NOTIFY allStudiosChanged)
    // The feed's studio group filter; empty for all groups.
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)
    // How far the whole home screen is moved sideways by an edge swipe (points).
    Q_PROPERTY(double swipe READ swipe NOTIFY swipeChanged)
    // An edge swipe is under way.
    Q_PROPERTY(bool swiping READ swiping NOTIFY swipingChanged)
    // The last move of swipe back to 0 is a spring (a swipe let go short of going back).
    Q_PROPERTY(bool swipeSpringsBack READ swipeSpringsBack NOTIFY swipeSpringsBackChanged)
    // An on-screen keyboard is shown (only on touch set-ups; a desktop keyboard never counts).
    Q_PROPERTY(bool keyboardUp READ keyboardUp NOTIFY keyboardUpChanged)
    // The text of the points capsule: "…", "Owner" or the points left with grouping.
    Q_PROPERTY(QString pointsLabel READ pointsLabel NOTIFY pointsLabelChanged)
    // The account is an owner account (the capsule shows an infinity sign).
    Q_PROPERTY(bool owner READ owner NOTIFY pointsLabelChanged)
    // The key of the catalogue profile in force ("me" when none was chosen).
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)

public:
    // dictation: the composer's speech listener (an object with "words" and "on"); a new
    // Listener when none is given. It is kept for the life of this Home and never replaced.
    explicit Home(QObject *parent = nullptr, QObject *dictation = nullptr);
    ~Home() override;

    // --- Screens and the toast ---

    // The one way to another screen; the view animates it with a spring (response 0.4 s,
    // damping fraction 1).
    Q_INVOKABLE void go(Home::Screen screen);
    // One step back: a result to the studio when one is held, every other pushed screen to the
    // tabs (on the tab that was left). The tabs stay.
    Q_INVOKABLE void back();
    // Shows a short message for as long as toastTime() says; each message's timer clears only
    // that message.
    Q_INVOKABLE void say(const QString &message);
    // The start task (feed, then leftover work) and the setup task (the onboarding cover when
    // "setupDone" is not true), side by side. The view calls it when it appears.
    Q_INVOKABLE void start();
    // A sheet went away (the user, the sheet itself, or another sheet in its place): it is
    // forgotten and "setupDone" is read again, so "Set up again" leads into onboarding.
    Q_INVOKABLE void sheetDismissed();

    // --- The callbacks of the other screens (one handler per screen and callback) ---

    Q_INVOKABLE void studioBack();
    Q_INVOKABLE void studioRun(const QString &brief, const QVariant &prompt, const QVariant &model);
    Q_INVOKABLE void studioSay(const QString &message) { say(message); }

    Q_INVOKABLE void resultFixIt(Job *job, const QString &text);
    Q_INVOKABLE void resultBack();
    Q_INVOKABLE void resultNotRight(const QString &reason);
    Q_INVOKABLE void resultRetry(bool bestAI);
    Q_INVOKABLE void resultNext(Job *job, int step);
    Q_INVOKABLE void resultInstead(Job *job, const QString &kind);
    Q_INVOKABLE void resultEdit();
    Q_INVOKABLE void resultFollowUp(Job *job, const QString &question);
    Q_INVOKABLE void resultSay(const QString &message) { say(message); }

    Q_INVOKABLE void rewriteRunHere(const QString &prompt, const QVariant &kind, const QVariant &model);
    Q_INVOKABLE void rewriteSay(const QString &message) { say(message); }

    Q_INVOKABLE void makeBack();
    Q_INVOKABLE void makeOpen(const QString &key, const QString &words);
    Q_INVOKABLE void makeMakeMedia(const QString &kind, const QString &words);
    Q_INVOKABLE void makeSay(const QString &message) { say(message); }
    Q_INVOKABLE void makeAttachTo(const QString &text, const QVariantList &photos, const QVariantList &files);

    Q_INVOKABLE void buildBack();
    Q_INVOKABLE void buildSay(const QString &message) { say(message); }

    Q_INVOKABLE void briefBack();
    Q_INVOKABLE void briefDone(bool skip);
    Q_INVOKABLE void briefSay(const QString &message) { say(message); }

    Q_INVOKABLE void ideasBack();
    Q_INVOKABLE void ideasPick(const QString &title, const QString &text, const QString &kind);
    Q_INVOKABLE void ideasAnswer(const QString &question);
    Q_INVOKABLE void ideasRetry();

    // A prompt-library card (id, title, cat) becomes a studio.
    Q_INVOKABLE void libraryUse(const QVariant &card);

    // A creation of Mine (its stored record) is shown again.
    Q_INVOKABLE void mineOpen(const QVariant &creation);
    Q_INVOKABLE void mineOpenPage(const QVariant &saved);
    // A project of Mine (id, title, slug) opens on the build screen.
    Q_INVOKABLE void mineOpenProject(const QVariant &project);
    Q_INVOKABLE void mineStart();

    Q_INVOKABLE void talkRun(const QString &text);
    Q_INVOKABLE void setupViewDone();
    // The menu sheet's rows: the sheet named by the raw value replaces the menu.
    Q_INVOKABLE void menuOpen(const QString &sheet);

    // --- The composer (HomeComposer.cpp) ---

    // Whether the composer's request can be sent: no documents being read, and a text with
    // more than spaces and tabs, or a photo, or a document.
    [[nodiscard]] bool canSend() const;
    // "Improve my words": asks the service to reshape the typed text and offers the result.
    // Never throws; a failure only shows the toast.
    QCoro::Task<> improve();

    // --- The composer's attachments (HomeAttach.cpp) ---

    // Loads the photo picker's selection, in order, while fewer than six photos are attached,
    // then empties the selection. Runs on every change of `homePhotoItems`.
    QCoro::Task<> loadHomePhotos();
    // One picture through the photo recipe: kept among the recent photos and attached, or
    // dropped when six photos are attached.
    Q_INVOKABLE void setHomePhoto(const QImage &image);
    // A pick of the file dialog: the first six files, pictures as photos, the rest read as
    // documents into the room the attached ones leave. `readingFiles` holds until the pick
    // ends; a pick made while one is read is refused (the attach button is off meanwhile).
    QCoro::Task<> loadHomeFiles(QList<QUrl> urls);
    Q_INVOKABLE void pickHomeFiles(const QList<QUrl> &urls) { loadHomeFiles(urls); }
    Q_INVOKABLE void removeHomePhoto(int index);
    Q_INVOKABLE void removeHomeFile(int index);
    // The attach sheet's photos, as they are: as many as there is room for.
    Q_INVOKABLE void useSheetPhotos(const QVariantList &photos);
    // The attach sheet's scanned text: the text itself in an empty composer, else after a line feed.
    Q_INVOKABLE void addScanned(const QString &text);
    // The file dialog's filters: the documents the reader takes, pictures included.
    [[nodiscard]] Q_INVOKABLE static QStringList fileFilters();

    // --- The top bar ---

    // The profile menu: the catalogue is switched to the profile and reloaded.
    Q_INVOKABLE void chooseProfile(const QString &key);
    // The points capsule and the menu button.
    Q_INVOKABLE void openWallet() { setSheet(Sheet::Wallet); }
    Q_INVOKABLE void openMenu() { setSheet(Sheet::Menu); }

    // --- The edge swipe ---
    // Positions are in the window's coordinates, translations from where the drag began.

    // A change of the drag from the leading-edge strip. width: the window's width.
    Q_INVOKABLE void edgeDragChanged(QPointF start, QPointF translation, double width);
    // The drag ended with this translation and velocity (points per second).
    Q_INVOKABLE void edgeDragEnded(QPointF translation, QPointF velocity);
    // Where a drag let go at this velocity would come to rest: a flick goes on as a scroll
    // view's deceleration would carry it.
    [[nodiscard]] static QPointF predictedEnd(QPointF translation, QPointF velocity);
    // The commit rule: beyond 90 points, or a predicted end beyond 220 points.
    [[nodiscard]] static bool commits(double d, double p) { return d > 90 || p > 220; }

    // --- Reading and writing the state ---

    [[nodiscard]] Screen screen() const { return m_screen; }
    [[nodiscard]] Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    [[nodiscard]] QObject *studio() const { return m_studio; }
    void setStudio(QObject *studio);
    [[nodiscard]] Job *job() const { return m_job; }
    void setJob(Job *job);
    [[nodiscard]] QObject *page() const { return m_page; }
    void setPage(QObject *page);
    [[nodiscard]] QObject *building() const { return m_building; }
    void setBuilding(QObject *building);
    [[nodiscard]] std::optional<QString> buildFirst() const { return m_buildFirst; }
    void setBuildFirst(const std::optional<QString> &first);
    [[nodiscard]] QVariantList buildFiles() const { return m_buildFiles; }
    void setBuildFiles(const QVariantList &files);
    [[nodiscard]] QObject *brief() const { return m_brief; }
    void setBrief(QObject *brief);
    [[nodiscard]] QObject *ideas() const { return m_ideas; }
    void setIdeas(QObject *ideas);
    [[nodiscard]] QVariantList trending() const { return m_trending; }
    void setTrending(const QVariantList &v);
    [[nodiscard]] QVariantList cats() const { return m_cats; }
    void setCats(const QVariantList &v);
    [[nodiscard]] int total() const { return m_total; }
    void setTotal(int v);
    [[nodiscard]] std::optional<Sheet> sheet() const { return m_sheet; }
    // A change away from a shown sheet is its dismissal (the "setupDone" check runs).
    void setSheet(std::optional<Sheet> sheet);
    [[nodiscard]] QString sheetRaw() const { return m_sheet ? raw(*m_sheet) : QString(); }
    void setSheetRaw(const QString &raw);
    [[nodiscard]] bool talking() const { return m_talking; }
    void setTalking(bool v);
    [[nodiscard]] std::optional<QString> toast() const { return m_toast; }
    [[nodiscard]] QString typing() const { return m_typing; }
    void setTyping(const QString &v);
    [[nodiscard]] QVariantList homePhotos() const { return m_homePhotos; }
    void setHomePhotos(const QVariantList &v);
    [[nodiscard]] bool readingFiles() const { return m_readingFiles; }
    void setReadingFiles(bool v);
    [[nodiscard]] QVariantList homeFiles() const { return m_homeFiles; }
    void setHomeFiles(const QVariantList &v);
    [[nodiscard]] QVariantList homePhotoItems() const { return m_homePhotoItems; }
    void setHomePhotoItems(const QVariantList &v);
    [[nodiscard]] bool attaching() const { return m_attaching; }
    void setAttaching(bool v);
    [[nodiscard]] bool settingUp() const { return m_settingUp; }
    [[nodiscard]] bool setupAgain() const { return m_setupAgain; }
    void setSettingUp(bool v);
    [[nodiscard]] bool pickingPhoto() const { return m_pickingPhoto; }
    void setPickingPhoto(bool v);
    [[nodiscard]] bool pickingFile() const { return m_pickingFile; }
    void setPickingFile(bool v);
    [[nodiscard]] bool improving() const { return m_improving; }
    void setImproving(bool v);
    [[nodiscard]] std::optional<QString> improved() const { return m_improved; }
    void setImproved(const std::optional<QString> &v);
    [[nodiscard]] bool composing() const { return m_composing; }
    void setComposing(bool v);
    [[nodiscard]] QObject *dictation() const { return m_dictation; }
    [[nodiscard]] Creations *creations() const;
    [[nodiscard]] Catalogue *catalogue() const { return m_catalogue; }
    [[nodiscard]] bool allStudios() const { return m_allStudios; }
    void setAllStudios(bool v);
    [[nodiscard]] QString group() const { return m_group; }
    void setGroup(const QString &v);
    [[nodiscard]] double swipe() const { return m_swipe; }
    [[nodiscard]] bool swiping() const { return m_swiping; }
    [[nodiscard]] bool swipeSpringsBack() const { return m_swipeSpringsBack; }
    [[nodiscard]] bool keyboardUp() const { return m_keyboardUp; }
    // Follows the platform's on-screen keyboard, without animation.
    void setKeyboardUp(bool v);
    [[nodiscard]] QString pointsLabel() const;
    [[nodiscard]] bool owner() const;
    [[nodiscard]] QString profile() const { return m_profile; }

    // The capsule's text for the store's points in a locale's number format.
    [[nodiscard]] static QString pointsLabel(const std::optional<Points> &points, const QLocale &locale);

    [[nodiscard]] static QString raw(Sheet sheet);
    // Exactly "menu", "wallet" and "context" name a sheet.
    [[nodiscard]] static std::optional<Sheet> sheetNamed(const QString &raw);

    // How say() waits: the app uses a timer; tests put in a clock they move by hand.
    using Wait = std::function<void(std::chrono::milliseconds, QObject *context, std::function<void()> then)>;
    void setWaitForTesting(Wait wait) { m_wait = std::move(wait); }
    // How long a message stays: 1.8 s up to 40 user-perceived characters, 5 s from 41.
    [[nodiscard]] static std::chrono::milliseconds toastTime(const QString &message);

    // --- What the callbacks lead to ---
    // The request router, the job runner, the runs started from other screens, the result's
    // follow-ups (HomeRuns.cpp, deciding through Router), the feed and the resumption of
    // leftover work. Virtual, so a test can record which one a callback leads to.

    // The feed: the catalogue, then the home request. Never throws.
    virtual QCoro::Task<> loadHome();
    // Resumes the work left unfinished at the last launch (HomeResume.cpp).
    virtual void pickUpWork();
    // Routes a request typed in the composer or settled on in a voice conversation.
    virtual void startAny(const QString &text);
    // A direct answer (title empty: the text's first 60 characters).
    virtual void answer(const QString &text, const QString &title, const QVariantList &photos);
    // Opens the catalogue's studio by key with the given words.
    virtual void openStudioKey(const QString &key, const QString &words);
    // A studio forced to an output kind, for the words.
    virtual void media(const QString &kind, const QString &words);
    // Shows (and loads) a studio.
    virtual void open(QObject *studio);
    // The questions before a page or a build. then: the page's studio, or "build".
    virtual void startBrief(const QVariant &then, const QString &text, const QVariant &photo,
                            const QVariantList &photos, const QVariantList &files);
    // Goes on from an answered (or skipped) brief to its page or build.
    virtual void finishBrief(QObject *brief, bool skip);
    // The job's request once more, with a new brief when given; bestAI lets the service choose.
    virtual void again(Job *job, const std::optional<QString> &brief, bool bestAI);
    // The "Not right?" repair.
    virtual QCoro::Task<> notRight(Job *job, QString reason);
    // A next step from a result (picture, video, song, post: the result screen's NextStep).
    virtual void carry(Job *job, int step);
    // The result made again as another kind.
    virtual void instead(Job *job, const QString &kind);
    // The studio screen's run: a job from the shown studio.
    virtual void runStudio(const QString &brief, const std::optional<QString> &prompt,
                           const std::optional<QString> &model);
    // The rewriter's run: a studio when the prompt speaks of the user's photo, else a job.
    virtual void runRewritten(const QString &prompt, const std::optional<QString> &kind,
                              const std::optional<QString> &model);
    // A picked photo idea: a studio for a video idea, else a job.
    virtual void runIdea(const QString &title, const QString &text, const QString &kind);
    // A follow-up question: a new job in the earlier job's thread.
    virtual void followUp(Job *earlier, const QString &question);
    // A kept creation on the result screen, as a finished job.
    virtual void openCreation(const Creation &creation);
    // A kept page on the page screen.
    virtual void openSaved(const QVariant &saved);
    // The page screen for a page studio and a request (briefed: its questions were answered;
    // otherwise a non-empty request goes to the brief first), with an optional photo.
    virtual void openMake(const QVariant &studio, const QString &text, bool briefed, const QVariant &image);
    // The job builder: a new job and its body from a run's parts, handed to runJob().
    void run(const RunSpec &spec);
    // Hands the job and its body to the job runner, which shows it and runs it to its end.
    virtual void runJob(Job *job, const QJsonObject &body);

Q_SIGNALS:
    void screenChanged();
    void tabChanged();
    void studioChanged();
    void jobChanged();
    void pageChanged();
    void buildingChanged();
    void buildFirstChanged();
    void buildFilesChanged();
    void briefChanged();
    void ideasChanged();
    void trendingChanged();
    void catsChanged();
    void totalChanged();
    void sheetChanged();
    void talkingChanged();
    void toastChanged();
    void typingChanged();
    void homePhotosChanged();
    void readingFilesChanged();
    void homeFilesChanged();
    void homePhotoItemsChanged();
    void attachingChanged();
    void settingUpChanged();
    void pickingPhotoChanged();
    void pickingFileChanged();
    void improvingChanged();
    void improvedChanged();
    void composingChanged();
    void allStudiosChanged();
    void groupChanged();
    void swipeChanged();
    void swipingChanged();
    void swipeSpringsBackChanged();
    void keyboardUpChanged();
    void pointsLabelChanged();
    void profileChanged();

private Q_SLOTS:
    void dictationChanged();

private:
    [[nodiscard]] QVariant qmlBuildFirst() const { return m_buildFirst ? QVariant(*m_buildFirst) : QVariant(); }
    [[nodiscard]] QVariant qmlToast() const { return m_toast ? QVariant(*m_toast) : QVariant(); }
    [[nodiscard]] QVariant qmlImproved() const { return m_improved ? QVariant(*m_improved) : QVariant(); }
    void setQmlImproved(const QVariant &v);
    void setToast(const std::optional<QString> &v);
    void setSwipe(double v);
    void setSwiping(bool v);
    void setSwipeSpringsBack(bool v);
    // Opens the onboarding cover when "setupDone" is not true; `again` after a sheet closed.
    void checkSetup(bool again);
    // Keeps a model this Home made alive as long as the Home.
    void adopt(QObject *model);
    // A build session no longer shown: it goes once nothing drives its build.
    void letGo(QObject *building);
    // The session of ours that still drives the build of this project, if any.
    [[nodiscard]] BuildSession *keptSession(const QString &project) const;
    QCoro::Task<> startTask();

    Screen m_screen = Screen::Tabs;
    Tab m_tab = Tab::Create;
    QPointer<QObject> m_studio;
    QPointer<Job> m_job;
    QPointer<QObject> m_page;
    QPointer<QObject> m_building;
    std::optional<QString> m_buildFirst;
    QVariantList m_buildFiles;
    QPointer<QObject> m_brief;
    QPointer<QObject> m_ideas;
    QVariantList m_trending;
    QVariantList m_cats;
    int m_total = 0;
    std::optional<Sheet> m_sheet;
    bool m_talking = false;
    std::optional<QString> m_toast;
    QString m_typing;
    QVariantList m_homePhotos;
    bool m_readingFiles = false;
    QVariantList m_homeFiles;
    QVariantList m_homePhotoItems;
    bool m_attaching = false;
    bool m_settingUp = false;
    bool m_setupAgain = false;
    bool m_pickingPhoto = false;
    bool m_pickingFile = false;
    bool m_improving = false;
    std::optional<QString> m_improved;
    bool m_composing = false;
    QObject *m_dictation = nullptr;
    Catalogue *m_catalogue = nullptr;
    bool m_allStudios = false;
    QString m_group;
    double m_swipe = 0;
    bool m_swiping = false;
    bool m_swipeSpringsBack = false;
    bool m_keyboardUp = false;
    QString m_profile;

    // The edge drag in progress: it has moved the minimum distance.
    bool m_dragBegun = false;
    Wait m_wait;
    // Keeps the start task alive while it runs.
    std::optional<QCoro::Task<>> m_starting;
    // The request being routed was spoken in a voice conversation that asked for the answer
    // to be read aloud; only the job that routing starts takes it.
    bool m_spoken = false;
    // The voice conversation's run: it has no button of its own.
    Spend m_talkRun;
};
