// The recognizer's real-time factor on one core (decoding time over audio time, for a sentence
// spoken by espeak-ng, decoded in 250 ms steps), and the capture callback's time per buffer of
// 1024 frames (conversion, appending to the recognizer and the level).
#include "Microphone.h"
#include "SpokenAudio.h"
#include "Sphinx.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

const SpokenAudio &sentence()
{
    static const SpokenAudio said =
        SpokenAudio::say(QStringLiteral("please book a table for two people tomorrow evening at the italian place near the station"));
    return said;
}

std::vector<float> asFloats(const QByteArray &int16)
{
    std::vector<float> out(size_t(int16.size() / 2));
    const auto *s = reinterpret_cast<const qint16 *>(int16.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(s[i]) / 32768.0f;
    return out;
}

void realTimeFactor(benchmark::State &state)
{
    const auto &said = sentence();
    if (!said.ok()) {
        state.SkipWithError("espeak-ng is missing");
        return;
    }
    // Resampled once, outside the measure.
    std::vector<float> audio;
    CaptureSink sink(said.format, [&](const float *s, qsizetype n) { audio.insert(audio.end(), s, s + n); }, [](double) {});
    sink.open(QIODevice::WriteOnly);
    sink.write(said.samples);
    const double seconds = double(audio.size()) / Recognizer::rate;
    // The decoder loads once (kept for the next capture), outside the measure.
    SphinxRecognizer::make(QStringLiteral("en-US")).reset();

    double factor = 0;
    for (auto _ : state) {
        auto recognizer = SphinxRecognizer::make(QStringLiteral("en-US"));
        const auto start = std::chrono::steady_clock::now();
        for (size_t at = 0; at < audio.size(); at += Recognizer::rate / 4) {
            recognizer->feed(audio.data() + at, qsizetype(std::min<size_t>(Recognizer::rate / 4, audio.size() - at)));
            recognizer->decode();
        }
        recognizer->finish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        factor = took.count() / seconds;
        state.SetIterationTime(took.count());
    }
    state.counters["audio_s"] = seconds;
    state.counters["real_time_factor"] = factor;
}
BENCHMARK(realTimeFactor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void callbackPerBuffer(benchmark::State &state)
{
    const bool resample = state.range(0) != 0;
    QAudioFormat format;
    format.setChannelCount(resample ? 2 : 1);
    format.setSampleRate(resample ? 48000 : Recognizer::rate);
    format.setSampleFormat(resample ? QAudioFormat::Int16 : QAudioFormat::Float);
    const auto &said = sentence();
    auto recognizer = SphinxRecognizer::make(QStringLiteral("en-US"));
    CaptureSink sink(
        format, [&](const float *s, qsizetype n) { recognizer->feed(s, n); }, [](double v) { benchmark::DoNotOptimize(v); });
    sink.open(QIODevice::WriteOnly);
    const auto floats = asFloats(said.samples);
    QByteArray buffer(CaptureSink::frames * format.bytesPerFrame(), '\0');
    std::memcpy(buffer.data(), floats.data(), size_t(std::min<qsizetype>(buffer.size(), qsizetype(floats.size() * 4))));
    qint64 buffers = 0;
    for (auto _ : state) {
        sink.write(buffer);
        // The decoder would take the audio every 250 ms; drop it here now and then so that memory
        // stays flat (not measured).
        if (++buffers % 64 == 0) {
            state.PauseTiming();
            recognizer.reset();
            recognizer = SphinxRecognizer::make(QStringLiteral("en-US"));
            state.ResumeTiming();
        }
    }
}
BENCHMARK(callbackPerBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
