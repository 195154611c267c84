// The first frame of a video: upright by the track's matrix or rotate tag, the first shown
// frame even when frames are reordered, and a null picture (never a throw or a crash) for
// files that are not videos, broken files, missing files and addresses outside file and http(s).
#include "MediaFixture.h"
#include "VideoFrame.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using MediaFixture::Spec;

namespace {

// Allows less than 40 of difference per channel, since lossy video does not give colours back
// exactly. Red and grey stay well apart: their red channels differ by 109.
bool near(QColor got, QColor want)
{
    return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40
        && std::abs(got.blue() - want.blue()) < 40;
}

// Gives the colour actually found, for the message of a failed check.
QString describe(QColor c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The colours expected at the marked corner and at the corner opposite it.
const QColor red(237, 28, 36), grey(128, 128, 128);

// A one-file web server that answers every request with the same body and keeps the requests.
class WebFile : public QObject
{
public:
    // The server works through the event loop of the thread that made it, so it answers only while
    // that loop runs.
    explicit WebFile(QByteArray body) : m_body(std::move(body))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (auto *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so the bytes are collected per socket until
                    // the blank line that ends the headers.
                    auto &request = m_pending[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    requests << request;
                    // The whole body is sent with status 200 whatever the request asked for,
                    // including a request for a range.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    // Closes only after the queued bytes have been written, so the answer is not
                    // cut off.
                    socket->disconnectFromHost();
                });
                // The socket is still emitting its own signal here, so it is deleted later from
                // the event loop.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    // The port is known only once the constructor has started listening. The path is just a label
    // for the server, but fromTheWeb checks that it is the one requested.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(m_server.serverPort())); }
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace

class TestVideoFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the file and returns its path, so the call can be used directly as an argument. The
    // same name twice means the same path, as with whole.mp4 in each noFrame row.
    QString make(const QString &name, Spec spec)
    {
        const QString path = dir.filePath(name);
        MediaFixture::write(path, spec);
        return path;
    }

    // A one second video with a marked top-left corner, which makes a turn of the picture visible.
    static Spec marked(const QString &format = QStringLiteral("mp4"))
    {
        Spec s;
        s.format = format;
        s.videoSeconds = 1;
        s.marked = true;
        return s;
    }

private slots:
    void upright_data()
    {
        QTest::addColumn<QString>("format");
        // An invalid QVariant means that no matrix is set, which differs from a rotation of 0.
        QTest::addColumn<QVariant>("rotation"); // the track's matrix, as the media library sets it
        QTest::addColumn<QString>("tag");       // an older file's "rotate" tag, degrees clockwise
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt"); // where the frame's top-left corner ends up
        QTest::addColumn<QPoint>("greyAt");

        // The points of the other rows follow from this one. In a 160 by 120 frame a quarter turn
        // clockwise takes (x, y) to (120 - y, x), so (20, 15) becomes (105, 20) and (140, 105)
        // becomes (15, 140).
        QTest::newRow("plain") << "mp4" << QVariant() << "" << QSize(160, 120) << QPoint(20, 15) << QPoint(140, 105);
        // The matrix a phone held upright writes: shown turned a quarter clockwise.
        QTest::newRow("phone held upright") << "mp4" << QVariant(90.0) << "" << QSize(120, 160) << QPoint(105, 20)
                                            << QPoint(15, 140);
        // Here (x, y) goes to (y, 160 - x), so (20, 15) becomes (15, 140). The two points are
        // those of the row above swapped, so turning the wrong way fails both colour checks.
        QTest::newRow("turned a quarter the other way") << "mp4" << QVariant(-90.0) << "" << QSize(120, 160)
                                                        << QPoint(15, 140) << QPoint(105, 20);
        // A half turn keeps the size and takes (x, y) to (160 - x, 120 - y).
        QTest::newRow("upside down") << "mov" << QVariant(180.0) << "" << QSize(160, 120) << QPoint(140, 105)
                                     << QPoint(20, 15);
        // Expects the same result as the 90 degree matrix, reached through the tag alone.
        QTest::newRow("rotate tag only") << "matroska" << QVariant() << "90" << QSize(120, 160) << QPoint(105, 20)
                                         << QPoint(15, 140);
    }

    void upright()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, rotation);
        QFETCH(QString, tag);
        Spec spec = marked(format);
        if (rotation.isValid())
            spec.rotation = rotation.toDouble();
        if (!tag.isEmpty())
            spec.rotateTag = tag;
        // The row's name is part of the file name, so each row has its own file. The format name
        // doubles as the extension except for matroska.
        const QString path = make(QStringLiteral("%1.%2").arg(QTest::currentDataTag(), format == "matroska" ? "mkv" : format), spec);

        const QImage frame = QCoro::waitFor(VideoFrame::first(QUrl::fromLocalFile(path)));
        // Must come before the pixel checks, which need a real picture to sample.
        QVERIFY(!frame.isNull());
        QTEST(frame.size(), "size");
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, greyAt);
        // Red, not blue: the first frame shown, though the file's frames are stored reordered.
        QVERIFY2(near(frame.pixelColor(redAt), red), qPrintable(describe(frame.pixelColor(redAt))));
        // The opposite corner shows that the red is a mark in one corner and not the colour of the
        // whole frame.
        QVERIFY2(near(frame.pixelColor(greyAt), grey), qPrintable(describe(frame.pixelColor(greyAt))));
    }

    void noFrame_data()
    {
        QTest::addColumn<QString>("what");
        // No branch in noFrame handles this value, so nothing is written and the path leads to no
        // file.
        QTest::newRow("missing file") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("noise") << "noise";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("sound only") << "sound";
        QTest::newRow("song with a cover picture") << "cover";
        QTest::newRow("a picture") << "png";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a playlist naming a video") << "playlist";
        QTest::newRow("another protocol") << "concat";
        QTest::newRow("no address") << "none";
    }

    void noFrame()
    {
        // The value chooses the branch and is also the file name. Branches that need another
        // address replace url.
        QFETCH(QString, what);
        QUrl url;
        const QString path = dir.filePath(what);
        // The file is closed when the lambda returns, so its bytes are on disk before anything
        // reads them. A failed QVERIFY leaves only the lambda.
        auto writeBytes = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // A good video for the rows that cut it short or refer to it. Since it is readable by
        // itself, a null picture there comes from how it is reached.
        const QString video = make(QStringLiteral("whole.mp4"), marked());
        url = QUrl::fromLocalFile(path);
        if (what == "empty") {
            writeBytes({});
        } else if (what == "noise") {
            // The bytes are computed from their position, not drawn at random, so each run tests
            // the same content.
            QByteArray bytes(20000, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919) ^ (i >> 3));
            writeBytes(bytes);
        } else if (what == "cut") {
            QFile f(video);
            QVERIFY(f.open(QIODevice::ReadOnly));
            writeBytes(f.read(f.size() / 3));
        } else if (what == "sound") {
            // videoSeconds is left unset, so the file has sound and no picture track.
            Spec s;
            s.format = "ipod";
            s.sound.seconds = 1;
            url = QUrl::fromLocalFile(make("sound.m4a", s));
        } else if (what == "cover") {
            Spec s;
            s.format = "mp3";
            s.sound.seconds = 1;
            // The song does hold a picture, but a cover is not a frame of a video.
            s.coverArt = true;
            url = QUrl::fromLocalFile(make("song.mp3", s));
        } else if (what == "png") {
            // A valid image that could be decoded, which must still give no frame because it is
            // not a video.
            QImage picture(32, 24, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(path + ".png"));
            url = QUrl::fromLocalFile(path + ".png");
        } else if (what == "folder") {
            url = QUrl::fromLocalFile(dir.path());
        } else if (what == "playlist") {
            writeBytes("#EXTM3U\n#EXTINF:1,\n" + QFile::encodeName(video) + "\n#EXT-X-ENDLIST\n");
            url = QUrl::fromLocalFile(path + ".m3u8");
            // Renamed so that the extension also marks it as a playlist, not just the content.
            QVERIFY(QFile::rename(path, path + ".m3u8"));
        } else if (what == "concat") {
            url = QUrl(QStringLiteral("concat:") + video + QStringLiteral("|") + video);
        } else if (what == "none") {
            url = QUrl();
        }
        // The awaited and the direct call are both checked, as each must give a null picture for
        // the same address.
        QVERIFY(QCoro::waitFor(VideoFrame::first(url)).isNull());
        QVERIFY(VideoFrame::firstNow(url).isNull());
    }

    // A video on the web is read as it is, with nothing of ours added to the request.
    void fromTheWeb()
    {
        QFile f(make(QStringLiteral("web.mp4"), marked()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        WebFile web(f.readAll());
        // The server shares this thread, so the picture is awaited with the event loop running; a
        // call that blocked the thread would leave the request unanswered.
        const QImage frame = QCoro::waitFor(VideoFrame::first(web.url()));
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.size(), QSize(160, 120));
        QVERIFY(near(frame.pixelColor(20, 15), red));
        // Without a recorded request the loop below would check nothing and still pass.
        QVERIFY(!web.requests.isEmpty());
        // The reader may ask more than once, so every request is checked and not just the first.
        for (const auto &request : std::as_const(web.requests)) {
            QVERIFY(request.startsWith("GET /clip.mp4 "));
            // Header names may be written in any case, so the request is lowered before the
            // search.
            QVERIFY(!request.toLower().contains("authorization:"));
            QVERIFY(!request.toLower().contains("cookie:"));
        }
    }
};

// QImage works without a GUI application, so a core application with its event loop is enough
// here.
QTEST_GUILESS_MAIN(TestVideoFrame)
#include "tst_videoframe.moc"
