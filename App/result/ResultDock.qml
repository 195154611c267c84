import QtQuick

// Placeholder of the action dock that floats over the bottom of the screen once the job is
// done, answered or failed (retries, "Send to", "Read it", "Not right?", the first next step,
// and the follow-up field above them for an answer in words).
Item {
    // The result screen: its job, derived state, local state and signals.
    property Item screen
}
