#pragma once
// One entry of a build's visible log, and the list model the build screen draws them from.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

struct BuildStep
{
    Q_GADGET

public:
    // What the step shows. result is never made: a "result" event completes another step.
    enum class Kind { Me, Say, Write, Edit, Run, Look, Result, Ask, Note, Db };
    Q_ENUM(Kind)

    QString id; // the event's id, else a fresh UUID; "published" for the reopened project's note
    Kind kind = Kind::Say;
    QString title;
    QString detail;
    QString code;
    bool error = false;
    std::optional<bool> answered; // a permission request: allowed or denied once answered
    // Not animated in: the user's own message and everything a history replay brings.
    bool quiet = false;

    [[nodiscard]] static QString kindName(Kind kind);
    bool operator==(const BuildStep &) const = default;
};

// The steps, oldest first. A row keeps its place and identity for good: a "result" or an answer
// changes it in place. While held, appended rows wait and come in as one insertion on release
// (a replayed history), and changes to waiting rows tell nobody.
class BuildSteps : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The steps belong to a build session")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // A permission request is open: some step asks and has no answer yet.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole, // the kind's name: "me", "say", "write", ...
        TitleRole,
        DetailRole,
        CodeRole,
        ErrorRole,
        AnsweredRole, // undefined, true or false
        QuietRole,
    };

    explicit BuildSteps(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Every step, the waiting ones included.
    [[nodiscard]] const QList<BuildStep> &all() const { return m_rows; }
    // The rows the views know of (all but the waiting ones).
    [[nodiscard]] int count() const { return m_shown; }
    [[nodiscard]] int size() const { return int(m_rows.size()); }
    [[nodiscard]] bool isEmpty() const { return m_rows.isEmpty(); }
    [[nodiscard]] const BuildStep &at(int row) const { return m_rows.at(row); }
    // The row of the first (or, newest, the last) step with this id; -1 when none.
    [[nodiscard]] int find(const QString &id) const;
    [[nodiscard]] int findNewest(const QString &id) const;
    // One step as a map for QML (id, kind, title, ...); empty when the row does not exist.
    Q_INVOKABLE QVariantMap get(int row) const;

    void append(const BuildStep &step);
    // Changes a row in place.
    void update(int row, const BuildStep &step);
    void hold();
    void release();
    [[nodiscard]] bool asking() const { return m_open > 0; }

Q_SIGNALS:
    void countChanged();
    void askingChanged();

private:
    QList<BuildStep> m_rows;
    int m_shown = 0; // rows the views know of
    bool m_held = false;
    int m_open = 0; // unanswered permission requests

    static bool isOpen(const BuildStep &s) { return s.kind == BuildStep::Kind::Ask && !s.answered; }
    void recount(int delta);
};
