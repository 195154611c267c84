#pragma once
// The prompt library screen's state: the search text and filters, the cards listed so far,
// the counts and categories, and the loads that fill them. The view binds to it and reports
// the user's changes by setting the filters and telling which row came into view.
//
// Loads: typing restarts a 280 ms pause, after which one reset load runs; a source, category
// or type change runs a reset load at once; an audience change stores "forWhom", runs a reset
// load and then reloads the studio catalogue; the last row coming into view, with more to come
// and nothing loading, runs the next page. Loads may overlap: each reset starts a generation;
// an answer applies only when the search text, source, category, type and audience are what
// they were when it was asked, and a further page only in its own generation with its offset
// still the number of cards. `loading` holds while any load is in flight.
#include "Library.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <functional>
#include <memory>

class Library46 : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString q READ q WRITE setQ NOTIFY qChanged)
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY srcChanged)
    Q_PROPERTY(QString cat READ cat WRITE setCat NOTIFY catChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    // The audience ("", "m", "f"), the shared setting "forWhom".
    Q_PROPERTY(QString forWhom READ forWhom WRITE setForWhom NOTIFY forWhomChanged)
    Q_PROPERTY(LibraryCards *items READ items CONSTANT)
    // The category chips: {name, shown, count}.
    Q_PROPERTY(QVariantList cats READ cats NOTIFY catsChanged)
    Q_PROPERTY(qint64 matches READ matches NOTIFY matchesChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(qint64 trends READ trends NOTIFY countsChanged)
    Q_PROPERTY(qint64 situations READ situations NOTIFY countsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool more READ more NOTIFY moreChanged)

public:
    // Where the pause after a keystroke is timed; tests put a clock of their own in.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        // Calls fire once after ms, dropping any call still pending.
        virtual void restart(int ms, std::function<void()> fire) = 0;
    };
    // The pause after the last keystroke before the search runs.
    static constexpr int pauseMs = 280;

    explicit Library46(QObject *parent = nullptr);
    ~Library46() override;

    [[nodiscard]] QString q() const { return m_q; }
    [[nodiscard]] QString src() const { return m_src; }
    [[nodiscard]] QString cat() const { return m_cat; }
    [[nodiscard]] QString type() const { return m_type; }
    [[nodiscard]] QString forWhom() const;
    [[nodiscard]] LibraryCards *items() { return &m_items; }
    [[nodiscard]] QVariantList cats() const;
    [[nodiscard]] qint64 matches() const { return m_matches; }
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] qint64 trends() const { return m_trends; }
    [[nodiscard]] qint64 situations() const { return m_situations; }
    [[nodiscard]] bool loading() const { return m_inFlight > 0; }
    [[nodiscard]] bool more() const { return m_more; }

    void setQ(const QString &q);
    void setSrc(const QString &src);   // also empties the category
    void setCat(const QString &cat);
    void setType(const QString &type); // also empties the category
    void setForWhom(const QString &who);

    // The screen came up: the first load when nothing is listed.
    Q_INVOKABLE void start();
    // A row came into view; the last one may bring the next page.
    Q_INVOKABLE void rowShown(int row);
    // A whole number with the locale's digit grouping.
    Q_INVOKABLE static QString grouped(qint64 n);

    // One list request and the merge of its answer (reset: from offset 0).
    QCoro::Task<> load(bool reset);

    void setClockForTesting(std::unique_ptr<Clock> clock);

Q_SIGNALS:
    void qChanged();
    void srcChanged();
    void catChanged();
    void typeChanged();
    void forWhomChanged();
    void catsChanged();
    void matchesChanged();
    void totalChanged();
    void countsChanged();
    void loadingChanged();
    void moreChanged();

private:
    void startLoad(bool reset);
    void merge(const Library::Page &page, bool reset);
    void setMore(bool more);
    void setCatQuietly(const QString &cat);
    QCoro::Task<> audienceChanged();

    QString m_q;
    QString m_src = QStringLiteral("all");
    QString m_cat;
    QString m_type;
    LibraryCards m_items;
    QList<Library::Category> m_cats;
    qint64 m_matches = 0;
    qint64 m_total;
    qint64 m_trends = 10035;
    qint64 m_situations = 36114;
    int m_inFlight = 0;
    bool m_more = true;
    quint64 m_generation = 0;
    std::unique_ptr<Clock> m_clock;
    // Set while the model lives; a load that wakes after it went stops there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
