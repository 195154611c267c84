#pragma once
// The text cursor blinks while the user works and stops, shown, once nothing has been typed,
// clicked or focused for a while (10 s, the desktop's usual rule): a window left alone with a
// field focused then draws nothing for the cursor. Every text field of the app follows the
// application's cursor flash time, which this sets to 0 (steady) at rest and back to the
// desktop's value on the next key, click, touch or change of focus. In place as soon as this
// library and an application object both exist. Main thread only.
#include <QObject>
#include <QTimer>
#include <chrono>

class CaretRest : public QObject
{
    Q_OBJECT

public:
    // Puts the rule in place on the application (done by itself; idempotent).
    static void install();
    // The rule in place, or null before an application object exists.
    [[nodiscard]] static CaretRest *shared();

    // Whether the cursor rests now.
    [[nodiscard]] bool resting() const { return m_resting; }
    // How long after the last input the cursor rests.
    void setAfter(std::chrono::milliseconds after);
    [[nodiscard]] std::chrono::milliseconds after() const { return m_timer.intervalAsDuration(); }

Q_SIGNALS:
    void restingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CaretRest(QObject *parent);
    void rest();
    void wake();

    QTimer m_timer;
    int m_flash = 0; // the desktop's flash time, kept while resting
    bool m_resting = false;
};
