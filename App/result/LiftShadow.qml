import QtQuick

// The card elevation under a rounded card: two black shadows, a wide one (blur 22, 12 below)
// and a tight one (blur 3, 1 below). Put it behind the card, filling the card's bounds.
Canvas {
    id: shadow
    property real radius: 24
    property bool dark: Tints.dark
    // The colour of the card above.
    property color fill: Tints.card
    readonly property real margin: 48

    x: -margin
    y: -margin
    width: parent ? parent.width + 2 * margin : 0
    height: parent ? parent.height + 2 * margin : 0
    // Pixels of the drawing, not a texture that scales, so the blur stays soft.
    renderStrategy: Canvas.Cooperative

    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onDarkChanged: requestPaint()
    onFillChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const w = width - 2 * margin, h = height - 2 * margin
        if (w <= 0 || h <= 0)
            return
        const layers = [
            { alpha: dark ? 0.45 : 0.09, blur: 22, dy: 12 },
            { alpha: dark ? 0 : 0.04, blur: 3, dy: 1 },
        ]
        for (const layer of layers) {
            if (layer.alpha <= 0)
                continue
            ctx.save()
            ctx.shadowColor = Qt.rgba(0, 0, 0, layer.alpha)
            ctx.shadowBlur = layer.blur
            ctx.shadowOffsetX = 0
            ctx.shadowOffsetY = layer.dy
            // The card covers the shape itself; only its shadow shows.
            ctx.fillStyle = shadow.fill
            ctx.beginPath()
            ctx.roundedRect(margin, margin, w, h, radius, radius)
            ctx.fill()
            ctx.restore()
        }
    }
}
