#pragma once
// Capture from the microphone into a recognizer (the capture library, loaded with the first
// start of a Listener). The audio input is opened on the listening thread as float mono at
// 16 kHz when the device takes that, else in its own format, converted here with libswresample.
#include "Recognizer.h"

#include <QAudioFormat>
#include <QIODevice>
#include <functional>
#include <vector>

struct SwrContext;

// Audio in a device's format into the recognizer's: mono floats at 16 kHz.
class SampleConverter
{
public:
    explicit SampleConverter(const QAudioFormat &from);
    ~SampleConverter();
    SampleConverter(const SampleConverter &) = delete;
    SampleConverter &operator=(const SampleConverter &) = delete;

    // The format can be converted.
    [[nodiscard]] bool valid() const { return m_direct || m_swr; }
    // Converts whole frames of bytes, appending to out (a part frame waits for the next call).
    void convert(const char *data, qsizetype bytes, std::vector<float> &out);

private:
    QAudioFormat m_from;
    bool m_direct = false;
    SwrContext *m_swr = nullptr;
    QByteArray m_partial;
};

// What the audio input writes to: converted, handed to feed, and measured once per buffer of
// 1024 frames (the level, handed to level). Nothing else runs here: it runs for every buffer.
class CaptureSink : public QIODevice
{
    Q_OBJECT

public:
    static constexpr qsizetype frames = 1024;
    using Feed = std::function<void(const float *, qsizetype)>;
    using Level = std::function<void(double)>;

    CaptureSink(const QAudioFormat &format, Feed feed, Level level, QObject *parent = nullptr);
    [[nodiscard]] bool valid() const { return m_converter.valid(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    SampleConverter m_converter;
    Feed m_feed;
    Level m_level;
    std::vector<float> m_samples;
    std::vector<float> m_buffer;
};
