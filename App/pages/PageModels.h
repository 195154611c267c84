#pragma once
// A page's versions and each version's blocks as list models for QML. A block that arrives is
// one inserted row; nothing else is rebuilt, so a page that streams many blocks stays cheap.
#include "PageBlock.h"

#include <QAbstractListModel>
#include <QObject>
#include <QQmlEngine>
#include <optional>

// The blocks of one version, in arrival order.
class BlockList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A version's blocks")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { BlockRole = Qt::UserRole + 1, TypeRole, JRole };

    explicit BlockList(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_blocks.size()); }
    [[nodiscard]] const QList<PageBlock> &blocks() const { return m_blocks; }
    // The block at row (a default block out of range).
    Q_INVOKABLE [[nodiscard]] PageBlock at(int row) const;
    // Every block, for the views that read their siblings.
    Q_INVOKABLE [[nodiscard]] QVariantList all() const;

    void append(const PageBlock &block);
    void setBlocks(const QList<PageBlock> &blocks);

Q_SIGNALS:
    void countChanged();

private:
    QList<PageBlock> m_blocks;
};

// One version as QML sees it: its texts, its change request and its blocks.
class VersionItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page's version")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    // The change request that made it; undefined for a version made without one.
    Q_PROPERTY(QVariant steer READ steerValue CONSTANT)
    Q_PROPERTY(BlockList *blocks READ blocks CONSTANT)

public:
    VersionItem(const PageVersion &value, QObject *parent);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] const std::optional<QString> &steer() const { return m_steer; }
    [[nodiscard]] QVariant steerValue() const { return m_steer ? QVariant(*m_steer) : QVariant(); }
    [[nodiscard]] BlockList *blocks() const { return m_blocks; }
    [[nodiscard]] PageVersion value() const;

    void setTitle(const QString &title);
    void setSummary(const QString &summary);

Q_SIGNALS:
    void titleChanged();
    void summaryChanged();

private:
    QString m_title;
    QString m_summary;
    std::optional<QString> m_steer;
    BlockList *m_blocks;
};

// All versions of a page, oldest first.
class VersionList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page's versions")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { VersionRole = Qt::UserRole + 1, TitleRole, SummaryRole, SteerRole };

    explicit VersionList(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_items.size()); }
    // The version at row; null out of range.
    Q_INVOKABLE [[nodiscard]] VersionItem *at(int row) const;
    [[nodiscard]] QList<PageVersion> values() const;

    VersionItem *append(const PageVersion &value);
    void removeAt(int row);
    void setValues(const QList<PageVersion> &values);

Q_SIGNALS:
    void countChanged();

private:
    void watch(VersionItem *item);
    QList<VersionItem *> m_items;
};
