// The ZIP reader against archives made in code: where the end record may be, how the central
// directory is listed, and every check a member's bytes pass before and after decoding.
#include "Zip.h"
#include "ZipWriter.h"

#include <QTest>

namespace {
const QByteArray hello = "Hello, archive. Hello, archive. Hello, archive.";

// An end record for a directory of count records starting at start.
QByteArray endRecord(quint16 count, quint32 start, quint16 commentLength = 0)
{
    // The explicit length keeps the signature at exactly four bytes.
    QByteArray out("PK\x05\x06", 4);
    out += QByteArray(4, '\0');
    // The count is written twice, for this disk and for the whole archive, low byte first as in
    // every ZIP number.
    for (quint32 v : {quint32(count), quint32(count)})
        out += char(v & 0xff), out += char(v >> 8);
    // The directory size stays 0 here, and a row below still expects an archive opened through
    // such a record to list its member.
    out += QByteArray(4, '\0');
    for (int i = 0; i < 4; ++i)
        out += char((start >> (8 * i)) & 0xff);
    out += char(commentLength & 0xff), out += char(commentLength >> 8);
    return out;
}

// The array comes in by value, so the write detaches a copy and the caller's archive stays intact
// for the next row.
QByteArray flipped(QByteArray data, qint64 at, char value)
{
    data[at] = value;
    return data;
}
} // namespace

// Qt Test runs reads() once for each row that reads_data() adds, fetching the columns by name, so
// the column names and types in the two must agree.
class TestZip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void allowanceRefusalIsTold();
};

void TestZip::reads_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("names");       // read in this order
    QTest::addColumn<QByteArrayList>("expected"); // an empty entry: nothing
    QTest::addColumn<qint64>("left");             // allowance left after the reads

    // Each row states what is left as this minus the charges it expects, so the rows hold whatever
    // the allowance is set to.
    const qint64 all = Zip::allowance;
    const ZipMember a{.name = "a.xml", .data = hello};
    const ZipMember b{.name = "b.xml", .data = "bee", .deflate = false};

    QTest::newRow("22 bytes: an empty archive") << endRecord(0, 0) << false << QStringList() << QByteArrayList() << all;
    QTest::newRow("fewer bytes") << QByteArray("PK\x05\x06", 4) << false << QStringList() << QByteArrayList() << all;
    QTest::newRow("no end record") << QByteArray(500, 'x') << false << QStringList() << QByteArrayList() << all;

    // hello is 47 bytes, so the charge is 47 + 3 + 47 + 3 = 100. The two names that are not found
    // cost nothing, and "A.XML" shows that lookup minds case.
    QTest::newRow("stored and deflated, with descriptors")
        << zipOf({a, b, {.name = "c.xml", .data = hello, .descriptor = true},
                  {.name = "d.xml", .data = "dee", .deflate = false, .descriptor = true}})
        << true << QStringList{"a.xml", "b.xml", "c.xml", "d.xml", "missing", "A.XML"}
        << QByteArrayList{hello, "bee", hello, "dee", {}, {}} << all - 2 * hello.size() - 6;

    ZipOptions longComment;
    longComment.comment = QByteArray(65535, 'c');
    QTest::newRow("a comment of 65,535 bytes") << zipOf({a}, longComment) << true << QStringList{"a.xml"}
                                               << QByteArrayList{hello} << all - hello.size();

    // The end record begins 66,000 bytes before the end: the last place looked at.
    ZipOptions reach;
    // 22 bytes of record, 65,535 of comment and 443 of filler make 66,000. The comment is already
    // as long as its 16-bit length field allows, so the rest has to be bytes after it.
    reach.comment = QByteArray(65535, 'c');
    reach.after = QByteArray(66000 - 22 - 65535, 'z');
    QTest::newRow("end record 66,000 from the end") << zipOf({a}, reach) << true << QStringList{"a.xml"}
                                                    << QByteArrayList{hello} << all - hello.size();
    // One more byte of filler, 444, moves the record just out of reach.
    reach.after += 'z';
    QTest::newRow("end record 66,001 from the end") << zipOf({a}, reach) << false << QStringList() << QByteArrayList()
                                                    << all;

    // The real end record says nothing is listed; one in the comment, nearer the end, lists a.
    {
        // The first archive is written to learn where the directory starts. The second has the
        // same member, and its comment comes after the directory, so that offset still holds when
        // it is put into the inner record.
        ZipOptions two;
        two.count = 0;
        const ZipLayout first = writeZip({a}, two);
        ZipOptions withInner;
        withInner.count = 0;
        withInner.comment = endRecord(1, quint32(first.central[0]));
        QTest::newRow("two end records: the nearest the end wins")
            << writeZip({a}, withInner).bytes << true << QStringList{"a.xml"} << QByteArrayList{hello}
            << all - hello.size();
    }
    {
        ZipOptions none;
        none.count = 0;
        QTest::newRow("0 members") << zipOf({a}, none) << false << QStringList() << QByteArrayList() << all;
    }
    {
        // central[2] is where the third directory record starts, and 'Q' there spoils its "PK"
        // signature. The fourth record is intact but is lost as well, since listing stops at the
        // first bad one.
        const ZipLayout four = writeZip({a, b, {.name = "c.xml", .data = "cee"}, {.name = "d.xml", .data = "dee"}});
        QTest::newRow("a bad third record keeps the first two")
            << flipped(four.bytes, four.central[2], 'Q') << true << QStringList{"a.xml", "b.xml", "c.xml", "d.xml"}
            << QByteArrayList{hello, "bee", {}, {}} << all - hello.size() - 3;
        // A record whose name runs past the end of the data stops the listing there too.
        QByteArray cut = four.bytes;
        // Bytes 28 and 29 of a directory record hold the name length, which becomes 0xffff, or
        // 65,535, far more than the archive has left.
        cut[four.central[1] + 28] = char(0xff);
        cut[four.central[1] + 29] = char(0xff);
        QTest::newRow("a name past the end") << cut << true << QStringList{"a.xml", "b.xml"}
                                             << QByteArrayList{hello, {}} << all - hello.size();
    }
    // The byte 0xff cannot occur in UTF-8, so the name is found under U+FFFD in its place. The
    // escape ends before the 'n', which is no hex digit.
    QTest::newRow("a name that is not UTF-8")
        << zipOf({{.name = "bad\xffname.xml", .data = "x", .deflate = false}}) << true
        << QStringList{QStringLiteral("bad\uFFFDname.xml")} << QByteArrayList{"x"} << all - 1;
    QTest::newRow("a later record of the same name wins")
        << zipOf({a, {.name = "a.xml", .data = "second", .deflate = false}}) << true << QStringList{"a.xml"}
        << QByteArrayList{"second"} << all - 6;

    // A member of size 0 reads as nothing, not as an empty array, and costs nothing.
    QTest::newRow("size 0") << zipOf({{.name = "e.xml", .data = "", .deflate = false}, b}) << true
                            << QStringList{"e.xml", "b.xml"} << QByteArrayList{{}, "bee"} << all - 3;
    // The first is charged its stated 50,000,000 although its stream holds one byte. The second no
    // longer fits, so it is refused at no cost, and the 3 bytes of b.xml still go through.
    QTest::newRow("over the allowance, then a smaller one")
        << zipOf({{.name = "big", .data = "x", .full = 50'000'000}, {.name = "bigger", .data = "y", .full = 40'000'000}, b})
        << true << QStringList{"big", "bigger", "b.xml"} << QByteArrayList{{}, {}, "bee"} << all - 50'000'003;
    // A refusal leaves the allowance untouched, so the member after it can still be read.
    QTest::newRow("beyond everything at once")
        << zipOf({{.name = "huge", .data = hello, .full = 80'000'001}, a}) << true << QStringList{"huge", "a.xml"}
        << QByteArrayList{{}, hello} << all - hello.size();
    // The stated size is 57 and the stream yields 47, so nothing is returned but all 57 are
    // charged.
    QTest::newRow("a short DEFLATE stream is still charged")
        << zipOf({{.name = "short", .data = hello, .full = quint32(hello.size() + 10)}}) << true << QStringList{"short"}
        << QByteArrayList{{}} << all - hello.size() - 10;
    QTest::newRow("a longer DEFLATE stream is cut to its size")
        << zipOf({{.name = "long", .data = hello, .full = 5}}) << true << QStringList{"long"}
        << QByteArrayList{"Hello"} << all - 5;
    // In the first byte, 0xff, the block type bits are 11, which DEFLATE reserves, so decoding
    // fails at once. The charge has been made by then.
    QTest::newRow("not DEFLATE at all")
        << zipOf({{.name = "junk", .data = hello, .body = QByteArray(20, '\xff')}}) << true << QStringList{"junk"}
        << QByteArrayList{{}} << all - hello.size();
    // Neither method can be decoded here, yet both members are charged: 2 * 47 = 94.
    QTest::newRow("methods 12 and 14")
        << zipOf({{.name = "bz", .data = hello, .method = 12}, {.name = "lzma", .data = hello, .method = 14}}) << true
        << QStringList{"bz", "lzma"} << QByteArrayList{{}, {}} << all - 2 * hello.size();
    // Stored low byte first, this value begins with 'Q' where "PK" should be. The check comes
    // before the charge, so only the 3 bytes of b.xml are spent.
    QTest::newRow("a wrong local signature")
        << zipOf({{.name = "w", .data = hello, .localSignature = 0x04034b51}, b}) << true << QStringList{"w", "b.xml"}
        << QByteArrayList{{}, "bee"} << all - 3;
    {
        // Bytes 42 to 45 of a directory record hold the local header offset. Setting the first and
        // last gives about 0x7f0000f0, beyond the archive but still positive as a signed 32-bit
        // number.
        const ZipLayout shifted = writeZip({a, b});
        QByteArray pointing = shifted.bytes;
        pointing[shifted.central[0] + 42] = char(0xf0); // local header offset into nowhere
        pointing[shifted.central[0] + 45] = char(0x7f);
        QTest::newRow("a local header offset out of bounds") << pointing << true << QStringList{"a.xml", "b.xml"}
                                                            << QByteArrayList{{}, "bee"} << all - 3;
    }
    QTest::newRow("packed past the end")
        << zipOf({{.name = "p", .data = hello, .deflate = false, .packed = 100'000}}) << true << QStringList{"p"}
        << QByteArrayList{{}} << all;
    QTest::newRow("packed 0") << zipOf({{.name = "p", .data = hello, .packed = 0}}) << true << QStringList{"p"}
                              << QByteArrayList{{}} << all;
    // A stored member gives what it is charged: one that says it is smaller than its bytes
    // would give more than the allowance counts.
    QTest::newRow("stored: sizes that disagree give nothing and cost nothing")
        << zipOf({{.name = "s", .data = hello, .deflate = false, .full = 3},
                  {.name = "t", .data = "abc", .deflate = false, .full = 1000}, b})
        << true << QStringList{"s", "t", "b.xml"} << QByteArrayList{{}, {}, "bee"} << all - 3;
    // Members share no bytes: records pointing at one local header, or data running into the
    // next member, are not listed at all.
    QTest::newRow("records sharing one local header")
        << zipOf({{.name = "one", .data = hello, .deflate = false}, {.name = "two", .localOf = 0},
                  {.name = "three", .localOf = 0}, b})
        << true << QStringList{"one", "two", "three", "b.xml"} << QByteArrayList{{}, {}, {}, "bee"} << all - 3;
    // With every record dropped nothing is left to list, so the archive does not open, just as
    // with 0 members.
    QTest::newRow("only records sharing one local header")
        << zipOf({{.name = "one", .data = hello, .deflate = false}, {.name = "two", .localOf = 0}}) << false
        << QStringList() << QByteArrayList() << all;
    // The stated 60 packed bytes reach into a.xml, and both members of the overlap are dropped,
    // not just the one that ran over.
    QTest::newRow("data running into the next member")
        << zipOf({{.name = "into", .data = hello, .packed = 60}, a, b}) << true << QStringList{"into", "a.xml", "b.xml"}
        << QByteArrayList{{}, {}, "bee"} << all - 3;
    QTest::newRow("bytes before the archive")
        << [&] {
               ZipOptions before;
               before.before = QByteArray(100, 'x');
               return zipOf({b}, before);
           }()
        << true << QStringList{"b.xml"} << QByteArrayList{"bee"} << all - 3;
}

void TestZip::reads()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, opens);
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, expected);
    QFETCH(qint64, left);

    // All names of a row are read through this one reader, so the charges add up and the order of
    // the names matters.
    auto zip = Zip::open(archive);
    // Rows that should not open end here, before the reader is used, so their last column is not
    // compared.
    QCOMPARE(zip.has_value(), opens);
    if (!zip)
        return;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto got = zip->file(names[i]);
        // An empty entry demands no value at all: a returned empty array would fail. names and
        // expected must be equally long, as one index serves both.
        if (expected[i].isEmpty())
            QVERIFY2(!got, qPrintable(names[i]));
        else
            QCOMPARE(got.value_or(QByteArray("<nothing>")), expected[i]);
    }
    QCOMPARE(zip->left(), left);
}

// The reader can tell "more than the archive may give" from a damaged member, so the document
// reader can say the file is too big.
void TestZip::allowanceRefusalIsTold()
{
    // "short" is damaged, with one byte where five are stated, and is read before "big" so that
    // the flag is seen still unset after an ordinary failure.
    auto zip = Zip::open(zipOf({{.name = "small", .data = "x", .full = 1}, {.name = "big", .data = "y", .full = 80'000'001},
                                {.name = "short", .data = "z", .full = 5}}));
    QVERIFY(zip);
    QVERIFY(zip->file(QStringLiteral("small")));
    QVERIFY(!zip->file(QStringLiteral("short")));
    QVERIFY(!zip->overAllowance());
    QVERIFY(!zip->file(QStringLiteral("big")));
    QVERIFY(zip->overAllowance());
}

// The test class is declared in a .cpp, so the moc output has to be included here, after the
// class. No GUI application is created.
QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
