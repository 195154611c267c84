#pragma once
// The recognizer of this desktop: PocketSphinx with its English model (as Debian installs it),
// in the capture library. Loading a decoder (acoustic model, language model, dictionary) takes
// a second or more, so decoders are kept once made and handed to the next capture; two captures
// at once each get their own.
#include "Recognizer.h"

#include <QString>
#include <memory>
#include <vector>

struct ps_decoder_s;

namespace Sphinx {
// A decoder for one capture; given back for the next when released.
using Decoder = std::shared_ptr<ps_decoder_s>;
// A decoder for the locale: a kept one, else a new one (slow). Null without a model for the
// locale or when it does not load. Any thread.
[[nodiscard]] Decoder take(const QString &locale);
} // namespace Sphinx

class SphinxRecognizer : public Recognizer
{
    Q_OBJECT

public:
    explicit SphinxRecognizer(Sphinx::Decoder decoder, QObject *parent = nullptr);
    ~SphinxRecognizer() override;
    // A recognizer for the locale, or none (blocks while a decoder loads).
    [[nodiscard]] static std::unique_ptr<SphinxRecognizer> make(const QString &locale);

    void feed(const float *samples, qsizetype count) override;
    void decode() override;
    void finish() override;

private:
    // The transcript: the finished stretches of speech, then the one under way.
    [[nodiscard]] QString transcript(const QString &current) const;
    void publish(const QString &words);
    void fail();

    Sphinx::Decoder m_ps;
    std::vector<short> m_pending;
    // The text of the stretches of speech ended at a pause.
    QString m_done;
    QString m_last;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    bool m_over = false;
};
