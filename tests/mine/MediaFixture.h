#pragma once
// Small media files made on the spot for the mixer's tests and benchmark, and a reader that
// says what a file holds: its tracks, the bytes of each picture packet, its decoded sound.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <optional>

namespace MediaFixture {

// A steady sine tone.
struct Tone
{
    double seconds = 0; // 0: no sound track
    double hz = 440;
    double amplitude = 0.5;
    int rate = 44100;
    int channels = 2;
};

struct Spec
{
    // The library's container name: "mp4", "mov", "ipod" (m4a), "mp3", "wav", "adts", "matroska".
    QString format = QStringLiteral("mp4");
    double videoSeconds = 0; // 0: no picture track
    int width = 160;
    int height = 120;
    int fps = 10;
    std::optional<double> rotation; // display rotation in degrees, stored as the track's matrix
    std::optional<QString> rotateTag; // the same as an older file's "rotate" tag (no matrix)
    // Grey frames with a coloured top-left quarter, red in the first frame and blue after it: which
    // way is up, and which frame it is.
    bool marked = false;
    // The grey (outside the marked corner) tells the frame's time: luma 16 + 20 per second, so
    // a decoded picture's grey level g (0-255) was shown at timeOf(g) seconds.
    bool timed = false;
    bool bFrames = true; // reordered frames, so decode and display order differ
    qint64 videoBitRate = 300'000;
    Tone sound;
    bool coverArt = false; // a still picture stored as the song's cover (mp3)
};

// The time a `timed` frame was shown at, from its decoded grey level (full range, 0-255).
[[nodiscard]] inline double timeOf(int grey)
{
    return grey * 219.0 / 255.0 / 20.0;
}

// Writes the file; throws std::runtime_error when the library refuses.
void write(const QString &path, const Spec &spec);

struct Track
{
    QString type; // "video", "audio", other
    double seconds = 0;
    bool coverArt = false;
    std::optional<double> rotation;
    QList<QByteArray> packets; // SHA-1 of each packet's bytes, in file order
};

struct Contents
{
    QString format;
    QList<Track> tracks;
    [[nodiscard]] QList<Track> ofType(const QString &type) const;
};

// What the file holds; throws std::runtime_error when it can't be read.
Contents read(const QString &path);

// The first sound track decoded, channels averaged.
struct Sound
{
    QVector<float> samples;
    int rate = 0;
    [[nodiscard]] double seconds() const { return rate ? double(samples.size()) / rate : 0; }
    // Amplitude of the component at hz between two times (seconds).
    [[nodiscard]] double amplitude(double hz, double from, double to) const;
    // Root mean square between two times (seconds).
    [[nodiscard]] double rms(double from, double to) const;
    // Root mean square of the last seconds.
    [[nodiscard]] double tailRms(double last) const { return rms(seconds() - last, seconds()); }
};
Sound decode(const QString &path);

} // namespace MediaFixture
