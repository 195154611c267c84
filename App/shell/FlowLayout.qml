import QtQuick
import Tamsor.Shell

// Children wrap into rows, `spacing` apart both ways; children keep their own size (a wide
// one overflows its row). With no width given everything stays in one row.
FlowBox {
    style: FlowBox.FlowLayout
    spacing: 8
    line: spacing
    mirrored: LayoutMirroring.enabled
}
