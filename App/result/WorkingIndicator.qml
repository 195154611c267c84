import QtQuick
import Tamsor.Shell
import Tamsor.Result

// What shows while the job works: dancing bars for a song, the making canvas for a picture or
// a video, else the thinking dots; each with the live status line.
Item {
    id: working
    // The screen's derived state.
    property ResultState result
    // How far a picture's first look has come.
    property int previewStep: 0

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Component {
        id: song
        SongCanvas {
            objectName: "songCanvas"
            width: working.width
            text: working.result.status
        }
    }
    Component {
        id: making
        MakingCanvas {
            objectName: "makingCanvas"
            width: working.width
            kind: working.result.made
            photo: working.result.photoData
            preview: working.result.previewData
            step: working.previewStep
            text: working.result.makingText
        }
    }
    Component {
        id: thinking
        Thinking {
            objectName: "thinking"
            width: working.width
            text: working.result.status
        }
    }

    Loader {
        id: loader
        width: working.width
        active: working.visible && working.result !== null
        sourceComponent: !working.result ? null
                         : working.result.indicator === "song" ? song
                         : working.result.indicator === "making" ? making : thinking
    }
}
