// The install of an accepted release: download, checks, unpacking, the swap and the relaunch.
#include "AppUpdate.h"
#include "Cancel.h"
#include "Lang.h"
#include "Minisign.h"
#include "ReleaseRoot.h"
#include "Unpack.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <QtConcurrent>
#include <QCoro/QCoroFuture>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

// Handed to posix_spawn below, so the relaunched program inherits this process's environment.
extern char **environ;

#ifndef TAMSOR_UPDATE_PUBLIC_KEY
#define TAMSOR_UPDATE_PUBLIC_KEY ""
#endif

namespace {
// setTransferTimeout counts the time in which no bytes move, not the whole transfer: 600000 ms is
// ten silent minutes, so a slow but steady download isn't cut off.
constexpr int kDownloadIdleMs = 600000;
// 1073741824 bytes. The test in download() is "greater than", so an archive of exactly this size
// still passes.
constexpr qint64 kArchiveCap = qint64(1) << 30;
// 16384 bytes: the most that is read from the signature's reply; anything after that is ignored.
constexpr qint64 kSignatureCap = 16 * 1024;

// Returned by reference so that setPublicKeyForTesting() replaces the very key download() reads.
QByteArray &publicKey()
{
    static QByteArray key = QByteArrayLiteral(TAMSOR_UPDATE_PUBLIC_KEY);
    return key;
}

// While this holds nothing, download() uses relaunchForReal().
AppUpdate::Relaunch &relaunchHook()
{
    static AppUpdate::Relaunch hook;
    return hook;
}

// A pool of its own, kept for the life of the process, so unpacking doesn't take threads from Qt's
// global pool.
Workers &unpackers()
{
    static Workers pool(1);
    return pool;
}

// One sentence for several refusals in download(): a missing or wrong signature, an unusable or
// not newer release name, and an archive that yields no app.
QString notSigned()
{
    return tr2(QStringLiteral("The update isn't signed by Tamsor, so it wasn't installed."),
               QStringLiteral("التحديث غير موقَّع من Tamsor، لذلك لم يُثبَّت."));
}

// The reason is appended as it comes, so callers pass either a system error text or a sentence
// already in the interface language.
QString couldNotReplace(const QString &why)
{
    return tr2(QStringLiteral("Couldn't replace the app: "), QStringLiteral("تعذّر استبدال التطبيق: ")) + why;
}

// Takes the number as an argument because posix_spawn returns its error instead of setting errno.
QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Removes the work folder however the install ends.
struct WorkFolder
{
    QString path;
    ~WorkFolder()
    {
        // An empty path means no folder was made. QDir reads an empty path as the working
        // directory, so without this test the removal would run there.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

// The default relaunch: the old program, in a session of its own, finishes the update once
// this process has ended; then the app quits.
std::optional<QString> relaunchForReal(const QString &root, const QString &oldRelease, const QString &newRelease)
{
    const QByteArray program = QFile::encodeName(ReleaseRoot::program(root, oldRelease));
    // The order is the contract with --finish-update: the pid of the process to outlast, the root,
    // the release to leave and the release to start.
    QList<QByteArray> args{program, QByteArrayLiteral("--finish-update"), QByteArray::number(qint64(::getpid())),
                           QFile::encodeName(root), QFile::encodeName(oldRelease), QFile::encodeName(newRelease)};
    // These pointers lead into the byte arrays of args, so args must stay alive and unchanged
    // until posix_spawn has returned.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    // The argument list must end with a null pointer; it carries no count.
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.constData(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return errnoText(rc);
    // Queued, not called directly: download() first returns and its locals, the work folder among
    // them, are cleaned up before the event loop stops.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return std::nullopt;
}

// Whether the release folder name parses as version-build and is later than the running one.
bool olderThan(const QString &a, const QString &b)
{
    // Runs of digits count by value, so "1.9-30" is older than "1.10-2"; a plain text comparison
    // would order them the other way.
    return UpdateRules::compareNumeric(a, b) < 0;
}
} // namespace

void AppUpdate::setPublicKeyForTesting(const QByteArray &key)
{
    publicKey() = key;
}

// The hook gets the root, the old release and the new one. It returns nothing on success, or a
// reason that makes download() turn the swap back.
void AppUpdate::setRelaunchForTesting(Relaunch relaunch)
{
    relaunchHook() = std::move(relaunch);
}

// Clears the whole staging folder, where download() works, so it must not run during an install.
// Without a current release the versions stay untouched, as there is nothing to measure them
// against. Example: with 1.10-4 current, of 1.8-1, 1.9-2 and 1.11-1 only 1.9-2 stays beside it;
// later releases go as well.
void AppUpdate::tidy(const QString &root)
{
    QDir(ReleaseRoot::staging(root)).removeRecursively();
    const auto current = ReleaseRoot::currentRelease(root);
    if (!current)
        return;
    // Keep the current release and the latest one before it (the one to go back to).
    QString previous;
    const QDir versions(ReleaseRoot::versions(root));
    const auto names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // One pass for the greatest name below the current one: a candidate replaces the one held only
    // when it is later.
    for (const auto &name : names)
        if (name != *current && olderThan(name, *current) && (previous.isEmpty() || olderThan(previous, name)))
            previous = name;
    for (const auto &name : names)
        if (name != *current && name != previous)
            QDir(versions.filePath(name)).removeRecursively();
}

void AppUpdate::install(const UpdateFeed &feed)
{
    setOffer(std::nullopt);
    setUpdating(true);
    // The object and the feed are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures would end with the lambda object.
    auto run = [](AppUpdate *self, UpdateFeed feed) -> QCoro::Task<> { co_await self->installing(std::move(feed)); };
    // The task has already started and runs on after its handle is dropped, so install() returns
    // at the first wait.
    Q_UNUSED(run(this, feed));
}

QCoro::Task<> AppUpdate::installing(UpdateFeed feed)
{
    QPointer<AppUpdate> self(this);
    // Nothing back means success, but download() also returns nothing when this object went away
    // during a wait, so self is tested before the result.
    const auto failure = co_await download(std::move(feed));
    if (!self)
        co_return;
    if (!failure)
        co_return; // the app is on its way out; "Updating…" stays until it has gone
    setUpdating(false);
    setNote(Note{tr2(QStringLiteral("The update didn't install"), QStringLiteral("لم يُثبَّت التحديث")), *failure});
    // Reached after a failure only; a successful install has returned above.
    Q_EMIT installEnded();
}

// Returns nothing on success, else the sentence to show. The checks run in order: address, release
// root, hash, signature, version, content. Nothing under versions/ changes before all of them have
// passed, so an earlier failure leaves the installed releases as they were.
QCoro::Task<std::optional<QString>> AppUpdate::download(UpdateFeed feed)
{
    QPointer<AppUpdate> self(this);
    const QString downloadFailed = tr2(QStringLiteral("Couldn't download it. Your current version still works."),
                                       QStringLiteral("تعذّر تنزيله. نسختك الحالية ما زالت تعمل."));

    // Address: https, or plain http on the loopback only. No request otherwise.
    const QUrl url = feed.url ? QUrl(*feed.url, QUrl::StrictMode) : QUrl();
    // A missing address became an empty QUrl, which isn't valid, so it ends here too.
    if (!url.isValid() || url.isRelative() || (url.scheme() != QLatin1String("https") && !UpdateRules::isLocal(url)))
        co_return downloadFailed;

    // Only a copy in the user's own release root replaces itself.
    const auto running = ReleaseRoot::runningRelease();
    if (!running)
        co_return couldNotReplace(tr2(QStringLiteral("this copy of Tamsor AI wasn't installed by its own updater, so it "
                                                     "can't replace itself. Update it the way you installed it."),
                                      QStringLiteral("هذه النسخة من Tamsor AI لم يثبّتها المحدِّث، لذلك لا تستطيع "
                                                     "استبدال نفسها. حدّثها بالطريقة التي ثبّتها بها.")));
    if (publicKey().isEmpty())
        co_return notSigned(); // a build without the release key installs nothing
    const QString root = ReleaseRoot::root();

    // The work folder, on the release root's file system so the release moves in by renaming.
    WorkFolder work;
    {
        const QString path = ReleaseRoot::staging(root) + QStringLiteral("/tamsor-update-")
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // Owner only: the archive is checked here and later opened again by its path, so no other
        // account may change it in between.
        if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            co_return couldNotReplace(errnoText(errno));
        // Set once the folder is ready; from here on every exit removes it.
        work.path = path;
    }
    // Declared after the work folder, so it is destroyed, and the file closed, before the folder
    // is removed.
    QFile archive(work.path + QStringLiteral("/update.zip"));
    if (!archive.open(QIODevice::WriteOnly))
        co_return couldNotReplace(archive.errorString());

    // The archive, written and hashed as it comes.
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // The second hash is the one the signature covers. Both are fed the same pieces, so the file
    // needn't be read again.
    Minisign::Hash blake;
    bool tooBig = false;
    bool writeFailed = false;
    qint64 received = 0;
    {
        QNetworkAccessManager network;
        QNetworkRequest request(url);
        request.setTransferTimeout(kDownloadIdleMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // An https download can't be redirected to plain http, which would undo the address check
        // above.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // Declared after the manager, so it is deleted first. The manager owns its replies as
        // children and would otherwise delete this one a second time.
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // Takes what has arrived so far. It refers to locals of this coroutine, which holds
        // because the connection ends with the reply, in this same block.
        auto take = [&] {
            const QByteArray piece = reply->readAll();
            if (piece.isEmpty() || tooBig || writeFailed)
                return;
            received += piece.size();
            // Counted before writing, so the file never grows past the cap. The flag is set before
            // abort(), which ends the reply and with it the wait below.
            if (received > kArchiveCap) {
                tooBig = true;
                reply->abort();
                return;
            }
            sha.addData(piece);
            blake.add(piece);
            if (archive.write(piece) != piece.size())
                writeFailed = true;
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
        bool ok = true;
        try {
            co_await Async::finished(reply.get());
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return std::nullopt;
        // Picks up bytes that came after the last readyRead. It must run before the tests below,
        // since this piece too can pass the cap or fail to write.
        take();
        // Exactly 200 is asked for because other successes, such as 206 for a part of the file,
        // raise no network error.
        if (!ok || tooBig || reply->error() != QNetworkReply::NoError
            || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            co_return downloadFailed;
        // QFile buffers its writes, so a full disk may show only at this flush.
        if (writeFailed || !archive.flush())
            co_return couldNotReplace(archive.errorString());
        archive.close();
    }
    if (!UpdateRules::matches(sha.result(), feed.sha256))
        co_return tr2(QStringLiteral("The download didn't match. Nothing was changed."),
                      QStringLiteral("التنزيل غير مطابق. لم يتغيّر شيء."));

    // The signature, beside the archive.
    QByteArray signature;
    {
        QNetworkAccessManager network;
        QUrl sigUrl = url;
        // Only the path gets the suffix; a query stays behind it: "/app.zip?x=1" becomes
        // "/app.zip.minisig?x=1".
        sigUrl.setPath(url.path() + QStringLiteral(".minisig"));
        QNetworkRequest request(sigUrl);
        request.setTransferTimeout(kDownloadIdleMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        bool ok = true;
        try {
            co_await Async::finished(reply.get());
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return std::nullopt;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer came, which is a failed download. A 404 also sets an error
        // but has a status, so it falls to the next test and counts as not signed.
        if (!ok || (reply->error() != QNetworkReply::NoError && status == 0))
            co_return downloadFailed;
        if (status != 200)
            co_return notSigned();
        signature = reply->read(kSignatureCap);
    }
    if (!Minisign::verify(publicKey(), signature, blake.result()))
        co_return notSigned();

    // Unpacked and chosen on a worker; nothing of it runs.
    const QString build = feed.build.value_or(QStringLiteral("0"));
    // The folder name under versions/: version "1.4" without a build gives "1.4-0".
    const QString release = feed.version + QLatin1Char('-') + build;
    // The name comes from the feed, so it is checked before it becomes part of a path. A release
    // that isn't later is refused here even when its signature holds.
    if (!ReleaseRoot::plainName(release) || !UpdateRules::newer(feed.version, build))
        co_return notSigned();
    const QString unpackTo = work.path + QStringLiteral("/app");
    const QString archivePath = archive.fileName();
    const QString version = feed.version;
    // Captures copies, so the worker shares no variables with this coroutine. A failed step and an
    // archive without a fitting app both return nothing.
    auto unpack = [=]() -> std::optional<QString> {
        if (!QDir().mkdir(unpackTo) || !Unpack::extract(archivePath, unpackTo))
            return std::nullopt;
        return Unpack::choose(unpackTo, UpdateRules::appId(), version, build);
    };
    QFuture<std::optional<QString>> unpacked = QtConcurrent::run(unpackers().get(), std::move(unpack));
    const auto chosen = co_await unpacked;
    if (!self)
        co_return std::nullopt;
    if (!chosen)
        co_return notSigned();

    // The swap: the release moves into versions/, then `current` turns to it in one rename.
    const QString target = ReleaseRoot::versions(root) + QLatin1Char('/') + release;
    // A folder left by an earlier attempt is cleared first, because a folder can't be renamed onto
    // one that isn't empty. The running release is never removed.
    if (QFileInfo::exists(target) && release != *running)
        QDir(target).removeRecursively();
    if (!QDir().mkpath(ReleaseRoot::versions(root)))
        co_return couldNotReplace(errnoText(errno));
    // Moves the app out of the work folder, so the cleanup at the end no longer reaches it.
    if (ReleaseRoot::rename(*chosen, target) != 0)
        co_return couldNotReplace(errnoText(errno));
    QString why;
    if (!ReleaseRoot::flip(root, release, &why)) {
        // `current` didn't turn, so the new folder is taken away again.
        QDir(target).removeRecursively();
        co_return couldNotReplace(why);
    }
    const auto failed = relaunchHook() ? relaunchHook()(root, *running, release) : relaunchForReal(root, *running, release);
    if (failed) {
        QString undo;
        // `current` turns back first and the new folder goes after; the other way round it would
        // for a moment lead to a folder that is gone.
        ReleaseRoot::flip(root, *running, &undo);
        QDir(target).removeRecursively();
        co_return couldNotReplace(*failed);
    }
    co_return std::nullopt;
}
