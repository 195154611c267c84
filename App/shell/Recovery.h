#pragma once
// What the user is told when a store of the app (creations, kept pages, pending work, settings)
// found bytes it could not read at load (`StoreDamage`, App/platform): that a copy of the file
// was kept, or that none could be and the file was left as it is. The home screen says it once
// per run. The stores of Mine also have the next pull start from the beginning. Main thread only.
#include "Files.h"

#include <QObject>

class Recovery : public QObject
{
    Q_OBJECT

public:
    static Recovery &shared();

    // A store of Mine met damage and kept its file as `aside` says: the next pull starts from an
    // empty cursor ("mine.since" goes now), and the user is to be told.
    static void storeDamaged(Files::Aside aside);
    // How many times a store of Mine was found damaged in this run: a pull that sees it change
    // while it runs must not store its own cursor over the reset.
    [[nodiscard]] static quint64 resets();
    // True once when there is news the user has not heard; the caller says `sentence()`.
    [[nodiscard]] bool take();
    // What the user is told, in the interface language: true of every store found damaged.
    [[nodiscard]] static QString sentence();
    // Tests: forget what was raised and told.
    void resetForTesting();

Q_SIGNALS:
    // There is news to take.
    void raised();

private:
    Recovery();
    quint64 m_resets = 0;
};
