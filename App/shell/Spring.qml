import QtQuick
import Tamsor.Shell

// A spring without overshoot (damping fraction 1) for numbers: `response` in seconds.
//   Behavior on scale { Spring { response: 0.25 } }
NumberAnimation {
    property real response: 0.4
    duration: Motion.springDuration(response)
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Motion.spring
}
