/*
 * Data-driven Qt Test checks of the colour helpers. colorFromHex is driven by text rows that pin
 * its parsing rules exactly, including odd inputs. white() and black() are checked to turn an
 * opacity into alpha, with clamping and a NaN case.
 */
#include "paint/Colors.h"

#include <QWidget>
#include <QtTest>

#include <limits>

class ColorsTest : public QObject {
    Q_OBJECT
private slots:
    // The rows expect the following. '#' is trimmed from both ends. A length other than six, such
    // as eight digits, empty text or a trailing space, gives white. Length is counted in
    // user-visible characters, so e + accent is one and each emoji is one. The six are then read
    // like strtol in base 16: leading space is skipped, a 0x or 0X prefix is accepted, and reading
    // stops at the first non-hex character.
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
        // The global-scope qualifier reaches the free function rather than this slot of the same
        // name.
        const QColor color = ::colorFromHex(text);
        // Only RGB is compared here; alpha and spec are each checked on their own, so the result
        // is always opaque and in RGB form.
        QCOMPARE(color.rgb(), expected.rgb());
        QCOMPARE(color.alpha(), 255);
        QCOMPARE(color.spec(), QColor::Rgb);
    }

    void whiteAndBlackCarryTheirOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        // 0.07 × 255 = 17.85, which rounds to 18.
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
};

QTEST_MAIN(ColorsTest)
#include "tst_colors.moc"
