#include "paint/Colors.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <limits>

class ViewHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor white(255, 255, 255);
        const QColor accent(10, 132, 255);
        QTest::newRow("with hash") << "#0A84FF" << accent;
        QTest::newRow("without hash") << "0A84FF" << accent;
        QTest::newRow("lower case") << "#0a84ff" << accent;
        QTest::newRow("hashes at both ends") << "###0A84FF##" << accent;
        QTest::newRow("short form") << "#FFF" << white;
        QTest::newRow("with alpha") << "#0A84FFCC" << white;
        QTest::newRow("empty") << "" << white;
        QTest::newRow("only hash") << "#" << white;
        QTest::newRow("no hex digits") << "ZZZZZZ" << QColor(0, 0, 0);
        QTest::newRow("five digits then a letter") << "12345G" << QColor(0x01, 0x23, 0x45);
        QTest::newRow("0x prefix counts as two characters") << "0x1234" << QColor(0x00, 0x12, 0x34);
        QTest::newRow("upper-case prefix") << "#0XABCD" << QColor(0x00, 0xAB, 0xCD);
        QTest::newRow("leading space is skipped") << " 0A84F" << QColor(0x00, 0xA8, 0x4F);
        QTest::newRow("trailing space counts") << "0A84FF " << white;
        QTest::newRow("hash inside stays") << "0A#4FF" << QColor(0x00, 0x00, 0x0A);
        // "e" with a combining accent is one character: six characters, scan stops at the accent.
        QTest::newRow("combining mark") << QString::fromUtf8("0A84Fe\u0301") << QColor(0x0A, 0x84, 0xFE);
        QTest::newRow("six emoji") << QString::fromUtf8("\U0001F44D\U0001F44D\U0001F44D\U0001F44D\U0001F44D\U0001F44D")
                                   << QColor(0, 0, 0);
        QTest::newRow("full-width digits are not hex") << QString::fromUtf8("\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16")
                                                       << QColor(0, 0, 0);
    }
    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = ::colorFromHex(text);
        QCOMPARE(color.rgb(), expected.rgb());
        QCOMPARE(color.alpha(), 255);
        QCOMPARE(color.spec(), QColor::Rgb);
    }

    void whiteAndBlackCarryTheirOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("outline") << 0.07 << 18;
        QTest::newRow("opaque") << 1.0 << 255;
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("above one clamps") << 2.5 << 255;
        QTest::newRow("below zero clamps") << -1.0 << 0;
        QTest::newRow("not a number is transparent") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void whiteAndBlackCarryTheirOpacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        QCOMPARE(white(opacity).rgba(), qRgba(255, 255, 255, alpha));
        QCOMPARE(black(opacity).rgba(), qRgba(0, 0, 0, alpha));
    }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("negative zero") << -0.0 << "0:00";
        QTest::newRow("59.4") << 59.4 << "0:59";
        QTest::newRow("59.5 rounds up") << 59.5 << "1:00";
        QTest::newRow("2.5 rounds away from zero") << 2.5 << "0:03";
        QTest::newRow("61") << 61.0 << "1:01";
        QTest::newRow("an hour has no hours part") << 3600.0 << "60:00";
        QTest::newRow("negative") << -1.0 << "0:00";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0:00";
        QTest::newRow("infinity") << infinity << "0:00";
        QTest::newRow("minus infinity") << -infinity << "0:00";
        QTest::newRow("largest below 2^63") << 9223372036854774784.0 << "153722867280912913:04";
        QTest::newRow("2^63 saturates") << 0x1p63 << "153722867280912930:07";
        QTest::newRow("huge saturates") << 1e300 << "153722867280912930:07";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QTEST(::durationText(seconds), "expected");
    }

    void displayUUIDIsStableUpperCaseAndNameBased()
    {
        const ScreenIdentity dell{"DEL", "DELL U2720Q", "ABC123", "DP-1"};
        const std::optional<QString> id = displayUUID(dell);
        QVERIFY(id);
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(*id)
                    .hasMatch());
        QCOMPARE(displayUUID(dell), id);

        ScreenIdentity movedPort = dell;
        movedPort.connectorName = "HDMI-1";
        QCOMPARE(displayUUID(movedPort), id); // the serial identifies it

        ScreenIdentity otherSerial = dell;
        otherSerial.serialNumber = "ABC124";
        QVERIFY(displayUUID(otherSerial) != id);

        // Without a serial (no EDID, as under Xvfb) the connector tells identical displays apart.
        const ScreenIdentity left{"", "", "", "DP-1"};
        const ScreenIdentity right{"", "", "", "DP-2"};
        QVERIFY(displayUUID(left));
        QVERIFY(displayUUID(left) != displayUUID(right));

        QCOMPARE(displayUUID(ScreenIdentity{}), std::nullopt);
        QCOMPARE(displayUUID(static_cast<const QScreen*>(nullptr)), std::nullopt);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("connector");
        QTest::addColumn<QString>("expected");
        const struct {
            const char* row;
            const char* manufacturer;
            const char* model;
            const char* connector;
            const char* expected;
        } rows[] = {
            {"maker and model", "Lenovo Group Limited", "P27h-20", "DP-1", "Lenovo Group Limited P27h-20"},
            {"the model names its maker", "Dell Inc.", "DELL U2720Q", "DP-1", "DELL U2720Q"},
            {"model only", "", " U2720Q ", "DP-1", "U2720Q"},
            {"maker only", "Samsung Electric Company", "", "HDMI-1", "Samsung Electric Company"},
            {"nothing but the connector (Xvfb)", "", "", "screen", "screen"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.row) << QString(row.manufacturer) << QString(row.model) << QString(row.connector)
                                   << QString(row.expected);
    }
    void displayNames()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, connector);
        QTEST(displayName(ScreenIdentity{manufacturer, model, "SERIAL", connector}), "expected");
    }

    void realScreenGivesTheSameTextOnEveryCall()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const std::optional<QString> id = displayUUID(screen);
        QCOMPARE(displayUUID(screen), id);
        // The offscreen platform's screen reports no name at all and so has no identifier.
        if (id)
            QCOMPARE(id->size(), 36);
    }

    void accentIsInheritedUnlessSetBelow()
    {
        QWidget window;
        auto* panel = new QWidget(&window);
        auto* card = new QWidget(panel);
        auto* label = new QWidget(card);
        QCOMPARE(islandAccent(label), QColor(10, 132, 255));
        QCOMPARE(islandAccent(nullptr), defaultIslandAccent());

        const QColor red(255, 0, 0), green(0, 255, 0);
        QVERIFY(setIslandAccent(&window, red));
        QCOMPARE(islandAccent(label), red);
        QVERIFY(setIslandAccent(card, green));
        QCOMPARE(islandAccent(label), green);
        QCOMPARE(islandAccent(card), green);
        QCOMPARE(islandAccent(panel), red);
        QVERIFY(!setIslandAccent(card, green)); // the same colour again is no change
    }
};

QTEST_MAIN(ViewHelpersTest)
#include "tst_colors.moc"
