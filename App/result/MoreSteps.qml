import QtQuick

// Placeholder of the next-step row (one button per entry of the derived nextSteps, each
// calling the screen's `next`), shown for a finished job with two or more steps.
Item {
    // The result screen: its job, derived state (nextSteps), local state and signals.
    property Item screen
}
