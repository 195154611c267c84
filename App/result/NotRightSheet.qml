import QtQuick

// Placeholder of the "Not right?" sheet, presented while the screen's `asking` is true; it
// reports through the screen's `notRight`.
Item {
    // The result screen: its job, derived state, local state and signals.
    property Item screen
}
