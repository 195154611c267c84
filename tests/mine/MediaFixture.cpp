/*
 * Makes small media files with FFmpeg and reads them back for measurement. write() encodes a
 * generated picture and a sine tone through one Writer per track, always advancing the track that
 * is behind in time, then drains both encoders before the trailer. read() lists the tracks with a
 * hash of each packet and decodes nothing, while decode() turns the sound into mono float samples
 * that amplitude() and rms() measure over a time window. FFmpeg errors become exceptions through
 * check(), and owning pointers free whatever was open at that point.
 */
#include "MediaFixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace MediaFixture {

namespace {

// FFmpeg reports failure as a negative number, so zero and positive results, such as a stream
// index, pass.
void check(int err, const char *what)
{
    if (err < 0) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(err, buf, sizeof buf);
        throw std::runtime_error(std::string(what) + ": " + buf);
    }
}

// One deleter serves several FFmpeg types by overload. These free functions take the address of a
// pointer to null it, and here that is the deleter's own parameter.
struct Owner
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
    void operator()(AVFrame *f) const { av_frame_free(&f); }
    void operator()(AVPacket *p) const { av_packet_free(&p); }
    void operator()(SwrContext *s) const { swr_free(&s); }
};
template<typename T>
using Own = std::unique_ptr<T, Owner>;

// Freeing the context does not close its file, so that is done first. pb is null until avio_open
// succeeds, which covers a failure before then.
struct OutputOwner
{
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct InputOwner
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};

// One encoded track of the file being written.
struct Writer
{
    // Borrowed, as is the stream, which belongs to the output context and goes with it.
    AVFormatContext *out = nullptr;
    AVStream *stream = nullptr;
    Own<AVCodecContext> codec;
    Own<AVPacket> packet{av_packet_alloc()};

    // The order matters: setUp fills the settings before the encoder opens, and the parameters are
    // copied afterwards, because opening may fill in values and the codec's header data. A null
    // encoder throws before setUp runs, so setUp may use it.
    void open(const AVCodec *c, const std::function<void(AVCodecContext *)> &setUp)
    {
        if (!c)
            throw std::runtime_error("encoder missing");
        codec.reset(avcodec_alloc_context3(c));
        setUp(codec.get());
        // Containers such as MP4 keep the codec headers once in the file header, not in the
        // packets, and the encoder must know before it opens.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(codec.get(), c, nullptr), "open encoder");
        stream = avformat_new_stream(out, nullptr);
        check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "parameters");
        // A wish only: writing the file header may replace it, hence the rescaling in send().
        stream->time_base = codec->time_base;
    }

    // Passing null tells the encoder that no more frames come and makes it give up those it still
    // holds.
    void send(AVFrame *frame)
    {
        check(avcodec_send_frame(codec.get(), frame), "encode");
        // One frame can yield no packet or several. EAGAIN means the encoder wants more input, and
        // EOF that it is fully drained.
        for (;;) {
            const int got = avcodec_receive_packet(codec.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "encode");
            packet->stream_index = stream->index;
            if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO)
                packet->duration = 1; // one frame: the encoder leaves it out
            // Times go from encoder units to the stream's: with 1/25 and 1/12800, a pts of 3
            // becomes 3 * 512 = 1536.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            // This call takes over the packet's data and leaves it blank, so the same packet
            // serves the next round.
            check(av_interleaved_write_frame(out, packet.get()), "write");
        }
    }
};

// Formats other than mp3 and wav get AAC. The result is null when FFmpeg was built without the
// encoder, which Writer::open turns into an exception.
const AVCodec *audioEncoderFor(const QString &format)
{
    if (format == QLatin1String("mp3"))
        return avcodec_find_encoder_by_name("libmp3lame");
    if (format == QLatin1String("wav"))
        return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    return avcodec_find_encoder(AV_CODEC_ID_AAC);
}

// A PNG of a plain square, for a song's cover.
QByteArray coverPicture()
{
    const AVCodec *png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    Own<AVCodecContext> c(avcodec_alloc_context3(png));
    c->width = c->height = 16;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, 1};
    check(avcodec_open2(c.get(), png, nullptr), "png");
    Own<AVFrame> f(av_frame_alloc());
    f->format = AV_PIX_FMT_RGB24;
    f->width = f->height = 16;
    check(av_frame_get_buffer(f.get(), 0), "png frame");
    // 48 is 16 pixels of three bytes. Rows are stepped by linesize, which may be wider than that,
    // and the largest value, 47 * 5 + 15 = 250, fits a byte.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            f->data[0][y * f->linesize[0] + x] = uint8_t(x * 5 + y);
    check(avcodec_send_frame(c.get(), f.get()), "png");
    // Ending the input at once means the single packet is ready to be received without any loop.
    check(avcodec_send_frame(c.get(), nullptr), "png");
    Own<AVPacket> p(av_packet_alloc());
    check(avcodec_receive_packet(c.get(), p.get()), "png");
    // The bytes are copied, since the packet is freed on return.
    return QByteArray(reinterpret_cast<const char *>(p->data), p->size);
}

} // namespace

// The steps follow FFmpeg's order: all streams are created and described, then the file is opened
// and its header written, then come the packets and last the trailer. A stream or its side data
// cannot be added after the header.
void write(const QString &path, const Spec &spec)
{
    // This level is global to the process, not to this file.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *raw = nullptr;
    const QByteArray file = QFile::encodeName(path);
    check(avformat_alloc_output_context2(&raw, nullptr, spec.format.toLatin1().constData(), file.constData()),
          "output");
    std::unique_ptr<AVFormatContext, OutputOwner> out(raw);

    // Declared after out, so the encoders are freed before the output context. A track that is not
    // wanted keeps a null codec, which the code below tests.
    Writer picture, sound;
    picture.out = sound.out = out.get();
    AVStream *cover = nullptr;
    if (spec.videoSeconds > 0) {
        picture.open(avcodec_find_encoder(AV_CODEC_ID_MPEG4), [&](AVCodecContext *c) {
            c->width = spec.width;
            c->height = spec.height;
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->time_base = AVRational{1, spec.fps};
            c->framerate = AVRational{spec.fps, 1};
            c->gop_size = 12;
            // With B-frames the encoder holds pictures back and emits packets out of display
            // order, so the flush at the end matters.
            c->max_b_frames = spec.bFrames ? 2 : 0;
            c->bit_rate = spec.videoBitRate;
        });
        // The display matrix is nine 32-bit numbers. av_display_rotation_set takes clockwise
        // degrees while av_display_rotation_get answers counterclockwise, so 90 set here reads
        // back from the same matrix as -90.
        if (spec.rotation) {
            auto *matrix = reinterpret_cast<int32_t *>(
                av_stream_new_side_data(picture.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            av_display_rotation_set(matrix, *spec.rotation);
        }
        // With flags 0 the dictionary copies the text, so the temporary may go.
        if (spec.rotateTag)
            av_dict_set(&picture.stream->metadata, "rotate", spec.rotateTag->toUtf8().constData(), 0);
    }
    if (spec.sound.seconds > 0) {
        const Tone &t = spec.sound;
        const AVCodec *encoder = audioEncoderFor(spec.format);
        sound.open(encoder, [&](AVCodecContext *c) {
            c->sample_rate = t.rate;
            av_channel_layout_default(&c->ch_layout, t.channels);
            // The encoder's first listed sample format is taken, and the loop below must be able
            // to fill it.
            c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
            c->bit_rate = t.channels * 96000;
            // One tick is one sample, so a chunk's pts is simply its first sample's number.
            c->time_base = AVRational{1, t.rate};
        });
    }
    if (spec.coverArt) {
        // The cover has no encoder of its own, so its parameters are set by hand and must match
        // the 16 by 16 PNG from coverPicture().
        cover = avformat_new_stream(out.get(), nullptr);
        cover->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        cover->codecpar->codec_id = AV_CODEC_ID_PNG;
        cover->codecpar->width = cover->codecpar->height = 16;
        cover->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    }

    check(avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE), "create");
    check(avformat_write_header(out.get(), nullptr), "header");
    if (cover) {
        const QByteArray png = coverPicture();
        Own<AVPacket> p(av_packet_alloc());
        check(av_new_packet(p.get(), int(png.size())), "cover");
        std::copy(png.begin(), png.end(), p->data);
        p->stream_index = cover->index;
        p->flags |= AV_PKT_FLAG_KEY;
        check(av_interleaved_write_frame(out.get(), p.get()), "cover");
    }

    // Halves round up: 1.5 seconds at 25 fps is 37.5, so 38 frames. A missing track has 0 and the
    // loop passes it by.
    const int64_t frames = picture.codec ? std::llround(spec.videoSeconds * spec.fps) : 0;
    const int64_t samples = sound.codec ? std::llround(spec.sound.seconds * spec.sound.rate) : 0;
    Own<AVFrame> image(av_frame_alloc()), chunk(av_frame_alloc());
    int64_t frame = 0, sample = 0;
    // Tracks are made side by side in time so the file interleaves them as a camera would.
    while (frame < frames || sample < samples) {
        // A finished track is infinitely late, so the other runs on alone. On a tie the picture
        // goes first: at 25 fps with 1024-sample chunks at 44,100 Hz the order is picture 0, sound
        // at 0 and 0.023, then picture 1 at 0.04.
        const double pictureTime = frame < frames ? double(frame) / spec.fps : INFINITY;
        const double soundTime = sample < samples ? double(sample) / spec.sound.rate : INFINITY;
        if (pictureTime <= soundTime) {
            AVCodecContext *c = picture.codec.get();
            // The encoder may still hold a reference to the previous picture, so every frame gets
            // a new buffer and none is overwritten.
            av_frame_unref(image.get());
            image->format = c->pix_fmt;
            image->width = c->width;
            image->height = c->height;
            check(av_frame_get_buffer(image.get(), 0), "frame");
            if (spec.marked || spec.timed) {
                // The top-left quarter red in the first frame and blue after it (BT.601, limited range),
                // mid grey elsewhere (or the grey of the frame's time).
                const auto level = uint8_t(std::clamp<long>(16 + std::lround(frame * 20.0 / spec.fps), 16, 235));
                for (int plane = 0; plane < 3; ++plane) {
                    // In 4:2:0 the two colour planes have half the width and height.
                    const int shift = plane ? 1 : 0;
                    const uint8_t red[3] = {81, 90, 240}, blue[3] = {41, 240, 110};
                    // Only the brightness follows the time. The colour planes stay at 128, which
                    // is neutral.
                    const uint8_t grey[3] = {spec.timed ? level : uint8_t(128), 128, 128};
                    for (int y = 0; y < c->height >> shift; ++y)
                        for (int x = 0; x < c->width >> shift; ++x) {
                            const bool corner = spec.marked && x < (c->width >> shift) / 2
                                             && y < (c->height >> shift) / 2;
                            image->data[plane][y * image->linesize[plane] + x] =
                                corner ? (frame == 0 ? red : blue)[plane] : grey[plane];
                        }
                }
                // pts takes the frame's number before it advances, in units of 1/fps. The continue
                // below skips the texture.
                image->pts = frame++;
                picture.send(image.get());
                continue;
            }
            // A moving texture, busy enough that every frame costs the encoder real bytes.
            for (int y = 0; y < c->height; ++y) {
                uint8_t *row = image->data[0] + y * image->linesize[0];
                // The cast wraps values at 256. They depend on position and frame number alone, so
                // the same spec draws the same picture.
                for (int x = 0; x < c->width; ++x)
                    row[x] = uint8_t(((x + frame * 3) ^ (y * 2 + frame)) + ((x * y + frame * 17) >> 4));
            }
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < c->height / 2; ++y)
                    for (int x = 0; x < c->width / 2; ++x)
                        image->data[plane][y * image->linesize[plane] + x] = uint8_t(128 + plane * x - y + frame);
            image->pts = frame++;
            picture.send(image.get());
        } else {
            AVCodecContext *c = sound.codec.get();
            // PCM encoders report frame size 0, so 1024 is used. The last chunk may be shorter:
            // 44,100 samples in chunks of 1024 make 43 full ones and one of 68.
            const int n = int(std::min<int64_t>(c->frame_size > 0 ? c->frame_size : 1024, samples - sample));
            av_frame_unref(chunk.get());
            chunk->format = c->sample_fmt;
            chunk->nb_samples = n;
            chunk->sample_rate = c->sample_rate;
            check(av_channel_layout_copy(&chunk->ch_layout, &c->ch_layout), "layout");
            check(av_frame_get_buffer(chunk.get(), 0), "sound");
            const bool planar = av_sample_fmt_is_planar(c->sample_fmt);
            const int channels = c->ch_layout.nb_channels;
            for (int i = 0; i < n; ++i) {
                // The phase counts from the start of the track, not of the chunk, so the sine has
                // no jumps between chunks.
                const double v = spec.sound.amplitude
                    * std::sin(2 * std::numbers::pi * spec.sound.hz * double(sample + i) / c->sample_rate);
                for (int ch = 0; ch < channels; ++ch) {
                    // Planar formats keep each channel in its own plane, the others alternate
                    // channels in plane 0: for stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
                    const int at = planar ? i : i * channels + ch;
                    uint8_t *base = chunk->data[planar ? ch : 0];
                    switch (c->sample_fmt) {
                    case AV_SAMPLE_FMT_FLTP:
                    case AV_SAMPLE_FMT_FLT:
                        reinterpret_cast<float *>(base)[at] = float(v);
                        break;
                    case AV_SAMPLE_FMT_S16P:
                    case AV_SAMPLE_FMT_S16:
                        // Full scale is 32767, so an amplitude of 1 just fits and 0.5 peaks at
                        // 16384.
                        reinterpret_cast<int16_t *>(base)[at] = int16_t(std::lround(v * 32767));
                        break;
                    case AV_SAMPLE_FMT_S32P:
                    case AV_SAMPLE_FMT_S32:
                        reinterpret_cast<int32_t *>(base)[at] = int32_t(std::llround(v * 2147483647.0));
                        break;
                    default:
                        // An unexpected format stops the fixture, as the buffer would otherwise be
                        // sent unfilled.
                        throw std::runtime_error("sample format");
                    }
                }
            }
            chunk->pts = sample;
            sample += n;
            sound.send(chunk.get());
        }
    }
    // Both encoders must be drained before the trailer, or the frames they hold back would be
    // missing at the end.
    if (picture.codec)
        picture.send(nullptr);
    if (sound.codec)
        sound.send(nullptr);
    check(av_write_trailer(out.get()), "trailer");
}

// The tracks are copied out in file order, and an unknown type gives an empty list.
QList<Track> Contents::ofType(const QString &type) const
{
    QList<Track> list;
    for (const Track &t : tracks)
        if (t.type == type)
            list << t;
    return list;
}

namespace {
// The owner takes over after the check because avformat_open_input frees its context itself on
// failure. Stream info is then probed from the packets, for details the file header leaves out.
std::unique_ptr<AVFormatContext, InputOwner> openForReading(const QString &path)
{
    AVFormatContext *raw = nullptr;
    check(avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr), "open");
    std::unique_ptr<AVFormatContext, InputOwner> in(raw);
    check(avformat_find_stream_info(in.get(), nullptr), "stream info");
    return in;
}
} // namespace

Contents read(const QString &path)
{
    auto in = openForReading(path);
    Contents contents;
    // A demuxer can serve several formats, so this may be a comma-separated list and not the name
    // given to write().
    contents.format = QString::fromLatin1(in->iformat->name);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *st = in->streams[i];
        Track t;
        const AVMediaType type = st->codecpar->codec_type;
        t.type = type == AVMEDIA_TYPE_VIDEO ? QStringLiteral("video")
            : type == AVMEDIA_TYPE_AUDIO    ? QStringLiteral("audio")
                                            : QStringLiteral("other");
        t.coverArt = st->disposition & AV_DISPOSITION_ATTACHED_PIC;
        // The stream's own length is preferred, and the container's, counted in microseconds,
        // stands in when it has none.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            t.seconds = double(st->duration) * av_q2d(st->time_base);
        else if (in->duration > 0)
            t.seconds = double(in->duration) / AV_TIME_BASE;
        size_t size = 0;
        // 36 bytes are nine 32-bit numbers, so a shorter block is not read as a matrix.
        if (const uint8_t *m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size); m && size >= 36)
            t.rotation = av_display_rotation_get(reinterpret_cast<const int32_t *>(m));
        contents.tracks << t;
    }
    Own<AVPacket> p(av_packet_alloc());
    while (av_read_frame(in.get(), p.get()) >= 0) {
        // Tracks were added one per stream in order, so the stream index finds the right one.
        // Equal hashes mean the compressed bytes are the same, as when a track is copied without
        // encoding it again.
        contents.tracks[p->stream_index].packets
            << QCryptographicHash::hash(QByteArrayView(p->data, p->size), QCryptographicHash::Sha1);
        av_packet_unref(p.get());
    }
    return contents;
}

Sound decode(const QString &path)
{
    auto in = openForReading(path);
    // A file without sound gives a negative result here, which check() throws.
    const int index = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    check(index, "no sound");
    const AVCodecParameters *par = in->streams[index]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    Own<AVCodecContext> c(avcodec_alloc_context3(codec));
    check(avcodec_parameters_to_context(c.get(), par), "decoder");
    check(avcodec_open2(c.get(), codec, nullptr), "decoder");
    Sound sound;
    sound.rate = c->sample_rate;
    Own<AVPacket> p(av_packet_alloc());
    Own<AVFrame> f(av_frame_alloc());
    Own<SwrContext> swr;
    // Collects every frame the decoder has ready. It runs after each packet and once more after
    // the flush.
    auto take = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(c.get(), f.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "decode");
            const int channels = f->ch_layout.nb_channels;
            // The converter is made from the first frame, whose format is known by then. Rate and
            // channels stay the same on both sides, so just the sample format changes and no
            // samples are held back.
            if (!swr) {
                SwrContext *s = nullptr;
                check(swr_alloc_set_opts2(&s, &f->ch_layout, AV_SAMPLE_FMT_FLTP, f->sample_rate, &f->ch_layout,
                                          AVSampleFormat(f->format), f->sample_rate, 0, nullptr),
                      "convert");
                swr.reset(s);
                check(swr_init(s), "convert");
            }
            std::vector<std::vector<float>> planes(channels, std::vector<float>(f->nb_samples));
            std::vector<uint8_t *> outs(channels);
            for (int ch = 0; ch < channels; ++ch)
                outs[ch] = reinterpret_cast<uint8_t *>(planes[ch].data());
            const int n = swr_convert(swr.get(), outs.data(), f->nb_samples,
                                      const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
            check(n, "convert");
            // Channels are averaged into one: 0.5 and 0.3 give 0.4, while two opposite channels
            // cancel to silence.
            for (int i = 0; i < n; ++i) {
                float sum = 0;
                for (int ch = 0; ch < channels; ++ch)
                    sum += planes[ch][i];
                sound.samples << sum / channels;
            }
        }
    };
    while (av_read_frame(in.get(), p.get()) >= 0) {
        if (p->stream_index == index) {
            check(avcodec_send_packet(c.get(), p.get()), "decode");
            take();
        }
        av_packet_unref(p.get());
    }
    // A null packet makes the decoder release its last frames.
    check(avcodec_send_packet(c.get(), nullptr), "decode");
    take();
    return sound;
}

// Correlates the window with one frequency. A real sine splits evenly between hz and -hz, hence
// the factor 2: a tone of 0.5 over whole cycles gives about 0.5, and other tones mostly average
// out. Counting n from the start of the track shifts just the phase, which abs drops.
double Sound::amplitude(double hz, double from, double to) const
{
    const qsizetype a = std::clamp<qsizetype>(qsizetype(from * rate), 0, samples.size());
    // The lower bound a makes a window that ends before it starts, or lies past the end, empty,
    // and the result is then 0.
    const qsizetype b = std::clamp<qsizetype>(qsizetype(to * rate), a, samples.size());
    if (b == a)
        return 0;
    std::complex<double> sum;
    for (qsizetype n = a; n < b; ++n)
        sum += double(samples[n]) * std::polar(1.0, -2 * std::numbers::pi * hz * double(n) / rate);
    return 2 * std::abs(sum) / double(b - a);
}

// Measures all sound in the window, whatever its frequency: a sine of amplitude 0.5 gives about
// 0.354. The window is cut to the samples as in amplitude().
double Sound::rms(double from, double to) const
{
    const qsizetype a = std::clamp<qsizetype>(qsizetype(from * rate), 0, samples.size());
    const qsizetype b = std::clamp<qsizetype>(qsizetype(to * rate), a, samples.size());
    if (b == a)
        return 0;
    double sum = 0;
    for (qsizetype n = a; n < b; ++n)
        sum += double(samples[n]) * samples[n];
    return std::sqrt(sum / double(b - a));
}

} // namespace MediaFixture
