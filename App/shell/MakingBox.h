#pragma once
// The picture of MakingCanvas: a rounded box of drifting colour blobs over a faint photo, with
// the first look at the result sharpening as the work advances, a passing sheen and five
// breathing dots. Everything moving is a function of `t` (seconds since 1 January 2001).
#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>

class MakingBox : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The clock, seconds since 1 January 2001.
    Q_PROPERTY(double t READ t WRITE setT NOTIFY changed)
    // Optional picture shown faintly behind the work.
    Q_PROPERTY(QUrl photo READ photo WRITE setPhoto NOTIFY changed)
    // Optional first look at the result.
    Q_PROPERTY(QUrl preview READ preview WRITE setPreview NOTIFY changed)
    // Pixel size of the first look (invalid without one or when it cannot be read).
    Q_PROPERTY(QSize previewSize READ previewSize NOTIFY changed)
    // How sharp the first look is: 0 heavily blurred, 1 lightly (animated between).
    Q_PROPERTY(double sharp READ sharp WRITE setSharp NOTIFY changed)
    // How present the first look is, 0 to 1 (it fades in and out).
    Q_PROPERTY(double previewOpacity READ previewOpacity WRITE setPreviewOpacity NOTIFY changed)
    // Strength of the blob layer: full without a first look, dimmed with one.
    Q_PROPERTY(double blobOpacity READ blobOpacity WRITE setBlobOpacity NOTIFY changed)
    // Box fill, outline and the four blob colours (from the palette).
    Q_PROPERTY(QColor fill MEMBER m_fill NOTIFY changed)
    Q_PROPERTY(QColor outline MEMBER m_outline NOTIFY changed)
    Q_PROPERTY(QList<QColor> blobs MEMBER m_blobs NOTIFY changed)

public:
    explicit MakingBox(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    [[nodiscard]] double t() const { return m_t; }
    void setT(double t);
    [[nodiscard]] QUrl photo() const { return m_photo; }
    void setPhoto(const QUrl &photo);
    [[nodiscard]] QUrl preview() const { return m_preview; }
    void setPreview(const QUrl &preview);
    [[nodiscard]] QSize previewSize() const { return m_previewSize; }
    [[nodiscard]] double sharp() const { return m_sharp; }
    void setSharp(double sharp);
    [[nodiscard]] double previewOpacity() const { return m_previewOpacity; }
    void setPreviewOpacity(double opacity);
    [[nodiscard]] double blobOpacity() const { return m_blobOpacity; }
    void setBlobOpacity(double opacity);

    static constexpr double corner = 26;

Q_SIGNALS:
    void changed();

private:
    template <typename T> void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    double m_t = 0;
    QUrl m_photo, m_preview;
    QSize m_previewSize;
    double m_sharp = 0, m_previewOpacity = 0, m_blobOpacity = 1;
    QColor m_fill = Qt::white, m_outline = Qt::transparent;
    QList<QColor> m_blobs;
};
