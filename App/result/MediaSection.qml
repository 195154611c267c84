import QtQuick

// Placeholder of the media section (the made picture, video or song with its note, the save
// row and earlier tries). It decides by itself what to show and shows nothing for now.
Column {
    // The result screen: its job, derived state, local state and signals.
    property Item screen

    visible: children.length > 0
}
