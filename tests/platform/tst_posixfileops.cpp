#include "platform/linux/PosixFileOps.h"
#include "support/TrayFixture.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Result = FileOps::Result;

class PosixFileOpsTest : public QObject {
    Q_OBJECT
private slots:
    void renameNeverReplaces_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::newRow("files") << false;
        QTest::newRow("folders") << true;
    }
    void renameNeverReplaces()
    {
        QFETCH(bool, folders);
        TrayFixture fx;
        PosixFileOps ops;
        auto make = [&](const QString& path, const QByteArray& content) {
            if (folders)
                TrayFixture::write(path + "/inner", content);
            else
                TrayFixture::write(path, content);
        };
        make(fx.out("a"), "mine");
        make(fx.out("b"), "theirs");
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("b")), Result::Exists);
        const QString inner = folders ? "/inner" : "";
        QCOMPARE(TrayFixture::read(fx.out("b") + inner), QByteArray("theirs"));
        QCOMPARE(TrayFixture::read(fx.out("a") + inner), QByteArray("mine"));
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("c")), Result::Ok);
        QCOMPARE(TrayFixture::read(fx.out("c") + inner), QByteArray("mine"));
        QVERIFY(!TrayFixture::exists(fx.out("a")));
    }

    void danglingLinkCountsAsTaken()
    {
        TrayFixture fx;
        PosixFileOps ops;
        QVERIFY(::symlink("/nonexistent/target", QFile::encodeName(fx.out("dangling")).constData()) == 0);
        QVERIFY(ops.exists(fx.out("dangling")));
        QVERIFY(!ops.exists(fx.out("nothing")));
        TrayFixture::write(fx.out("a"));
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("dangling")), Result::Exists);
        QVERIFY(TrayFixture::isLink(fx.out("dangling")));
    }

    void renameAcrossFileSystemsIsReported()
    {
        TrayFixture fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/qh-fileops-XXXXXX"));
        if (!shm.isValid() || deviceOf(shm.path()) == deviceOf(fx.outside))
            QSKIP("needs /dev/shm on another file system than the temporary folder");
        PosixFileOps ops;
        TrayFixture::write(fx.out("a"), "data");
        QCOMPARE(ops.renameNoReplace(fx.out("a"), shm.filePath("a")), Result::CrossDevice);
        QCOMPARE(TrayFixture::read(fx.out("a")), QByteArray("data"));
    }

    void copyTreeKeepsLinksAndLeavesOutSpecialFiles()
    {
        TrayFixture fx;
        PosixFileOps ops;
        const QString source = fx.out("folder");
        TrayFixture::write(source + "/a.txt", "alpha");
        TrayFixture::write(source + "/sub/b.bin", QByteArray(200000, 'b'));
        ::chmod(QFile::encodeName(source + "/a.txt").constData(), 0640);
        QVERIFY(::symlink("/etc", QFile::encodeName(source + "/link-to-etc").constData()) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(source + "/fifo").constData(), 0600) == 0);

        QCOMPARE(ops.copyTree(source, fx.out("copy")), Result::Ok);
        QCOMPARE(TrayFixture::read(fx.out("copy/a.txt")), QByteArray("alpha"));
        QCOMPARE(TrayFixture::read(fx.out("copy/sub/b.bin")), QByteArray(200000, 'b'));
        QCOMPARE(QFileInfo(fx.out("copy/a.txt")).permissions(), QFileInfo(source + "/a.txt").permissions());
        QVERIFY(TrayFixture::isLink(fx.out("copy/link-to-etc")));
        QCOMPARE(QFileInfo(fx.out("copy/link-to-etc")).symLinkTarget(), QStringLiteral("/etc"));
        QVERIFY(!TrayFixture::exists(fx.out("copy/fifo")));
        // The source is untouched.
        QCOMPARE(TrayFixture::allEntries(source), (QStringList{"a.txt", "fifo", "link-to-etc", "sub"}));
    }

    void copyTreeRefusesAnExistingTargetAndATopLevelFifo()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("a"), "new");
        TrayFixture::write(fx.out("b"), "old");
        QCOMPARE(ops.copyTree(fx.out("a"), fx.out("b")), Result::Exists);
        QCOMPARE(TrayFixture::read(fx.out("b")), QByteArray("old"));
        QVERIFY(::mkfifo(QFile::encodeName(fx.out("fifo")).constData(), 0600) == 0);
        QCOMPARE(ops.copyTree(fx.out("fifo"), fx.out("fifo-copy")), Result::Failed);
    }

    void copyTreeReportsAFullDisk()
    {
        TrayFixture fx;
        SmallTmpfs small(fx.root.filePath("small"));
        if (!small.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        PosixFileOps ops;
        TrayFixture::write(fx.out("big"), QByteArray(1024 * 1024, 'x'));
        QCOMPARE(ops.copyTree(fx.out("big"), fx.root.filePath("small/big")), Result::Failed);
        QCOMPARE(TrayFixture::read(fx.out("big")).size(), 1024 * 1024);
    }

    void removeTreeRemovesALinkAsALink()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("precious/keep.txt"), "keep");
        TrayFixture::write(fx.out("victim/inner/x"), "x");
        QVERIFY(::symlink(QFile::encodeName(fx.out("precious")).constData(),
                          QFile::encodeName(fx.out("victim/inner/link")).constData()) == 0);
        QVERIFY(::symlink(QFile::encodeName(fx.out("precious")).constData(),
                          QFile::encodeName(fx.out("top-link")).constData()) == 0);

        QCOMPARE(ops.removeTree(fx.out("top-link")), Result::Ok);
        QCOMPARE(ops.removeTree(fx.out("victim")), Result::Ok);
        QVERIFY(!TrayFixture::exists(fx.out("top-link")));
        QVERIFY(!TrayFixture::exists(fx.out("victim")));
        QCOMPARE(TrayFixture::read(fx.out("precious/keep.txt")), QByteArray("keep"));
    }

    void removeTreeCanKeepWhatNoCopyCarries()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("moved/a.txt"), "a");
        TrayFixture::write(fx.out("moved/sub/b.txt"), "b");
        TrayFixture::write(fx.out("moved/plain/c.txt"), "c");
        QCOMPARE(::mkfifo(QFile::encodeName(fx.out("moved/sub/pipe")).constData(), 0600), 0);

        QCOMPARE(ops.removeTree(fx.out("moved"), FileOps::SpecialFiles::keep), Result::Failed);
        QVERIFY(TrayFixture::exists(fx.out("moved/sub/pipe")));
        QVERIFY(!TrayFixture::exists(fx.out("moved/a.txt")));
        QVERIFY(!TrayFixture::exists(fx.out("moved/sub/b.txt")));
        QVERIFY(!TrayFixture::exists(fx.out("moved/plain")));

        QCOMPARE(ops.removeTree(fx.out("moved")), Result::Ok);
        QVERIFY(!TrayFixture::exists(fx.out("moved")));
    }

    void arrivalTimeFollowsARenameNotTheContent()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("old"));
        const QDateTime past(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QFile file(fx.out("old"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
        file.close();
        const int64_t before = ops.arrivalTime(fx.out("old")).value();
        QCOMPARE(ops.renameNoReplace(fx.out("old"), fx.out("moved")), Result::Ok);
        const int64_t after = ops.arrivalTime(fx.out("moved")).value();
        QVERIFY(after >= before);
        QVERIFY(after > past.toMSecsSinceEpoch() * 1'000'000);
        QVERIFY(!ops.arrivalTime(fx.out("missing")));
    }

    void makeDirectoryIsExclusive()
    {
        TrayFixture fx;
        PosixFileOps ops;
        QCOMPARE(ops.makeDirectory(fx.out("New Folder")), Result::Ok);
        QCOMPARE(ops.makeDirectory(fx.out("New Folder")), Result::Exists);
        QCOMPARE(ops.makePrivatePath(fx.root.filePath("a/b/c")), Result::Ok);
        QCOMPARE(ops.makePrivatePath(fx.root.filePath("a/b/c")), Result::Ok);
        QCOMPARE(QFileInfo(fx.root.filePath("a/b/c")).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(ops.isDirectory(fx.root.filePath("a/b/c")));
    }
};

QTEST_GUILESS_MAIN(PosixFileOpsTest)
#include "tst_posixfileops.moc"
