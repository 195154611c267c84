#include "UpdateFeed.h"

#include "Lang.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>

#ifndef TAMSOR_VERSION
#error "TAMSOR_VERSION must name the running version"
#endif
#ifndef TAMSOR_BUILD
#error "TAMSOR_BUILD must name the running build"
#endif

namespace {
// An optional text member: missing or null is none; another type spoils the feed.
bool optionalText(const QJsonObject &o, QLatin1StringView key, std::optional<QString> &out)
{
    const auto v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

QString g_version;
QString g_build;
} // namespace

std::optional<UpdateFeed> UpdateFeed::parse(const QByteArray &body)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    UpdateFeed feed;
    const auto version = o.value(QLatin1String("version"));
    const auto sha = o.value(QLatin1String("sha256"));
    if (!version.isString() || !sha.isString())
        return std::nullopt;
    feed.version = version.toString();
    feed.sha256 = sha.toString();
    if (!optionalText(o, QLatin1String("url"), feed.url) || !optionalText(o, QLatin1String("notes"), feed.notes))
        return std::nullopt;
    const auto build = o.value(QLatin1String("build"));
    if (build.isDouble()) {
        const double d = build.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            feed.build = QString::number(qint64(d));
    } else if (build.isString()) {
        feed.build = build.toString();
    }
    return feed;
}

namespace UpdateRules {

QString appId()
{
    return QStringLiteral("com.tamsor.ai");
}

QString currentVersion()
{
    return g_version.isEmpty() ? QStringLiteral(TAMSOR_VERSION) : g_version;
}

QString currentBuild()
{
    return g_build.isEmpty() ? QStringLiteral(TAMSOR_BUILD) : g_build;
}

void setRunningForTesting(const QString &version, const QString &build)
{
    g_version = version;
    g_build = build;
}

int compareNumeric(const QString &a, const QString &b)
{
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Whole runs of digits, by value: leading zeros dropped, then length, then digits.
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && digit(a[ie]))
                ++ie;
            while (je < b.size() && digit(b[je]))
                ++je;
            while (i < ie - 1 && a[i] == QLatin1Char('0'))
                ++i;
            while (j < je - 1 && b[j] == QLatin1Char('0'))
                ++j;
            if (ie - i != je - j)
                return ie - i < je - j ? -1 : 1;
            for (; i < ie; ++i, ++j)
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool newer(const QString &version, const std::optional<QString> &build)
{
    const int byVersion = compareNumeric(version, currentVersion());
    if (byVersion != 0)
        return byVersion > 0;
    return compareNumeric(build.value_or(QStringLiteral("0")), currentBuild()) > 0;
}

bool newer(const UpdateFeed &feed)
{
    return newer(feed.version, feed.build);
}

std::pair<QString, QString> words(const UpdateFeed &feed)
{
    QString offered = feed.version;
    QString running = currentVersion();
    if (feed.version == currentVersion()) {
        offered += QStringLiteral(" (") + feed.build.value_or(QStringLiteral("?")) + QLatin1Char(')');
        running += QStringLiteral(" (") + currentBuild() + QLatin1Char(')');
    }
    const QString title = tr2(QStringLiteral("Tamsor AI ") + offered + QStringLiteral(" is ready"),
                              QStringLiteral("Tamsor AI ") + offered + QStringLiteral(" جاهز"));
    const QString text = feed.notes ? *feed.notes
                                    : tr2(QStringLiteral("A newer version is available. You have ") + running + QLatin1Char('.'),
                                          QStringLiteral("تتوفّر نسخة أحدث. لديك ") + running + QLatin1Char('.'));
    return {title, text};
}

bool matches(const QByteArray &digest, const QString &sha256)
{
    return QString::fromLatin1(digest.toHex()) == sha256.toLower();
}

bool isLocal(const QUrl &url)
{
    return url.scheme() == QLatin1String("http")
        && (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
}

} // namespace UpdateRules
