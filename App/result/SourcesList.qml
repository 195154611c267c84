import QtQuick

// Placeholder of the sources list (one row per unique source, opening the in-app browser
// through the screen's `reading`), shown once there is answer text and sources.
Item {
    // The result screen: its job, derived state (uniqueSources), local state and signals.
    property Item screen
}
