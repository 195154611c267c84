#pragma once
// Where the stores of the app (creations, kept pages, pending work, settings) report at load that
// their file held bytes they could not read, and whether a copy of it was kept aside. The home
// screen tells the user once per run (App/shell's Recovery says what). Main thread only.
#include "Files.h"

#include <QObject>

class StoreDamage : public QObject
{
    Q_OBJECT

public:
    static StoreDamage &shared();

    // A store met damage; `aside` is how its file was kept (Failed: it is left as it was and
    // not written while the app runs, unless a copy can be made by then).
    void found(Files::Aside aside);
    // Damage met in this run that was not yet taken to be told, and whether any of it could not
    // be copied aside.
    [[nodiscard]] bool pending() const { return m_pending; }
    [[nodiscard]] bool uncopied() const { return m_uncopied; }
    // Takes the news to tell: true once per news.
    bool take();
    // Tests: forget what was found and told.
    void resetForTesting();

Q_SIGNALS:
    // There is news to take.
    void raised();

private:
    bool m_pending = false;
    bool m_uncopied = false;
    bool m_told = false;
};
