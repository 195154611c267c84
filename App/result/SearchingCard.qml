import QtQuick

// Placeholder of the web searches card (the last queries and the sites found so far), shown
// while searches arrive before any answer text.
Item {
    // The result screen: its job, derived state (uniqueSources), local state and signals.
    property Item screen
}
