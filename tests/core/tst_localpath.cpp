// Paths that keep every byte of a file name, valid UTF-8 or not.

#include "core/LocalPath.h"

#include <QtTest>

class LocalPathTest : public QObject {
    Q_OBJECT
private slots:
    void everyNameGoesBackToItsBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("notes.txt") << QStringLiteral("notes.txt");
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe6\x97\xa5.txt") << QStringLiteral("caf\u00e9 \u65e5.txt");
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("\U0001F600");
        // U+10080: its low surrogate looks like a held byte, but belongs to the character.
        QTest::newRow("low surrogate of a pair")
            << QByteArray("\xf0\x90\x82\x80\xe9") << QStringLiteral("\U00010080\uFFFD");
        QTest::newRow("latin-1") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\uFFFD.txt");
        QTest::newRow("bytes that start nothing") << QByteArray("\xff\xfe") << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("cut short") << QByteArray("a\xe6\x97") << QStringLiteral("a\uFFFD\uFFFD");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
        QTest::newRow("stray continuation") << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz");
    }
    void everyNameGoesBackToItsBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QByteArray bytes = "/tmp/tray/" + name;
        const QString path = LocalPath::fromBytes(bytes);
        QCOMPARE(LocalPath::toBytes(path), bytes);
        QCOMPARE(LocalPath::shown(path), QStringLiteral("/tmp/tray/") + shown);

        // The URL carries the same bytes, and gives the same path back.
        const QUrl url = LocalPath::toUrl(path);
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toEncoded(), "file://" + bytes.toPercentEncoding("/"));
        QCOMPARE(LocalPath::fromUrl(url), path);
        QCOMPARE(LocalPath::fromUrl(QUrl::fromEncoded(url.toEncoded())), path);

        // A valid name is the string Qt makes of it, with Qt's own URL.
        if (!shown.contains(QChar::ReplacementCharacter)) {
            QCOMPARE(path, QString::fromUtf8(bytes));
            QCOMPARE(url, QUrl::fromLocalFile(path));
        }
    }

    void onlyLocalFileUrlsNamePaths()
    {
        QCOMPARE(LocalPath::fromUrl(QUrl(QStringLiteral("https://example.com/a"))), QString());
        QCOMPARE(LocalPath::fromUrl(QUrl()), QString());
        QCOMPARE(LocalPath::fromUrl(QUrl::fromLocalFile(QStringLiteral("/a b/\u00e9"))), QStringLiteral("/a b/\u00e9"));
    }
};

QTEST_GUILESS_MAIN(LocalPathTest)
#include "tst_localpath.moc"
