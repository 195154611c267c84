// What the app's own file dialog lists: sub-folders first, then the files the filter takes,
// sorted as people sort names; hidden entries left out; sizes in the interface language; the
// newest folder asked for wins over a read still under way.
#include "FolderList.h"
#include "Settings.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A failed QVERIFY in this helper marks the running test as failed but returns from the helper
// alone. The file is opened write-only, so an existing one is emptied first, and zero bytes leaves
// an empty file.
void touch(const QString &path, qint64 bytes = 0)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// Reads the rows in order through nameAt, so comparing the result checks the sorting as well as
// which entries are there.
QStringList names(const FolderList &list)
{
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i)
        out << list.nameAt(i);
    return out;
}
} // namespace

// The tests share one temporary folder, filled once before the first of them and only read
// afterwards, so they may run singly or in any order. An entry added to it must also be added to
// the expected lists below.
class TestFolderList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir d(m_dir.path());
        for (const auto *folder : {"Zeta", "alpha", ".hidden-folder"})
            QVERIFY(d.mkdir(QString::fromLatin1(folder)));
        // The names are given out of order on purpose: file10 before file2 shows whether digits
        // are compared as numbers, and Photo.PNG whether case matters to the sorting and the
        // patterns.
        for (const auto *file : {"file10.txt", "file2.txt", "Photo.PNG", "b.jpg", ".hidden.txt", "notes.md"})
            touch(d.filePath(QString::fromLatin1(file)));
        // The 2048 bytes are what the size test later expects to read back as "2.0 kB".
        touch(d.filePath(QStringLiteral("big.bin")), 2048);
    }

    void listsWhatTheFilterTakes_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("listed");
        // No patterns means every file is taken. Comparing plain character codes would put Zeta
        // before alpha and file10 before file2.
        QTest::newRow("everything") << QStringList()
                                    << QStringList{"alpha", "Zeta", "b.jpg", "big.bin", "file2.txt", "file10.txt",
                                                   "notes.md", "Photo.PNG"};
        // Patterns match without regard to case; folders are always there to go into.
        QTest::newRow("pictures") << QStringList{"*.png", "*.jpg"} << QStringList{"alpha", "Zeta", "b.jpg", "Photo.PNG"};
        QTest::newRow("nothing matches") << QStringList{"*.pdf"} << QStringList{"alpha", "Zeta"};
    }
    void listsWhatTheFilterTakes()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, listed);
        FolderList list;
        // The tester checks the model's signals and indexes as rows change, so it has to be
        // attached before the folder is set.
        QAbstractItemModelTester tester(&list);
        QSignalSpy loaded(&list, &FolderList::loaded);
        list.setPatterns(patterns);
        list.setFolder(QUrl::fromLocalFile(m_dir.path()));
        // The flag alone could be false before a read has begun, so a loaded signal is required
        // too. The macro runs the event loop while it waits.
        QTRY_VERIFY(!list.loading() && loaded.count() >= 1);
        QCOMPARE(names(list), listed);
        QVERIFY(!list.unreadable());
        QVERIFY(list.isFolderAt(0));
        // The last row must be a file, except where the two folders are the whole list, as in
        // "nothing matches".
        QVERIFY(!list.isFolderAt(int(listed.size()) - 1) || listed.size() == 2);
        QCOMPARE(list.urlAt(0), QUrl::fromLocalFile(m_dir.filePath(listed.first())));
    }

    // A folder asked for later wins, even when the earlier one's read comes back after it.
    void newestFolderWins()
    {
        FolderList list;
        QSignalSpy loaded(&list, &FolderList::loaded);
        list.setFolder(QUrl::fromLocalFile(m_dir.path()));
        // Called before the event loop runs again. The folder alpha is empty, so a single row in
        // the result would mean the first folder's read had won.
        list.setFolder(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("alpha"))));
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(!list.loading());
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.unreadable());
    }

    void missingFolderIsUnreadable()
    {
        FolderList list;
        QSignalSpy loaded(&list, &FolderList::loaded);
        list.setFolder(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone"))));
        // The signal comes for a failed read as well, so a caller waiting for it is not left
        // hanging.
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(list.unreadable());
        QCOMPARE(list.rowCount(), 0);
    }

    // The path bar starts at home for a folder inside it, else at "/".
    void crumbs()
    {
        FolderList list;
        // Cleaned so that the home path has the same form as the addresses it is compared with.
        const auto home = QDir::cleanPath(QDir::homePath());
        QDir().mkpath(home + QStringLiteral("/Documents/Trips"));
        list.setFolder(QUrl::fromLocalFile(home + QStringLiteral("/Documents/Trips")));
        // Read straight after setFolder, with no wait: the crumbs come from the address and not
        // from the listing. Here they are home, Documents and Trips.
        auto crumbs = list.crumbs();
        QCOMPARE(crumbs.size(), 3);
        QCOMPARE(crumbs.at(0).toMap().value("url").toUrl(), QUrl::fromLocalFile(home));
        QCOMPARE(crumbs.at(2).toMap().value("name").toString(), QStringLiteral("Trips"));
        QCOMPARE(crumbs.at(2).toMap().value("url").toUrl(), QUrl::fromLocalFile(home + QStringLiteral("/Documents/Trips")));
        QCOMPARE(list.parentFolder(), QUrl::fromLocalFile(home + QStringLiteral("/Documents")));

        // Outside home the crumbs are "/", "/usr" and "/usr/share", so the root counts as one of
        // the three.
        list.setFolder(QUrl::fromLocalFile(QStringLiteral("/usr/share")));
        crumbs = list.crumbs();
        QCOMPARE(crumbs.size(), 3);
        QCOMPARE(crumbs.at(0).toMap().value("name").toString(), QStringLiteral("/"));
        QCOMPARE(crumbs.at(1).toMap().value("url").toUrl(), QUrl::fromLocalFile(QStringLiteral("/usr")));
        // The root has nothing above it, which is told by an empty address.
        list.setFolder(QUrl::fromLocalFile(QStringLiteral("/")));
        QCOMPARE(list.parentFolder(), QUrl());
    }

    // A typed name stands for a file in the folder shown, never for a path elsewhere.
    void typedNames_data()
    {
        // An empty second column means the name is refused, and the test then expects an empty
        // address.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "report.pdf" << "report.pdf";
        QTest::newRow("spaces around") << "  report.pdf " << "report.pdf";
        QTest::newRow("arabic") << "تقرير.pdf" << "تقرير.pdf";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("a path") << "../../etc/passwd" << "";
    }
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        FolderList list;
        list.setFolder(QUrl::fromLocalFile(m_dir.path()));
        // No report.pdf exists in the folder, so a name is accepted without its file being there,
        // as saving needs.
        QCOMPARE(list.fileNamed(typed), file.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_dir.filePath(file)));
    }

    void kinds()
    {
        // The answers are 1 for a file, 2 for a folder and 0 where nothing exists or the address
        // is not a local one.
        QCOMPARE(FolderList::kindOf(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("notes.md")))), 1);
        QCOMPARE(FolderList::kindOf(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("alpha")))), 2);
        QCOMPARE(FolderList::kindOf(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none")))), 0);
        QCOMPARE(FolderList::kindOf(QUrl(QStringLiteral("https://example.com/x"))), 0);
    }

    // Sizes and dates are written in the language in force when the folder is read, not the
    // one the dialog was first made in.
    void sizesFollowTheLanguage()
    {
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        // The same call gives two texts once the setting changes, so sizeText must look the
        // language up each time and not keep the first answer.
        const auto arabic = FolderList::sizeText(2048);
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        const auto english = FolderList::sizeText(2048);
        QCOMPARE(english, QStringLiteral("2.0 kB"));
        QVERIFY2(arabic != english && arabic.contains(QChar(0x0662)), qPrintable(arabic)); // "٢"

        FolderList list;
        list.setFolder(QUrl::fromLocalFile(m_dir.path()));
        QTRY_VERIFY(!list.loading());
        // Looked up by name, so the row stays right if entries are added before it.
        const auto row = list.index(list.indexOf(QStringLiteral("big.bin")));
        QCOMPARE(list.data(row, FolderList::SizeRole).toString(), QStringLiteral("2.0 kB"));
        QCOMPARE(list.data(list.index(0), FolderList::SizeRole).toString(), QString()); // a folder
        Settings::remove(QStringLiteral("lang"));
    }
};

// The tests need an application object for the event loop. The moc output is included below
// because the Q_OBJECT class lives in this .cpp file and not in a header.
QTEST_MAIN(TestFolderList)
#include "tst_folderlist.moc"
