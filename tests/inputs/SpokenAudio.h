#pragma once
// A sentence spoken by espeak-ng at test time, as the WAV file's format and sample bytes.
#include <QAudioFormat>
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

struct SpokenAudio
{
    QAudioFormat format;
    QByteArray samples;
    [[nodiscard]] bool ok() const { return format.isValid() && !samples.isEmpty(); }

    // Null when espeak-ng is missing or its file cannot be read. voice: espeak-ng's name of a
    // voice ("en-us"), else its default.
    static SpokenAudio say(const QString &sentence, int wordsPerMinute = 140, const QString &voice = {})
    {
        SpokenAudio out;
        const auto espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
        QTemporaryDir dir;
        if (espeak.isEmpty() || !dir.isValid())
            return out;
        const auto file = dir.filePath(QStringLiteral("said.wav"));
        QProcess p;
        QStringList args{QStringLiteral("-s"), QString::number(wordsPerMinute), QStringLiteral("-w"), file, sentence};
        if (!voice.isEmpty())
            args = QStringList{QStringLiteral("-v"), voice} + args;
        p.start(espeak, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return out;
        QFile wav(file);
        if (!wav.open(QIODevice::ReadOnly))
            return out;
        const QByteArray bytes = wav.readAll();
        // RIFF chunks after the 12-byte header: "fmt " gives the format, "data" the samples.
        qsizetype at = 12;
        while (at + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(at, 4);
            const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            const char *body = bytes.constData() + at + 8;
            if (id == "fmt " && size >= 16) {
                out.format.setChannelCount(qFromLittleEndian<quint16>(body + 2));
                out.format.setSampleRate(int(qFromLittleEndian<quint32>(body + 4)));
                const auto bits = qFromLittleEndian<quint16>(body + 14);
                out.format.setSampleFormat(bits == 16 ? QAudioFormat::Int16 : QAudioFormat::Unknown);
            } else if (id == "data") {
                // espeak-ng writing to a file may leave the size at its maximum: take what is there.
                out.samples = bytes.mid(at + 8, qMin<qsizetype>(size, bytes.size() - at - 8));
                break;
            }
            at += 8 + size + (size & 1);
        }
        return out;
    }
};
