#include "Sphinx.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace {

// Decoders made and not in use, kept for the next capture. Never destroyed: a capture still
// running when the process ends gives its decoder back here.
struct Kept
{
    std::mutex lock;
    std::vector<ps_decoder_t *> idle;
};

Kept &kept()
{
    static auto *k = new Kept;
    return *k;
}

ps_decoder_t *load()
{
    // The library's log is silenced once, before anything prints.
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });

    const QByteArray dir = TAMSOR_SPHINX_MODELDIR "/en-us/";
    const QByteArray hmm = dir + "en-us", lm = dir + "en-us.lm.bin", dict = dir + "cmudict-en-us.dict";
    if (!QFileInfo::exists(QString::fromUtf8(hmm + "/mdef")))
        return nullptr;
    // A lighter search than the defaults (one pass, fewer active models, every frame scored
    // once), so that decoding keeps up with speech on one core; the words found are much the same.
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", "-fwdflat", "no", "-bestpath", "no",
                                   "-maxhmmpf", "3000", "-pl_window", "5", "-topn", "2", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t *ps = ps_init(config);
    cmd_ln_free_r(config);
    return ps;
}

} // namespace

Sphinx::Decoder Sphinx::take(const QString &locale)
{
    if (locale != QLatin1String("en-US"))
        return {};
    ps_decoder_t *ps = nullptr;
    {
        std::lock_guard guard(kept().lock);
        if (!kept().idle.empty()) {
            ps = kept().idle.back();
            kept().idle.pop_back();
        }
    }
    if (!ps)
        ps = load();
    if (!ps)
        return {};
    return Decoder(ps, [](ps_decoder_t *used) {
        std::lock_guard guard(kept().lock);
        kept().idle.push_back(used);
    });
}

SphinxRecognizer::SphinxRecognizer(Sphinx::Decoder decoder, QObject *parent) : Recognizer(parent), m_ps(std::move(decoder)) {}

SphinxRecognizer::~SphinxRecognizer()
{
    // The decoder goes back clean for the next capture.
    if (m_ps && m_inUtterance)
        ps_end_utt(m_ps.get());
}

std::unique_ptr<SphinxRecognizer> SphinxRecognizer::make(const QString &locale)
{
    auto decoder = Sphinx::take(locale);
    if (!decoder)
        return nullptr;
    return std::make_unique<SphinxRecognizer>(std::move(decoder));
}

void SphinxRecognizer::feed(const float *samples, qsizetype count)
{
    if (m_over)
        return;
    const auto at = m_pending.size();
    m_pending.resize(at + size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        m_pending[at + size_t(i)] = short(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
}

QString SphinxRecognizer::transcript(const QString &current) const
{
    if (m_done.isEmpty())
        return current;
    if (current.isEmpty())
        return m_done;
    return m_done + QLatin1Char(' ') + current;
}

void SphinxRecognizer::decode()
{
    if (m_over || m_pending.empty())
        return;
    auto *ps = m_ps.get();
    if (!m_inUtterance) {
        if (ps_start_utt(ps) < 0)
            return fail();
        m_inUtterance = true;
    }
    if (ps_process_raw(ps, m_pending.data(), m_pending.size(), FALSE, FALSE) < 0)
        return fail();
    m_pending.clear();

    const bool speech = ps_get_in_speech(ps) != 0;
    int32 score = 0;
    if (m_inSpeech && !speech) {
        // A pause ends a stretch of speech: its words are kept and the next stretch starts
        // afresh, so decoding never grows with the length of the whole dictation.
        ps_end_utt(ps);
        m_inUtterance = false;
        const char *hyp = ps_get_hyp(ps, &score);
        m_done = transcript(QString::fromUtf8(hyp ? hyp : "").trimmed());
        m_inSpeech = false;
        return publish(m_done);
    }
    m_inSpeech = speech;
    const char *hyp = ps_get_hyp(ps, &score);
    publish(transcript(QString::fromUtf8(hyp ? hyp : "").trimmed()));
}

void SphinxRecognizer::finish()
{
    if (m_over)
        return;
    decode();
    if (m_over)
        return;
    QString words = m_last;
    if (m_inUtterance) {
        ps_end_utt(m_ps.get());
        m_inUtterance = false;
        int32 score = 0;
        const char *hyp = ps_get_hyp(m_ps.get(), &score);
        words = transcript(QString::fromUtf8(hyp ? hyp : "").trimmed());
    }
    m_over = true;
    Q_EMIT finished(words);
}

void SphinxRecognizer::publish(const QString &words)
{
    if (words == m_last)
        return;
    m_last = words;
    Q_EMIT heard(words);
}

void SphinxRecognizer::fail()
{
    m_over = true;
    m_pending.clear();
    Q_EMIT failed(m_last.isEmpty() ? QString() : m_last);
}
