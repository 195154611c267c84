#include "UpdatePrompt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>
#include <QWindow>

namespace {
constexpr int kTries = 20;
constexpr int kRetryMs = 500;

std::function<bool()> &windowTest()
{
    static std::function<bool()> test;
    return test;
}

bool windowThere()
{
    if (windowTest())
        return windowTest()();
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWindow *w) { return w->isVisible(); });
}
} // namespace

UpdatePrompt::UpdatePrompt(QObject *parent)
    : QObject(parent)
{
}

UpdatePrompt &UpdatePrompt::shared()
{
    static UpdatePrompt *prompt = [] {
        auto *p = new UpdatePrompt(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
        return p;
    }();
    return *prompt;
}

UpdatePrompt *UpdatePrompt::create(QQmlEngine *, QJSEngine *)
{
    return &shared();
}

void UpdatePrompt::setWindowTestForTesting(std::function<bool()> test)
{
    windowTest() = std::move(test);
}

void UpdatePrompt::show(const QString &title, const QString &message, QList<Button> buttons)
{
    auto &p = shared();
    hide(false);
    p.m_title = title;
    p.m_message = message;
    p.m_buttons = std::move(buttons);
    p.m_holding = true;
    p.present(++p.m_serial, kTries);
}

void UpdatePrompt::hide(bool animated)
{
    shared().clear(animated);
}

void UpdatePrompt::clear(bool animated)
{
    const bool was = m_holding || m_onScreen;
    ++m_serial; // a waiting presentation stops
    m_holding = false;
    m_buttons.clear();
    m_animated = animated;
    if (m_onScreen || was) {
        m_onScreen = false;
        Q_EMIT changed();
    }
}

void UpdatePrompt::present(quint64 serial, int tries)
{
    if (serial != m_serial || !m_holding)
        return; // replaced or taken away meanwhile
    if (windowThere()) {
        m_onScreen = true;
        m_animated = true;
        Q_EMIT changed();
        return;
    }
    if (tries > 0)
        QTimer::singleShot(kRetryMs, this, [this, serial, tries] { present(serial, tries - 1); });
}

QVariantList UpdatePrompt::buttonList() const
{
    // The preferred button is the first that is not the cancel one; an alert with nothing but
    // a cancel button ("OK") prefers that, so Return answers every alert that has a button.
    qsizetype preferred = -1;
    for (qsizetype i = 0; i < m_buttons.size() && preferred < 0; ++i)
        if (!m_buttons.at(i).cancel)
            preferred = i;
    if (preferred < 0 && !m_buttons.isEmpty())
        preferred = 0;
    QVariantList list;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const auto &b = m_buttons.at(i);
        list.append(QVariantMap{{QStringLiteral("title"), b.title},
                                {QStringLiteral("cancel"), b.cancel},
                                {QStringLiteral("preferred"), i == preferred}});
    }
    return list;
}

void UpdatePrompt::tap(int index)
{
    if (!m_onScreen || index < 0 || index >= m_buttons.size())
        return;
    const auto action = m_buttons.at(index).action;
    clear(true);
    if (action)
        action();
}

void UpdatePrompt::escape()
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i).cancel) {
            tap(i);
            return;
        }
}
