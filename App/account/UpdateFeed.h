#pragma once
// The update feed and the plain rules around it: reading the feed, comparing versions, the
// offer's words and the archive's hash. Pure functions, any thread.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

struct UpdateFeed
{
    QString version;
    std::optional<QString> build;
    std::optional<QString> url;
    QString sha256;
    std::optional<QString> notes;

    bool operator==(const UpdateFeed &) const = default;

    // The feed from its JSON body; nothing when "version" or "sha256" is missing or not a text,
    // or "url" or "notes" has another type. A "build" that is neither a whole number nor a
    // text is left out.
    static std::optional<UpdateFeed> parse(const QByteArray &body);
};

namespace UpdateRules {
// The running release (compile-time constants; tests may pretend another).
[[nodiscard]] QString appId();
[[nodiscard]] QString currentVersion();
[[nodiscard]] QString currentBuild();
void setRunningForTesting(const QString &version, const QString &build); // empty: the real ones

// Compares texts so that runs of digits count by value ("1.10" after "1.9"); other characters
// by their code. Negative, zero or positive.
[[nodiscard]] int compareNumeric(const QString &a, const QString &b);
// Whether version/build (a missing build counts as "0") is later than the running one.
[[nodiscard]] bool newer(const QString &version, const std::optional<QString> &build);
[[nodiscard]] bool newer(const UpdateFeed &feed);
// The offer's title and message, in the interface language.
[[nodiscard]] std::pair<QString, QString> words(const UpdateFeed &feed);
// Whether the SHA-256 digest (raw bytes) is the feed's hexadecimal text, in either case.
[[nodiscard]] bool matches(const QByteArray &digest, const QString &sha256);
// Plain "http" on the loopback names only.
[[nodiscard]] bool isLocal(const QUrl &url);
} // namespace UpdateRules
