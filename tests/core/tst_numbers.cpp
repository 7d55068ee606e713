/*
 * Checks the number-to-text and clamping helpers against chosen values. fixed and printfFixed are
 * run under a German default locale, so a locale-dependent decimal separator would show up in the
 * text. roundedInteger must saturate, durationText must write minutes and seconds, and the
 * Sanitize helpers must replace unusable stored values. Each data-driven slot pairs an X_data
 * function that adds named, typed columns and rows with a body X that fetches those columns. The
 * names and types must match on both sides, and X runs once per row.
 */
#include "core/DurationText.h"
#include "core/NumberFormat.h"
#include "core/Sanitize.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <limits>

class NumbersTest : public QObject {
    Q_OBJECT
private slots:
    // fixed rounds halves away from zero, so 2.5 gives "3" and -2.5 gives "-3". 12.25 at one
    // decimal gives "12.3" here, where printfFixed below gives "12.2". A small negative that
    // rounds to zero prints without a sign, and NaN prints as zero.
    void fixedIsLocaleIndependentAndRoundsHalvesAway_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up") << 2.5 << 0 << "3";
        QTest::newRow("half negative") << -2.5 << 0 << "-3";
        QTest::newRow("one decimal") << 12.25 << 1 << "12.3";
        QTest::newRow("no minus zero") << -0.01 << 1 << "0.0";
        QTest::newRow("nan") << std::nan("") << 1 << "0.0";
    }
    void fixedIsLocaleIndependentAndRoundsHalvesAway()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // German writes a comma as the decimal separator, so a fixed that followed the default
        // locale would produce "12,3" and fail the row.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(NumberFormat::fixed(value, decimals), text);
        // Resets the default locale so later slots format under the C locale.
        QLocale::setDefault(QLocale::c());
    }

    // Every "%.1f" text the user sees: the exact binary value rounded as printf rounds it in the
    // C locale, whatever locale the program runs under.
    void printfFixedMatchesPrintfInTheCLocale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 12.25, 0.25 and 1.75 are exact in binary, so they are true ties and go to the even
        // digit. For 1.25 that gives 2, for 0.25 gives 2 and for 1.75 gives 8.
        QTest::newRow("exact tie goes to even") << 12.25 << 1 << "12.2";
        QTest::newRow("exact tie 0.25") << 0.25 << 1 << "0.2";
        QTest::newRow("exact tie 1.75") << 1.75 << 1 << "1.8";
        // 1.26, 0.15 and 2.675 are not exact in binary, and their stored doubles decide the
        // direction. For 0.15 and 2.675 the double lies just below the printed tie, giving 0.1 and
        // 2.67. 1310720 / 1048576 is exactly 1.25, a tie, so it gives 1.2.
        QTest::newRow("not a tie in binary") << 1.26 << 1 << "1.3";
        QTest::newRow("0.15 lies below the tie") << 0.15 << 1 << "0.1";
        QTest::newRow("zero") << 0.0 << 1 << "0.0";
        QTest::newRow("whole") << 1.0 << 1 << "1.0";
        QTest::newRow("1.25 MB of 1310720 bytes") << 1310720.0 / 1048576.0 << 1 << "1.2";
        QTest::newRow("large") << 123456789.0 << 1 << "123456789.0";
        QTest::newRow("two decimals") << 2.675 << 2 << "2.67";
        // Non-finite values come out as an em dash (U+2014) rather than printf's own text, which
        // is why the snprintf cross-check below runs only for finite values.
        QTest::newRow("nan") << std::nan("") << 1 << "\u2014";
        QTest::newRow("infinite") << double(INFINITY) << 1 << "\u2014";
    }
    void printfFixedMatchesPrintfInTheCLocale()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(NumberFormat::printfFixed(value, decimals), text);
        QLocale::setDefault(QLocale::c());
        if (std::isfinite(value)) {
            char buffer[64];
            // The * in the format takes the precision from decimals. The buffer is then compared
            // character for character with printfFixed.
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value); // the C locale here
            QCOMPARE(NumberFormat::printfFixed(value, decimals), QString::fromLatin1(buffer));
        }
    }

    void fixedWritesHugeValuesInFull_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("length");
        // Longer than a small buffer: the text must still be the number, not leftover bytes.
        QTest::newRow("1e300") << 1e300 << 2 << "10000000000000000525" << "0.00" << 304;
        // Scaling by the decimals overflows to infinity; the value itself is still finite.
        QTest::newRow("largest negative") << -std::numeric_limits<double>::max() << 15 << "-17976931348623157"
                                          << ".000000000000000" << 1 + 309 + 1 + 15;
    }
    // 1e300 has 301 integer digits; with ".00" that is 304 characters. The start string shows that
    // digits past the seventeenth follow the exact binary value rather than being zeros. The
    // largest double has 309 integer digits; with the sign, the point and 15 decimals that gives 1
    // + 309 + 1 + 15 = 326.
    void fixedWritesHugeValuesInFull()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, length);
        const QString text = NumberFormat::fixed(value, decimals);
        // Only the first or last 40 characters go into the failure message, so a 300-digit text
        // does not flood the log.
        QVERIFY2(text.startsWith(start), qPrintable(text.left(40)));
        QVERIFY2(text.endsWith(end), qPrintable(text.right(40)));
        QCOMPARE(text.size(), length);
    }

    // roundedInteger clamps to the int64_t range, so ±1e300 give max and min. -1.5 rounds away
    // from zero to -2, and NaN gives 0.
    void roundedIntegerSaturates()
    {
        QCOMPARE(NumberFormat::roundedInteger(1e300), std::numeric_limits<int64_t>::max());
        QCOMPARE(NumberFormat::roundedInteger(-1e300), std::numeric_limits<int64_t>::min());
        QCOMPARE(NumberFormat::roundedInteger(-1.5), int64_t(-2));
        QCOMPARE(NumberFormat::roundedInteger(std::nan("")), int64_t(0));
    }

    // durationText rounds half away from zero, then writes whole minutes and two-digit seconds
    // with no hours field, so 3600 s is "60:00". Negative, NaN and infinite inputs all give
    // "0:00".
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
        // 9223372036854774784 = 153722867280912913 × 60 + 4. For 2^63 and above, the text is that
        // of the int64 maximum 9223372036854775807 = 153722867280912930 × 60 + 7.
        QTest::newRow("largest below 2^63") << 9223372036854774784.0 << "153722867280912913:04";
        QTest::newRow("2^63 saturates") << 0x1p63 << "153722867280912930:07";
        QTest::newRow("huge saturates") << 1e300 << "153722867280912930:07";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QTEST(::durationText(seconds), "expected");
    }

    // Both helpers are given the fallback 1.5. Non-finite input takes the fallback, a negative
    // becomes 0 for a duration but 0.05 for a timer interval, and 1e12 is capped at 3600 by both.
    void sanitisedDurations_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("interval");
        QTest::newRow("normal") << 0.8 << 0.8 << 0.8;
        QTest::newRow("nan falls back") << std::nan("") << 1.5 << 1.5;
        QTest::newRow("infinite falls back") << double(INFINITY) << 1.5 << 1.5;
        QTest::newRow("negative") << -2.0 << 0.0 << 0.05;
        QTest::newRow("zero interval has a floor") << 0.0 << 0.0 << 0.05;
        QTest::newRow("huge is capped") << 1e12 << 3600.0 << 3600.0;
    }
    void sanitisedDurations()
    {
        QFETCH(double, stored);
        QFETCH(double, duration);
        QFETCH(double, interval);
        QCOMPARE(Sanitize::duration(stored, 1.5), duration);
        QCOMPARE(Sanitize::timerInterval(stored, 1.5), interval);
    }

    // springResponse replaces NaN with its fallback and raises -1 to 0.01. dampingFraction raises
    // -1 to 0. count gives 1 for 0 and for -5, while 8 passes through.
    void sanitisedSpringAndCount()
    {
        QCOMPARE(Sanitize::springResponse(std::nan(""), 0.42), 0.42);
        QCOMPARE(Sanitize::springResponse(-1, 0.42), 0.01);
        QCOMPARE(Sanitize::dampingFraction(-1, 0.68), 0.0);
        QCOMPARE(Sanitize::count(0, 1), int64_t(1));
        QCOMPARE(Sanitize::count(-5, 1), int64_t(1));
        QCOMPARE(Sanitize::count(8, 1), int64_t(8));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs every private slot. The .moc include
// supplies the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
