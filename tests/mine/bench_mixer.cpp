// Putting a 3-minute song under a 60-second 720p video. The picture is copied, so the cost
// should be the sound (decoding a minute of each source, mixing, encoding) and the writing:
// well under the video's own length.
#include "MediaFixture.h"
#include "Mixer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The order of members matters: dir is built first because the default values of video and song
// ask it for paths, and the constructor's body then writes to them. The folder goes with the
// object.
struct Sources
{
    QTemporaryDir dir;
    QString video = dir.filePath(QStringLiteral("video720.mp4"));
    QString song = dir.filePath(QStringLiteral("song180.mp3"));
    Sources()
    {
        MediaFixture::write(video, {.videoSeconds = 60, .width = 1280, .height = 720, .fps = 30,
                                    .videoBitRate = 5'000'000,
                                    .sound = {.seconds = 60, .hz = 440, .amplitude = 0.3, .rate = 48000}});
        MediaFixture::write(song, {.format = QStringLiteral("mp3"),
                                   .sound = {.seconds = 180, .hz = 1000, .amplitude = 0.5, .rate = 44100}});
    }
};

// The files are written on the first call and shared by every later one; main() makes that call
// before the benchmarks start, so encoding them is never timed.
Sources &sources()
{
    static Sources s;
    return s;
}

// A failed join comes back as an empty address, which the loop can test without an exception
// passing through waitFor(). The addresses are taken by value so that the coroutine owns them
// while it is suspended.
QCoro::Task<QUrl> joinIgnoringFailure(QUrl video, QUrl song)
{
    try {
        co_return co_await Mixer::join(video, song);
    } catch (const std::exception &) {
        co_return QUrl();
    }
}

void BM_JoinMinuteOf720pWithThreeMinuteSong(benchmark::State &state)
{
    const Sources &s = sources();
    const QUrl video = QUrl::fromLocalFile(s.video), song = QUrl::fromLocalFile(s.song);
    for (auto _ : state) {
        const QUrl out = QCoro::waitFor(joinIgnoringFailure(video, song));
        if (out.isEmpty()) {
            state.SkipWithError("join failed");
            break;
        }
        // Deleting the result is left out of the time, and stops outputs piling up over the five
        // passes.
        state.PauseTiming();
        QFile::remove(out.toLocalFile());
        state.ResumeTiming();
    }
    state.counters["video_s"] = 60;
}
// Wall-clock time is what counts here, since the main thread's processor time would miss work done
// on other threads.
BENCHMARK(BM_JoinMinuteOf720pWithThreeMinuteSong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    sources();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
