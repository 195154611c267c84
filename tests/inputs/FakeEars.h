#pragma once
// Ears without a microphone: the test says whether a locale has a recognizer and whether there is
// an audio input, and plays the capture's reports by hand.
#include "Recognizer.h"

#include <QPointer>
#include <QStringList>

class FakeListening : public Listening
{
    Q_OBJECT

public:
    int begun = 0;
    bool ended = false;
    void begin() override { ++begun; }
    void end() override { ended = true; }

    void start() { Q_EMIT started(); }
    void noRecognizer() { Q_EMIT unavailable(); }
    void brokenAudio() { Q_EMIT audioFailed(); }
    void loud(double v) { Q_EMIT level(v); }
    void hear(const QString &w) { Q_EMIT heard(w); }
    void last(const QString &w) { Q_EMIT finished(w); }
    void error(const QString &w = QString()) { Q_EMIT failed(w); }
};

class FakeEars : public Ears
{
public:
    QStringList locales{QStringLiteral("en-US")};
    bool audio = true;
    // Every capture made, newest last (null once deleted).
    QList<QPointer<FakeListening>> made;
    QStringList asked;

    bool recognizes(const QString &locale) const override { return locales.contains(locale); }
    bool hearsAudio() const override { return audio; }
    std::unique_ptr<Listening> listen(const QString &locale) override
    {
        asked << locale;
        auto listening = std::make_unique<FakeListening>();
        made << listening.get();
        return listening;
    }
    [[nodiscard]] FakeListening *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};
