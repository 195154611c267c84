#pragma once
// Speech to text behind Listener.
//
// A Recognizer turns 16 kHz mono samples into the best transcript of everything fed to it. It
// lives on the listening thread: feed() only appends (it runs for every audio buffer), decode()
// does the work and is called about every 250 ms, finish() closes the audio. Its signals are
// emitted on that thread; whoever listens to them receives them queued on its own.
//
// A Listening is one capture: the microphone into a recognizer, on a thread of its own, made by
// Ears for a locale. Its signals arrive on the main thread, and none arrives after end().
//
// Ears is the platform side: whether a locale has a recognizer and whether there is an audio
// input at all (both known before any capture, and cheap: the dictation buttons ask), and the
// capture itself, from a library loaded the first time someone listens.
#include <QObject>
#include <QString>
#include <memory>

class Recognizer : public QObject
{
    Q_OBJECT

public:
    // The samples a recognizer takes: mono, this many a second, floats from -1 to 1.
    static constexpr int rate = 16000;

    using QObject::QObject;
    // Appends samples; cheap, no decoding here.
    virtual void feed(const float *samples, qsizetype count) = 0;
    // Decodes what was appended and publishes the whole transcript when it changed.
    virtual void decode() = 0;
    // No more audio: decodes the rest and reports the final transcript.
    virtual void finish() = 0;

Q_SIGNALS:
    // The best transcript of everything heard so far; only when it changed.
    void heard(const QString &words);
    // The last transcript; nothing follows.
    void finished(const QString &words);
    // Recognition broke; nothing follows. words: the transcript so far (null: none).
    void failed(const QString &words);
};

class Listening : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Starts capturing: started(), unavailable() or audioFailed() follows.
    virtual void begin() = 0;
    // Ends capture and recognition at once; nothing is reported after.
    virtual void end() = 0;

Q_SIGNALS:
    // Audio is being captured.
    void started();
    // No recognizer could be made for the locale, or there is no audio input after all.
    void unavailable();
    // The audio input could not be opened.
    void audioFailed();
    // The loudness of the latest buffer, 0 to 1.
    void level(double value);
    void heard(const QString &words);
    void finished(const QString &words);
    void failed(const QString &words);
};

class Ears
{
public:
    virtual ~Ears() = default;
    // A recognizer exists for the locale ("en-US", "ar-SA").
    [[nodiscard]] virtual bool recognizes(const QString &locale) const = 0;
    // Somewhere to capture sound from exists.
    [[nodiscard]] virtual bool hearsAudio() const = 0;
    // A new capture for the locale; null when the capture library cannot be had.
    [[nodiscard]] virtual std::unique_ptr<Listening> listen(const QString &locale) = 0;

    // The ears every Listener made without its own uses: the desktop's, unless a test put
    // others in their place.
    static Ears &shared();
    static void replaceForTesting(std::unique_ptr<Ears> ears);
};
