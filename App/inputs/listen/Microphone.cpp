/*
 * Captures the default audio input on a separate thread and turns it into recognized words. Bytes
 * from the audio source enter CaptureSink::writeData, are converted to mono floats, go on to
 * MicWorker::take and are measured in blocks for the level. A 250 ms timer decodes what the
 * recognizer was fed; samples from before its decoder is loaded wait in m_early. MicListening
 * starts the worker, relays its signals until end(), and has it closed and deleted on its own
 * thread.
 */
#include "Microphone.h"

#include "Listener.h"
#include "Sphinx.h"
#include "Workers.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFutureWatcher>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

// --- Converting ---

namespace {

bool wanted(const QAudioFormat &f)
{
    // All three must match, because convert() then copies bytes straight into floats. Float
    // stereo, or float mono at 48 kHz, still needs the resampler.
    return f.sampleFormat() == QAudioFormat::Float && f.channelCount() == 1 && f.sampleRate() == Recognizer::rate;
}

AVSampleFormat avFormat(QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8:
        return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16:
        return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32:
        return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

SampleConverter::SampleConverter(const QAudioFormat &from) : m_from(from)
{
    if (wanted(from)) {
        m_direct = true;
        return;
    }
    const auto format = avFormat(from.sampleFormat());
    // Returning here leaves both m_direct and m_swr unset, so valid() stays false and convert()
    // appends nothing.
    if (format == AV_SAMPLE_FMT_NONE || from.channelCount() < 1 || from.sampleRate() < 1)
        return;
    AVChannelLayout in{}, mono{};
    av_channel_layout_default(&in, from.channelCount());
    av_channel_layout_default(&mono, 1);
    // swr_init runs only if the context was allocated. On either failure swr_free also nulls
    // m_swr, which makes valid() false.
    if (swr_alloc_set_opts2(&m_swr, &mono, AV_SAMPLE_FMT_FLT, Recognizer::rate, &in, format, from.sampleRate(), 0,
                            nullptr)
            < 0
        || swr_init(m_swr) < 0)
        swr_free(&m_swr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&mono);
}

SampleConverter::~SampleConverter()
{
    swr_free(&m_swr);
}

void SampleConverter::convert(const char *data, qsizetype bytes, std::vector<float> &out)
{
    if (!valid())
        return;
    const int frameBytes = m_from.bytesPerFrame();
    // Bytes left from the last call come first, or the samples would be misaligned. Emptying
    // m_partial before the recursive call makes that call take the path below. With 4-byte frames,
    // 10 bytes give 2 frames and leave 2 bytes; 6 more then join them to make 2 further frames.
    if (!m_partial.isEmpty()) {
        m_partial.append(data, bytes);
        const QByteArray joined = std::exchange(m_partial, {});
        return convert(joined.constData(), joined.size(), out);
    }
    const qsizetype whole = bytes / frameBytes;
    if (whole * frameBytes < bytes)
        m_partial = QByteArray(data + whole * frameBytes, bytes - whole * frameBytes);
    if (whole == 0)
        return;
    const auto at = out.size();
    if (m_direct) {
        out.resize(at + size_t(whole));
        std::memcpy(out.data() + at, data, size_t(whole) * sizeof(float));
        return;
    }
    // This is an upper bound that includes samples still buffered in the resampler. The output
    // grows by that much and is then cut to what was really made; a negative result from
    // swr_convert counts as 0, so out keeps its earlier content.
    const int room = swr_get_out_samples(m_swr, int(whole));
    if (room <= 0)
        return;
    out.resize(at + size_t(room));
    auto *to = reinterpret_cast<uint8_t *>(out.data() + at);
    const auto *from = reinterpret_cast<const uint8_t *>(data);
    const int made = swr_convert(m_swr, &to, room, &from, int(whole));
    out.resize(at + size_t(std::max(made, 0)));
}

// --- The capture callback ---

CaptureSink::CaptureSink(const QAudioFormat &format, Feed feed, Level level, QObject *parent)
    : QIODevice(parent), m_converter(format), m_feed(std::move(feed)), m_level(std::move(level))
{
    m_samples.reserve(4 * frames);
    m_buffer.reserve(frames);
}

qint64 CaptureSink::writeData(const char *data, qint64 size)
{
    m_samples.clear();
    m_converter.convert(data, size, m_samples);
    // A write may yield nothing yet, such as a part frame held by the converter. Returning the
    // full size tells the source that all bytes were taken, so they are not offered again.
    if (m_samples.empty())
        return size;
    m_feed(m_samples.data(), qsizetype(m_samples.size()));
    size_t at = 0;
    while (at < m_samples.size()) {
        // Blocks are filled across writes. With 1000 samples waiting and 100 arriving, 24 complete
        // the block and trigger a level, and the other 76 start the next one.
        const size_t take = std::min(size_t(frames) - m_buffer.size(), m_samples.size() - at);
        m_buffer.insert(m_buffer.end(), m_samples.begin() + qsizetype(at), m_samples.begin() + qsizetype(at + take));
        at += take;
        if (m_buffer.size() == size_t(frames)) {
            m_level(Listener::level(m_buffer.data(), frames));
            m_buffer.clear();
        }
    }
    return size;
}

// --- One capture on a thread of its own ---

namespace {

// Lives on the listening thread: opens the input, feeds the recognizer, decodes every 250 ms.
class MicWorker : public QObject
{
    Q_OBJECT

public:
    MicWorker(QString locale, QThreadPool *loading) : m_locale(std::move(locale)), m_loading(loading)
    {
        m_decode.setInterval(250);
        connect(&m_decode, &QTimer::timeout, this, [this] {
            if (m_recognizer)
                m_recognizer->decode();
        });
    }

    void begin()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return Q_EMIT unavailable();
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Float);
        format.setChannelCount(1);
        format.setSampleRate(Recognizer::rate);
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        m_sink = new CaptureSink(
            format, [this](const float *samples, qsizetype count) { take(samples, count); },
            [this](double value) { Q_EMIT level(value); }, this);
        // The sink has to be open for writing before the source is started on it.
        if (!m_sink->valid() || !m_sink->open(QIODevice::WriteOnly))
            return Q_EMIT audioFailed();
        m_source = new QAudioSource(device, format, this);
        // Room for one level block, for example 4096 bytes with 4-byte frames. The size takes
        // effect only when set before start().
        m_source->setBufferSize(CaptureSink::frames * format.bytesPerFrame());
        m_source->start(m_sink);
        // start() returns nothing, so error and state are checked here. The signal is connected
        // afterwards: a failure to start is reported as audioFailed, a later one as failed with
        // the words so far.
        if (m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState)
            return Q_EMIT audioFailed();
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            // The input went away while listening: recognition ends with what was heard.
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
                fail();
        });
        Q_EMIT started();

        // The decoder loads in the background (seconds the first time); audio waits for it.
        auto *loaded = new QFutureWatcher<Sphinx::Decoder>(this);
        // The watcher is a child of the worker, so if the worker is deleted during loading this
        // handler never runs.
        connect(loaded, &QFutureWatcher<Sphinx::Decoder>::finished, this, [this, loaded] {
            auto decoder = loaded->result();
            loaded->deleteLater();
            if (!decoder)
                return fail();
            m_recognizer = new SphinxRecognizer(std::move(decoder), this);
            connect(m_recognizer, &Recognizer::heard, this, [this](const QString &words) {
                // Kept here because fail() deletes the recognizer before it reports the words.
                m_words = words;
                Q_EMIT heard(words);
            });
            connect(m_recognizer, &Recognizer::finished, this, &MicWorker::finished);
            connect(m_recognizer, &Recognizer::failed, this, &MicWorker::failed);
            // The held samples go in before decoding starts, so the first decode begins with the
            // earliest speech.
            m_recognizer->feed(m_early.data(), qsizetype(m_early.size()));
            m_early = {};
            m_decode.start();
        });
        // The job copies the locale and touches nothing of the worker, so it may outlast it.
        loaded->setFuture(QtConcurrent::run(m_loading, [locale = m_locale] { return Sphinx::take(locale); }));
    }

    // Stops the input and lets go of the recognizer (its decoder goes back for the next capture).
    void close()
    {
        // The order matters: the source is disconnected before stop(), so this deliberate stop
        // cannot reach fail(), and the recognizer is deleted only once the input has stopped. A
        // second call is harmless, as happens when end() follows fail().
        m_decode.stop();
        if (m_source) {
            disconnect(m_source, nullptr, this, nullptr);
            m_source->stop();
        }
        delete std::exchange(m_recognizer, nullptr);
    }

Q_SIGNALS:
    void started();
    void unavailable();
    void audioFailed();
    void level(double value);
    void heard(const QString &words);
    void finished(const QString &words);
    void failed(const QString &words);

private:
    void take(const float *samples, qsizetype count)
    {
        if (m_recognizer)
            m_recognizer->feed(samples, count);
        else
            m_early.insert(m_early.end(), samples, samples + count);
    }

    void fail()
    {
        close();
        Q_EMIT failed(m_words.isEmpty() ? QString() : m_words);
    }

    QString m_locale;
    QThreadPool *m_loading;
    // Being a child of the worker, the timer moves to the listening thread with it; a timer must
    // be started and stopped on its own thread.
    QTimer m_decode{this};
    CaptureSink *m_sink = nullptr;
    QAudioSource *m_source = nullptr;
    SphinxRecognizer *m_recognizer = nullptr;
    // Grows until the decoder is ready: 2 seconds at 16 kHz are 32,000 floats, or 128,000 bytes.
    std::vector<float> m_early;
    QString m_words;
};

// The main thread's side: relays the worker's reports until end().
class MicListening : public Listening
{
    Q_OBJECT

public:
    explicit MicListening(const QString &locale)
    {
        // Decoders load on a pool owned by the application object, which waits for them at exit.
        static Workers loading(1);
        // Made without a parent, since an object with a parent cannot be moved to another thread.
        m_worker = new MicWorker(locale, loading.get());
        m_thread.setObjectName(QStringLiteral("listening"));
        m_worker->moveToThread(&m_thread);
        auto relay = [this](auto signal, auto mine) {
            // With this object as context, the worker's signals are queued to its thread. m_ended
            // is tested on delivery, so reports already queued when end() is called are dropped
            // too.
            connect(m_worker, signal, this, [this, mine](auto... values) {
                if (!m_ended)
                    Q_EMIT(this->*mine)(values...);
            });
        };
        relay(&MicWorker::started, &Listening::started);
        relay(&MicWorker::unavailable, &Listening::unavailable);
        relay(&MicWorker::audioFailed, &Listening::audioFailed);
        relay(&MicWorker::level, &Listening::level);
        relay(&MicWorker::heard, &Listening::heard);
        relay(&MicWorker::finished, &Listening::finished);
        relay(&MicWorker::failed, &Listening::failed);
    }

    ~MicListening() override
    {
        end();
        // A QThread must not be destroyed while running; wait() returns at once if it was never
        // started.
        m_thread.wait();
    }

    void begin() override
    {
        m_thread.start();
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->begin(); });
    }

    void end() override
    {
        if (std::exchange(m_ended, true))
            return;
        // Without a running event loop a queued call would never be executed, so the worker is
        // deleted directly.
        if (!m_thread.isRunning()) {
            delete m_worker;
            return;
        }
        // Queued behind any pending begin(), so the worker is never deleted before that call. Its
        // timer and audio source are torn down on the thread they belong to, and quit() then lets
        // the destructor's wait() return.
        QMetaObject::invokeMethod(m_worker, [w = m_worker] {
            w->close();
            delete w;
            QThread::currentThread()->quit();
        });
    }

private:
    QThread m_thread;
    MicWorker *m_worker;
    bool m_ended = false;
};

} // namespace

extern "C" Q_DECL_EXPORT Listening *tamsor_listen_open(const QString &locale)
{
    return new MicListening(locale);
}

#include "Microphone.moc"
