#pragma once
// Pictures held in memory by jobs (the attached photo, a first look at a picture being made),
// served to Image items as "image://job/<key>". A screen lends a picture while it shows it and
// takes it back when it no longer does; the provider may read from a loader thread.
#include <QImage>
#include <QQuickImageProvider>

class JobImages : public QQuickImageProvider
{
public:
    JobImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

    // The provider's name in "image://job/…".
    static constexpr auto name = "job";

    // Makes image available and returns its address ("" for a null image). Lending the same
    // picture twice needs two returns.
    [[nodiscard]] static QString lend(const QImage &image);
    static void giveBack(const QImage &image);
    // How many pictures are lent now (for tests).
    [[nodiscard]] static int lent();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
