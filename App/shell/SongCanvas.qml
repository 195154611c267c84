import QtQuick
import Tamsor.Shell

// The placeholder of a song being made: a card of 36 dancing bars, then the working line.
Column {
    id: root
    // The status line.
    property string text

    // Height of bar i (0 to 35) at time t: always between 10 and 60.
    function barHeight(i, t) {
        return Math.abs(Math.cos(0.17 * i + 0.9 * t) * Math.sin(0.42 * i + 2.2 * t)) * 50 + 10
    }

    spacing: 12

    Item {
        width: root.width > 0 ? root.width : 36 * 4 + 35 * 4 + 36
        height: 90 + 36

        Lift {
            anchors.fill: parent
            radius: 26
        }
        Rectangle {
            anchors.fill: parent
            radius: 26
            color: Ink.card
        }
        AnimationClock { id: clock }
        Row {
            anchors.centerIn: parent
            spacing: 4
            Repeater {
                model: 36
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    height: root.barHeight(index, clock.t)
                    radius: 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: Ink.mint }
                        GradientStop { position: 1; color: Ink.indigo }
                    }
                }
            }
        }
    }

    Thinking {
        width: root.width
        text: root.text
    }
}
