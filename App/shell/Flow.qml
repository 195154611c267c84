import QtQuick
import Tamsor.Shell

// Children wrap into rows: `spacing` between neighbours, `line` between rows. With no width
// given it wraps at 300; a child wider than the row is made as wide as the row.
FlowBox {
    style: FlowBox.Flow
    spacing: 8
    line: 8
    mirrored: LayoutMirroring.enabled
}
