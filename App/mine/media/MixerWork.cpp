// Putting a song under a video with FFmpeg: the work behind Mixer::mix, in the media library
// that is loaded the first time a song is put under a video (MediaWork.h).
#include "MediaWork.h"
#include "Mixer.h"


#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

using Mixer::Failed;
using Mixer::MediaError;

namespace {

// ---- small owners of the library's objects -------------------------------------------------

struct InputCloser
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct OutputCloser
{
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecCloser
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameCloser
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketCloser
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct GraphCloser
{
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutCloser
{
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Graph = std::unique_ptr<AVFilterGraph, GraphCloser>;
using InOut = std::unique_ptr<AVFilterInOut, InOutCloser>;

// The mixed sound: AAC, stereo, 48 kHz, at a rate where the encoder is transparent.
constexpr int kRate = 48000;
constexpr int64_t kBitRate = 256000;
constexpr double kOwnSoundVolume = 0.3;
constexpr double kLongestFade = 1.5;
constexpr int kFadeTimescale = 600;

// Containers the service sends its media in ("mov" is the MPEG-4/QuickTime family).
constexpr const char *kFormats = "mov,mp3,wav,aac";

QString libraryWords(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void check(int err, bool writing = false)
{
    if (err < 0)
        throw MediaError(libraryWords(err), writing);
}

Frame newFrame()
{
    Frame f(av_frame_alloc());
    if (!f)
        throw MediaError(libraryWords(AVERROR(ENOMEM)));
    return f;
}

Packet newPacket()
{
    Packet p(av_packet_alloc());
    if (!p)
        throw MediaError(libraryWords(AVERROR(ENOMEM)));
    return p;
}

// Local files only, through the "file" protocol alone and only the listed containers, so a
// playlist, a reference movie or a crafted file can't make the library open anything else.
Input open(const QString &path)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    AVFormatContext *raw = nullptr;
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
    const int err = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    check(err);
    Input in(raw);
    check(avformat_find_stream_info(in.get(), nullptr));
    return in;
}

// The first real track of a kind. A cover picture inside a song is not a video track.
int firstStream(AVFormatContext *ctx, AVMediaType type)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        if (st->codecpar->codec_type == type && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

// A track's length in seconds by reading its packets: for files whose header gives no length
// or only an estimate from the bit rate.
double scannedLength(const QString &path, int index)
{
    Input in = open(path);
    const AVStream *st = in->streams[index];
    Packet pkt = newPacket();
    int64_t first = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE, summed = 0;
    for (;;) {
        const int err = av_read_frame(in.get(), pkt.get());
        if (err == AVERROR_EOF)
            break;
        check(err);
        if (pkt->stream_index == index) {
            summed += pkt->duration;
            if (pkt->pts != AV_NOPTS_VALUE) {
                if (first == AV_NOPTS_VALUE || pkt->pts < first)
                    first = pkt->pts;
                end = std::max(end == AV_NOPTS_VALUE ? pkt->pts : end, pkt->pts + pkt->duration);
            }
        }
        av_packet_unref(pkt.get());
    }
    const int64_t ticks = first != AV_NOPTS_VALUE ? std::max(end - first, summed) : summed;
    return double(ticks) * av_q2d(st->time_base);
}

double lengthOf(AVFormatContext *ctx, int index, const QString &path)
{
    const AVStream *st = ctx->streams[index];
    if (ctx->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            return double(st->duration) * av_q2d(st->time_base);
        if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
            return double(ctx->duration) / AV_TIME_BASE;
    }
    return scannedLength(path, index);
}

// One sound track being decoded, frame by frame.
class Decoder
{
public:
    // Throws Failed when no decoder can read the track.
    Decoder(const QString &path, int index)
        : m_in(open(path))
        , m_index(index)
        , m_packet(newPacket())
    {
        const AVCodecParameters *par = m_in->streams[index]->codecpar;
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        if (!codec)
            throw Failed{};
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec)
            throw Failed{};
        check(avcodec_parameters_to_context(m_codec.get(), par));
        if (avcodec_open2(m_codec.get(), codec, nullptr) < 0)
            throw Failed{};
        if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
            throw Failed{};
    }

    [[nodiscard]] int rate() const { return m_codec->sample_rate; }
    [[nodiscard]] AVSampleFormat format() const { return m_codec->sample_fmt; }
    [[nodiscard]] int channels() const { return m_codec->ch_layout.nb_channels; }
    [[nodiscard]] AVChannelLayout layout() const
    {
        AVChannelLayout l{};
        if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&l, m_codec->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&l, &m_codec->ch_layout);
        return l;
    }

    // The next decoded frame; false at the end. Damaged packets are skipped, as a player would.
    bool next(AVFrame *frame)
    {
        for (;;) {
            const int got = avcodec_receive_frame(m_codec.get(), frame);
            if (got == 0) {
                if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                    const int channels = frame->ch_layout.nb_channels;
                    av_channel_layout_uninit(&frame->ch_layout);
                    av_channel_layout_default(&frame->ch_layout, channels);
                }
                return true;
            }
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN) && got != AVERROR_INVALIDDATA)
                check(got);
            if (m_drained)
                return false;
            const int read = av_read_frame(m_in.get(), m_packet.get());
            if (read == AVERROR_EOF) {
                m_drained = true;
                check(avcodec_send_packet(m_codec.get(), nullptr));
                continue;
            }
            check(read);
            if (m_packet->stream_index == m_index) {
                const int sent = avcodec_send_packet(m_codec.get(), m_packet.get());
                if (sent < 0 && sent != AVERROR_INVALIDDATA)
                    check(sent);
            }
            av_packet_unref(m_packet.get());
        }
    }

private:
    Input m_in;
    int m_index;
    Codec m_codec;
    Packet m_packet;
    bool m_drained = false;
};

QString layoutName(const AVChannelLayout &layout)
{
    char buf[128] = {};
    av_channel_layout_describe(&layout, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// The sound of the new movie: each source decoded on demand, shaped by a filter graph (the
// video's sound turned down, the song cut and faded, both mixed, then padded or cut to the
// picture's length) and encoded as AAC into the output.
class Sound
{
public:
    struct Source
    {
        std::unique_ptr<Decoder> decoder;
        QString shaping; // filters applied to this source before the mix
        int64_t limit = 0; // samples (at the source's rate) worth decoding
        AVFilterContext *entry = nullptr;
        int64_t fed = 0;
        bool ended = false;
        [[nodiscard]] double fedSeconds() const { return double(fed) / decoder->rate(); }
    };

    Sound(std::vector<Source> sources, double videoLength, AVFormatContext *out)
        : m_sources(std::move(sources))
        , m_out(out)
        , m_frame(newFrame())
        , m_packet(newPacket())
    {
        openEncoder();
        buildGraph(videoLength);
    }

    [[nodiscard]] int streamIndex() const { return m_stream->index; }

    // Writes encoded sound up to the given time (seconds), or all of it.
    void produceUntil(double seconds)
    {
        while (!m_finished && m_written < seconds)
            step();
    }
    void produceAll() { produceUntil(std::numeric_limits<double>::infinity()); }

private:
    void openEncoder()
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            throw Failed{};
        m_encoder.reset(avcodec_alloc_context3(codec));
        if (!m_encoder)
            throw Failed{};
        m_encoder->sample_rate = kRate;
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->bit_rate = kBitRate;
        m_encoder->time_base = AVRational{1, kRate};
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        check(av_channel_layout_copy(&m_encoder->ch_layout, &stereo));
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_encoder.get(), codec, nullptr) < 0)
            throw Failed{};
        m_stream = avformat_new_stream(m_out, nullptr);
        if (!m_stream)
            throw Failed{};
        check(avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()));
        m_stream->time_base = m_encoder->time_base;
    }

    void buildGraph(double videoLength)
    {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph)
            throw MediaError(libraryWords(AVERROR(ENOMEM)));
        m_graph->nb_threads = 1;

        const QString common = QStringLiteral("aresample=%1,aformat=sample_fmts=fltp:channel_layouts=stereo").arg(kRate);
        AVFilterInOut *openEnds = nullptr; // the sources' outputs, named for the description
        QString description;
        QString mixInputs;
        for (size_t i = 0; i < m_sources.size(); ++i) {
            Source &s = m_sources[i];
            AVChannelLayout layout = s.decoder->layout();
            const QString args = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3")
                                     .arg(s.decoder->rate())
                                     .arg(QString::fromLatin1(av_get_sample_fmt_name(s.decoder->format())))
                                     .arg(layoutName(layout));
            av_channel_layout_uninit(&layout);
            const QByteArray name = QByteArrayLiteral("in") + QByteArray::number(qulonglong(i));
            check(avfilter_graph_create_filter(&s.entry, avfilter_get_by_name("abuffer"), name.constData(),
                                               args.toLatin1().constData(), nullptr, m_graph.get()));
            AVFilterInOut *end = avfilter_inout_alloc();
            if (!end) {
                avfilter_inout_free(&openEnds);
                throw MediaError(libraryWords(AVERROR(ENOMEM)));
            }
            end->name = av_strdup(name.constData());
            end->filter_ctx = s.entry;
            end->pad_idx = 0;
            end->next = openEnds;
            openEnds = end;
            const QString label = QStringLiteral("s%1").arg(i);
            // Mono goes to both sides at full level; the library's default would lower it by 3 dB.
            const QString spread = s.decoder->channels() == 1 ? QStringLiteral(",pan=stereo|c0=c0|c1=c0") : QString();
            description += QStringLiteral("[%1]%2%3,%4[%5];")
                               .arg(QString::fromLatin1(name), s.shaping, spread, common, label);
            mixInputs += QStringLiteral("[%1]").arg(label);
        }
        InOut outputs(openEnds);

        // The sound lasts exactly as long as the picture: silence after a short song, nothing
        // of either source past the end.
        const int64_t total = std::llround(videoLength * kRate);
        const QString mix = m_sources.size() > 1
            ? QStringLiteral("amix=inputs=%1:duration=longest:normalize=0,").arg(m_sources.size())
            : QString();
        description += mixInputs + mix
            + QStringLiteral("apad=whole_len=%1,atrim=end_sample=%1,").arg(total) + common + QStringLiteral("[out]");

        check(avfilter_graph_create_filter(&m_exit, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                           m_graph.get()));
        AVFilterInOut *exitEnd = avfilter_inout_alloc();
        if (!exitEnd)
            throw MediaError(libraryWords(AVERROR(ENOMEM)));
        exitEnd->name = av_strdup("out");
        exitEnd->filter_ctx = m_exit;
        exitEnd->pad_idx = 0;
        exitEnd->next = nullptr;
        InOut inputs(exitEnd);

        AVFilterInOut *in = inputs.release(), *out = outputs.release();
        const int parsed = avfilter_graph_parse_ptr(m_graph.get(), description.toLatin1().constData(), &in, &out, nullptr);
        avfilter_inout_free(&in);
        avfilter_inout_free(&out);
        check(parsed);
        check(avfilter_graph_config(m_graph.get(), nullptr));
        av_buffersink_set_frame_size(m_exit, m_encoder->frame_size);
    }

    // One move: encode a mixed frame if the graph has one, else feed the source that is
    // furthest behind (the mix needs both to advance), or tell it that source has ended.
    void step()
    {
        const int got = av_buffersink_get_frame(m_exit, m_frame.get());
        if (got == 0) {
            const AVRational tb = av_buffersink_get_time_base(m_exit);
            m_frame->pts = av_rescale_q(m_frame->pts, tb, m_encoder->time_base);
            m_written = double(m_frame->pts + m_frame->nb_samples) / kRate;
            encode(m_frame.get());
            av_frame_unref(m_frame.get());
            return;
        }
        if (got == AVERROR_EOF) {
            encode(nullptr);
            m_finished = true;
            return;
        }
        if (got != AVERROR(EAGAIN))
            check(got);

        Source *behind = nullptr;
        for (Source &s : m_sources)
            if (!s.ended && (!behind || s.fedSeconds() < behind->fedSeconds()))
                behind = &s;
        if (!behind) // every source has ended and the graph still wants more: it can't finish
            throw MediaError(libraryWords(AVERROR_BUG));
        if (behind->fed >= behind->limit || !behind->decoder->next(m_frame.get())) {
            check(av_buffersrc_add_frame(behind->entry, nullptr));
            behind->ended = true;
            return;
        }
        // Our own running count, so each source starts at zero and has no gaps.
        m_frame->pts = behind->fed;
        behind->fed += m_frame->nb_samples;
        check(av_buffersrc_add_frame(behind->entry, m_frame.get()));
    }

    void encode(AVFrame *frame)
    {
        check(avcodec_send_frame(m_encoder.get(), frame));
        for (;;) {
            const int got = avcodec_receive_packet(m_encoder.get(), m_packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got);
            m_packet->stream_index = m_stream->index;
            av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
            check(av_interleaved_write_frame(m_out, m_packet.get()), true);
        }
    }

    std::vector<Source> m_sources;
    AVFormatContext *m_out;
    AVStream *m_stream = nullptr;
    Codec m_encoder;
    Graph m_graph;
    AVFilterContext *m_exit = nullptr;
    Frame m_frame;
    Packet m_packet;
    double m_written = 0;
    bool m_finished = false;
};

// The input's tag when MPEG-4 knows it for this codec, else let the muxer choose.
unsigned tagFor(const AVOutputFormat *format, const AVCodecParameters *par)
{
    if (!format->codec_tag || av_codec_get_id(format->codec_tag, par->codec_tag) == par->codec_id)
        return par->codec_tag;
    return 0;
}

void quietLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

void mixInto(const QString &videoPath, const QString &songPath, const QString &partPath)
{
    // The picture.
    Input video = open(videoPath);
    const int pictureIndex = firstStream(video.get(), AVMEDIA_TYPE_VIDEO);
    if (pictureIndex < 0)
        throw Failed{};
    AVStream *picture = video->streams[pictureIndex];
    const double videoLength = lengthOf(video.get(), pictureIndex, videoPath);
    // A picture of no length has nothing to put a song under.
    if (!(videoLength > 0))
        throw Failed{};

    const AVOutputFormat *mp4 = av_guess_format("mp4", nullptr, nullptr);
    if (!mp4 || avformat_query_codec(mp4, picture->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        throw Failed{};
    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, mp4, nullptr, nullptr) < 0 || !rawOut)
        throw Failed{};
    Output out(rawOut);

    AVStream *copy = avformat_new_stream(out.get(), nullptr);
    if (!copy)
        throw Failed{};
    check(avcodec_parameters_copy(copy->codecpar, picture->codecpar));
    copy->codecpar->codec_tag = tagFor(mp4, picture->codecpar);
    copy->time_base = picture->time_base;
    copy->avg_frame_rate = picture->avg_frame_rate;
    copy->r_frame_rate = picture->r_frame_rate;
    copy->sample_aspect_ratio = picture->sample_aspect_ratio;
    // Stream side data carries the display matrix: an upright phone video stays upright.
    for (int i = 0; i < picture->nb_side_data; ++i) {
        const AVPacketSideData &sd = picture->side_data[i];
        uint8_t *dst = av_stream_new_side_data(copy, sd.type, sd.size);
        if (!dst)
            throw MediaError(libraryWords(AVERROR(ENOMEM)));
        std::copy_n(sd.data, sd.size, dst);
    }

    // The sounds.
    std::vector<Sound::Source> sources;
    const int ownIndex = firstStream(video.get(), AVMEDIA_TYPE_AUDIO);
    if (ownIndex >= 0) {
        // A sound track we can't decode is left out, as a video without sound would be.
        try {
            Sound::Source own;
            own.decoder = std::make_unique<Decoder>(videoPath, ownIndex);
            own.limit = std::llround(videoLength * own.decoder->rate());
            own.shaping = QStringLiteral("volume=%1,atrim=end_sample=%2").arg(kOwnSoundVolume).arg(own.limit);
            sources.push_back(std::move(own));
        } catch (const Failed &) {
        }
    }

    Input song = open(songPath);
    const int songIndex = firstStream(song.get(), AVMEDIA_TYPE_AUDIO);
    if (songIndex < 0)
        throw Failed{};
    const double used = std::min(lengthOf(song.get(), songIndex, songPath), videoLength);
    song.reset();
    if (!(used > 0))
        throw Failed{};
    Sound::Source tune;
    tune.decoder = std::make_unique<Decoder>(songPath, songIndex);
    const int songRate = tune.decoder->rate();
    tune.limit = std::llround(used * songRate);
    // The fade is counted in 1/600 s, then in the song's own samples.
    const int64_t fadeTicks = std::llround(std::min(used * 0.25, kLongestFade) * kFadeTimescale);
    const int64_t fadeSamples = std::min<int64_t>(av_rescale(fadeTicks, songRate, kFadeTimescale), tune.limit);
    tune.shaping = QStringLiteral("atrim=end_sample=%1").arg(tune.limit);
    if (fadeSamples > 0)
        tune.shaping += QStringLiteral(",afade=t=out:ss=%1:ns=%2:curve=tri").arg(tune.limit - fadeSamples).arg(fadeSamples);
    sources.push_back(std::move(tune));

    Sound sound(std::move(sources), videoLength, out.get());

    // Write: picture packets as they are, with the sound produced alongside them in time.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(partPath);
    const int opened = avio_open2(&out->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    check(opened, true);
    check(avformat_write_header(out.get(), nullptr), true);

    Packet pkt = newPacket();
    for (;;) {
        const int read = av_read_frame(video.get(), pkt.get());
        if (read == AVERROR_EOF)
            break;
        check(read);
        if (pkt->stream_index != pictureIndex) {
            av_packet_unref(pkt.get());
            continue;
        }
        const int64_t when = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (when != AV_NOPTS_VALUE)
            sound.produceUntil(double(when) * av_q2d(picture->time_base));
        pkt->stream_index = copy->index;
        pkt->pos = -1;
        av_packet_rescale_ts(pkt.get(), picture->time_base, copy->time_base);
        check(av_interleaved_write_frame(out.get(), pkt.get()), true);
    }
    sound.produceAll();
    check(av_write_trailer(out.get()), true);
    check(avio_closep(&out->pb), true);
}

} // namespace

extern "C" void tamsor_mixer_mix_into(const QString &video, const QString &song, const QString &part)
{
    quietLibrary();
    mixInto(video, song, part);
}
