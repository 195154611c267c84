#pragma once
// A grant of time to keep working while the user is elsewhere. The desktop gives every
// program that time anyway, so holding one changes nothing here; the type keeps its contract
// for the code that takes one: begin, then end exactly once on every path.
#include <QString>

class ExtraTime
{
public:
    static constexpr int invalid = 0;

    explicit ExtraTime(const QString &name);
    ExtraTime(const ExtraTime &) = delete;
    ExtraTime &operator=(const ExtraTime &) = delete;

    // Ends the grant when one is held; later calls do nothing.
    void end();
    // What the system does when the time runs out before end().
    void expire();

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] QString name() const { return m_name; }
    // Grants begun and ended so far in this process (tests check the pairing).
    [[nodiscard]] static int begunCount();
    [[nodiscard]] static int endedCount();

private:
    QString m_name;
    int m_id = invalid;
};
