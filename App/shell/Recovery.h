#pragma once
// Where the stores of the user's work (creations, kept pages) report that their file could not
// be read whole at load: what was unreadable is set aside, the next Mine sync pulls everything
// again, and the home screen tells the user once per run. Main thread only.
#include <QObject>

class Recovery : public QObject
{
    Q_OBJECT

public:
    static Recovery &shared();

    // A store set its file aside or lost records: the next pull starts from an empty cursor
    // ("mine.since" goes now), and there is news to tell unless it was told already this run.
    static void storeDamaged();
    // How many times a store was found damaged in this run: a pull that sees it change while
    // it runs must not store its own cursor over the reset.
    [[nodiscard]] static quint64 resets();
    // True once when there is news the user has not heard; the caller says `sentence()`.
    [[nodiscard]] bool take();
    // What the user is told, in the interface language.
    [[nodiscard]] static QString sentence();
    // Tests: forget what was raised and told.
    void resetForTesting();

Q_SIGNALS:
    // There is news to take.
    void raised();

private:
    bool m_pending = false;
    bool m_told = false;
    quint64 m_resets = 0;
};
