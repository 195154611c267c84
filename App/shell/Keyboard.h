#pragma once
// The keys that work the same on every screen, sheet and alert, applied by one filter on the
// application (in place as soon as this library and an application object both exist):
// - Return and keypad Enter press the focused button; elsewhere, once the focused item let the
//   key go (a single-line field does), they press the default button of the focus's scope.
// - In a field that sends, Return and Enter send; Shift with either starts a new line.
// - Escape and Ctrl+W close the innermost layer around the focus: a popup (unless its close
//   policy keeps it open), or an item that says it closes.
// - Tab and Shift+Tab go round inside a layer that is not a popup (a cover, a screen pushed in a
//   sheet), as they do inside a popup. From a text field they move on too (a field never types
//   a tab), unless the field says it is an editor that takes tabs: there Ctrl+Tab moves on.
// - Keys reach only what is on top: with a modal popup open, a focus left behind it goes into
//   the popup first.
// - When the focused item hides or is disabled, the keyboard moves to the nearest item that
//   takes keys in its layer (the layer itself when nothing in it does), once the change that
//   hid it is over, so what hands the keyboard on by itself (a screen, a popup) goes first.
//   With nothing shown around it, a hidden focus takes no key and Tab goes on to what shows.
// Roles are given in QML through the attached `Keyboard`:
//   PressButton { Keyboard.isDefault: true }            the default button of its scope
//   Column { Keyboard.scope: true }                     a small form with a default of its own
//   Item { Keyboard.closes: true; Keyboard.onClose: … } a layer that Escape and Ctrl+W close
//   TextArea { Keyboard.sends: true; Keyboard.onSend: … }
//   EditBox { Keyboard.typesTabs: true }                 an editor of whole prompts or documents
// A layer is a scope too. Main thread only.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

class Keyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Keyboard is only an attached type")
    QML_ATTACHED(Keyboard)

    // The button Return presses in its scope when the focused item does not take the key.
    Q_PROPERTY(bool isDefault READ isDefault WRITE setDefault NOTIFY isDefaultChanged)
    // The item bounds the search for a default button (a small form inside a larger screen).
    Q_PROPERTY(bool scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The item (or popup) is a layer that Escape and Ctrl+W close: `close` is emitted.
    Q_PROPERTY(bool closes READ closes WRITE setCloses NOTIFY closesChanged)
    // The field sends on Return and Enter (`send`); with Shift they start a new line.
    Q_PROPERTY(bool sends READ sends WRITE setSends NOTIFY sendsChanged)
    // The text field types Tab as a tab character (an editor of a whole prompt or document);
    // from any other field Tab and Shift+Tab move the focus on.
    Q_PROPERTY(bool typesTabs READ typesTabs WRITE setTypesTabs NOTIFY typesTabsChanged)

public:
    explicit Keyboard(QObject *owner);
    ~Keyboard() override;
    static Keyboard *qmlAttachedProperties(QObject *object);

    [[nodiscard]] bool isDefault() const { return m_default; }
    void setDefault(bool on);
    [[nodiscard]] bool scope() const { return m_scope; }
    void setScope(bool on);
    [[nodiscard]] bool closes() const { return m_closes; }
    void setCloses(bool on);
    [[nodiscard]] bool sends() const { return m_sends; }
    void setSends(bool on);
    [[nodiscard]] bool typesTabs() const { return m_typesTabs; }
    void setTypesTabs(bool on);

    // The attached object of an object, when QML gave it one.
    [[nodiscard]] static Keyboard *of(const QObject *object);
    // Puts the rules in place on the application (done by itself; idempotent).
    static void install();

Q_SIGNALS:
    // Escape or Ctrl+W asked the layer to close.
    void close();
    // Return or Enter in a field that sends.
    void send();
    void isDefaultChanged();
    void scopeChanged();
    void closesChanged();
    void sendsChanged();
    void typesTabsChanged();

private:
    bool m_default = false;
    bool m_scope = false;
    bool m_closes = false;
    bool m_sends = false;
    bool m_typesTabs = false;
};
