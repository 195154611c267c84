#pragma once
// What a screen reader is given beyond what Qt Quick 6.4 gives it by itself (on Linux, over
// AT-SPI). Installed with the application object, before any window; it costs nothing until
// accessibility is active (a screen reader asked for it, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
// - Every text a sighted user reads is in the tree. Qt 6.4 lists an item only once it has an
//   `Accessible` attachment, which a plain Text or a read-only TextEdit does not get. So every
//   text item of every window is given one: a Text reads as static text named by its text
//   (rich text as the plain text it shows); a TextEdit or TextInput reads as text through Qt's
//   text interface, whole, read-only where it only reads. A text whose author gave it a name,
//   or that an item around it already says (a button named by its label, a row named by its
//   title and subtitle), or that sits under an item marked `Accessible.ignored`, or is empty,
//   is left out, so nothing is read twice. Items made later (a screen pushed, a delegate
//   loaded, a popup opened) are found as they are added.
// - An item that draws what Qt cannot read (an answer read from its model rather than from
//   items) is an AccessibleItem, which says what a reader finds under it.
// Main thread only.
#include <QAccessible>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QAccessibleInterface;

namespace Accessibility {

// Installs the factory and the watch over text items (once; the library does it when the
// application object is made).
void install();

// The `Accessible` attachment of an item: made when `make` is true, else null when it has none.
[[nodiscard]] QObject *attachment(QQuickItem *item, bool make);

// The interface of the nearest item above `item` that a screen reader sees, or of the window
// when none is: where Qt Quick's own items hang in the tree.
[[nodiscard]] QAccessibleInterface *parentOf(const QQuickItem *item);

// The item's place on the screen (empty while it shows nothing).
[[nodiscard]] QRect screenRect(const QQuickItem *item);

// Whether the item and every item above it show, in a window that shows.
[[nodiscard]] bool shows(const QQuickItem *item);

// The plain text a text item shows (its markup read as a text document does).
[[nodiscard]] QString plainText(const QQuickItem *item);

// Tells a screen reader about a change of an interface, when one listens.
void tell(QAccessibleInterface *iface, QAccessible::Event event);

} // namespace Accessibility

// Whether a screen reader is reading the app, for views that keep fewer items than they show
// (a list that makes only the rows near the view makes them all while one reads, so a reader can
// go through every row). QML singleton.
class ScreenReader : public QObject, public QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Accessibility is on.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit ScreenReader(QObject *parent = nullptr);
    ~ScreenReader() override;

    [[nodiscard]] bool active() const { return m_active; }
    void accessibilityActiveChanged(bool active) override;

Q_SIGNALS:
    void activeChanged();

private:
    bool m_active = false;
};
