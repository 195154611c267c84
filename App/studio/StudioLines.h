#pragma once
// The studio's prompt lines as a list model keyed by line id, for the prompt card's rows.
// Answering or choosing changes one row in place (its delegate, and so its highlight, stays);
// a new answer from the service, whose lines all have new ids, replaces every row.
// Main thread only.
#include "StudioLine.h"

#include <QAbstractListModel>
#include <QList>

class StudioLines : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The studio owns its lines.")
    // The number of lines.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        LineRole = Qt::UserRole + 1,
        IdRole,
        LabelRole,
        TypeRole,
        ValueRole,
        OptionsRole,
        KeyRole,
        AnswerRole,
        MissingRole,
        ShownRole,
    };

    explicit StudioLines(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_lines.size()); }
    [[nodiscard]] const QList<StudioLine> &lines() const { return m_lines; }
    // Takes the lines: rows whose id and position stay are changed in place, anything else
    // replaces the whole list.
    void set(const QList<StudioLine> &lines);

Q_SIGNALS:
    void countChanged();

private:
    QList<StudioLine> m_lines;
};
