// The zip wrapper: archives made and read back, hostile entry names kept
// inside the target folder, the overwrite questions and UTF-8 names.
#include "czip.h"
#include "messageboxes.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An archive entry as writeRawArchive stores it: the name goes in unchecked, so it may hold "..",
// a leading slash or backslashes.
struct RawEntry
{
    QString name;
    QByteArray data;
    // When set, the entry is a symbolic link and data holds the path it points to, not file
    // content.
    bool link = false;
};

// An archive written entry by entry with the names exactly as given.
bool writeRawArchive(const QString &path, const QList<RawEntry> &entries)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const RawEntry &entry : entries) {
        QuaZipFile file(&zip);
        // The info is built from the name alone, with no file on disk consulted, so "../x" reaches
        // the archive unchanged.
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of the external attributes hold the Unix mode. Octal 0120777 is a
        // symbolic link with all permission bits, 0xA1FF, which becomes 0xA1FF0000; the cast comes
        // before the shift because that value does not fit a signed 32-bit int.
        if (entry.link)
            info.externalAttr = quint32(0120777) << 16;
        // A short write counts as a failure too, since write() returns the number of bytes taken,
        // or -1.
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.data) != entry.data.size())
            return false;
        file.close();
    }
    zip.close();
    // close() returns nothing, so an error while finishing the archive shows only in the zip error
    // code.
    return zip.getZipError() == 0;
}

// Makes missing parent folders first and replaces a file that is already there. A failed mkpath
// needs no check of its own, because open() then fails.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing file and an empty one both give an empty array, so comparing with non-empty text also
// proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // System and Hidden bring in broken links and dot files, so a stray entry of either kind shows
    // up in the list. Linked folders are not entered, as FollowSymlinks is not given.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets callers compare with a fixed list.
    files.sort();
    return files;
}

} // namespace

class TestCZip : public QObject
{
    Q_OBJECT

private slots:
    // Takes one CZip object through its states: not opened, where calls must fail, then creating,
    // then closed and opened again for reading.
    void addedFilesComeBackUnderTheirNames()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("one/same.txt"), "first"));
        QVERIFY(writeFile(dir.filePath("two/same.txt"), "second"));
        QVERIFY(writeFile(dir.filePath("Grüße – ñ.txt"), "utf"));
        const QString archive = dir.filePath("a.zip");

        QT_EXT::CZip zip;
        QStringList names;
        QVERIFY(!zip.addFile(dir.filePath("one/same.txt")));
        QVERIFY(!zip.listEntries(names));
        QVERIFY(!zip.extractAll(dir.filePath("out"), true, false));

        QVERIFY(zip.create(archive));
        QVERIFY(zip.addFile(dir.filePath("one/same.txt")));
        QVERIFY(zip.addFile(dir.filePath("two/same.txt")));
        QVERIFY(zip.addFile(dir.filePath("Grüße – ñ.txt")));
        // A missing file fails by itself and leaves the archive usable: the listing below still
        // has exactly the three good entries.
        QVERIFY(!zip.addFile(dir.filePath("missing.txt")));
        // A second create finishes the first archive.
        QVERIFY(zip.create(dir.filePath("b.zip")));
        zip.close();

        QVERIFY(zip.open(archive));
        QVERIFY(zip.listEntries(names));
        // Entries keep the order they were added in, without their folders, and equal names are
        // not merged.
        QCOMPARE(names, (QStringList{"same.txt", "same.txt", "Grüße – ñ.txt"}));
        // The name is stored as UTF-8, not in an 8-bit code page.
        QVERIFY(readFile(archive).contains(QStringLiteral("Grüße – ñ.txt").toUtf8()));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        QVERIFY(zip.extractAll(dir.filePath("out"), true, false));
        QCOMPARE(readFile(dir.filePath("out/Grüße – ñ.txt")), QByteArray("utf"));
        // Both "same.txt" entries land on one path. With overwriting on and asking off, the later
        // one wins without a question.
        QCOMPARE(readFile(dir.filePath("out/same.txt")), QByteArray("second"));
        QCOMPARE(boxes.count(), 0);
    }

    // Ten entries go in, eight to be refused and two to be unpacked; a refusal must not stop the
    // entries after it.
    void hostileNamesWriteNothingOutside()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("target");
        const QString outsideFile = dir.filePath("outside.txt");
        QVERIFY(writeFile(outsideFile, "keep"));
        // A link already in the target folder that points outside it.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(outsideFile, folder + "/planted"));
        // An absolute path inside the temporary folder: a write there would succeed and show in
        // the file listing, while one to /etc may fail merely for lack of rights.
        const QString rooted = dir.filePath("rooted/x");

        const QString archive = dir.filePath("hostile.zip");
        QVERIFY(writeRawArchive(archive, {{"../x", "up"},
                                          {"/etc/x", "root"},
                                          {rooted, "root2"},
                                          {"a/../../b", "up2"},
                                          {"sub\\..\\x", "back in"},
                                          {"sub\\..\\..\\x", "up3"},
                                          {"link", outsideFile.toUtf8(), true},
                                          {"planted", "through a link"},
                                          {"good.txt", "fine"},
                                          {"inner/ok.txt", "fine too"}}));

        QT_EXT::CZip zip;
        QVERIFY(zip.open(archive));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // The result is false as soon as entries were refused, although the two good files are
        // unpacked.
        QVERIFY(!zip.extractAll(folder, true, false));

        // Each refused entry is reported by its name.
        const QStringList rejected = zip.rejectedEntries();
        // Eight rows, together with the eight different names looked for below, leave no room for
        // a good entry among them.
        QCOMPARE(rejected.size(), 8);
        for (const QString &name : {QStringLiteral("../x"), QStringLiteral("/etc/x"), rooted,
                                    QStringLiteral("a/../../b"), QStringLiteral("sub\\..\\x"),
                                    QStringLiteral("sub\\..\\..\\x"),
                                    QStringLiteral("link"), QStringLiteral("planted")}) {
            // A row is the name, then a colon and a blank; including them keeps "link" from
            // matching a longer name.
            QVERIFY2(std::any_of(rejected.cbegin(), rejected.cend(),
                                 [&](const QString &row) { return row.startsWith(name + ": "); }),
                     qPrintable(name));
        }
        // Outside the target folder nothing is new or changed.
        QCOMPARE(filesBelow(dir.path()), (QStringList{"hostile.zip", "outside.txt", "target/good.txt",
                                                      "target/inner/ok.txt", "target/planted"}));
        QCOMPARE(readFile(outsideFile), QByteArray("keep"));
        QVERIFY(!QFile::exists("/etc/x"));
        // The listing would show "target/planted" for a plain file as well, so this checks that
        // the link was not replaced.
        QVERIFY(QFileInfo(folder + "/planted").isSymLink());
        QCOMPARE(readFile(folder + "/good.txt"), QByteArray("fine"));
        QCOMPARE(readFile(folder + "/inner/ok.txt"), QByteArray("fine too"));
        QCOMPARE(boxes.count(), 0);
    }

    // An answer of 0 means that none is prepared, for rows in which no question may appear.
    void existingTargets_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("kept");     // the existing file afterwards
        QTest::addColumn<bool>("newUnpacked");    // the entry after it
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("result");

        // Asking is on here, yet no question comes: it matters only when overwriting is allowed.
        // Keeping the old file still counts as success.
        QTest::newRow("overwrite off: kept without a question") << false << true << 0 << QByteArray("old") << true << 0 << true;
        QTest::newRow("overwrite without asking: replaced") << true << false << 0 << QByteArray("new") << true << 0 << true;
        QTest::newRow("asked, Yes: replaced") << true << true << int(QT_EXT::MsgYes) << QByteArray("new") << true << 1 << true;
        QTest::newRow("asked, No: kept, the rest unpacked") << true << true << int(QT_EXT::MsgNo) << QByteArray("old") << true << 1 << true;
        QTest::newRow("asked, Cancel: nothing more unpacked") << true << true << int(QT_EXT::MsgCancel) << QByteArray("old") << false << 1 << false;
    }

    void existingTargets()
    {
        QFETCH(bool, overwrite);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QByteArray, kept);
        QFETCH(bool, newUnpacked);
        QFETCH(int, questions);
        QFETCH(bool, result);

        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        QVERIFY(writeFile(folder + "/exists.txt", "old"));
        // The order matters: "fresh.txt" comes after the conflict, so its presence tells whether
        // unpacking went on after the answer.
        QVERIFY(writeRawArchive(dir.filePath("a.zip"), {{"exists.txt", "new"}, {"fresh.txt", "fresh"}}));

        QT_EXT::CZip zip;
        QVERIFY(zip.open(dir.filePath("a.zip")));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        if (answer)
            boxes.answer(answer);
        QCOMPARE(zip.extractAll(folder, overwrite, ask), result);
        QCOMPARE(readFile(folder + "/exists.txt"), kept);
        QCOMPARE(QFile::exists(folder + "/fresh.txt"), newUnpacked);
        QCOMPARE(boxes.count(), questions);
        // The last box is read only if one was shown; its text names the full target path.
        if (questions)
            QCOMPARE(boxes.last().text, folder + "/exists.txt currently exists - Do you wish to overwrite it?");
    }
};

QTEST_MAIN(TestCZip)
#include "tst_czip.moc"
