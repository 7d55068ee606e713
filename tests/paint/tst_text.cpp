/*
 * Exercises the text helpers. The cases cover font resolution at fractional pixel sizes, metrics
 * and drawing scale, reducing outside text to one line, eliding by width, bounding by grapheme
 * clusters and lines while stripping bidi controls, the kept TextLine, and digits in equal cells.
 * Most drawing cases paint into a transparent ARGB image whose logical DPI comes from imageAtDpi.
 * They then scan its alpha channel to measure where ink landed. initTestCase registers the font
 * family once, before any case builds a font through Fonts::ui, so every later case depends on
 * that registration succeeding.
 */
#include "paint/Fonts.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

/// An image whose logical DPI is `dpi`, as a screen of that DPI would give its widgets.
QImage imageAtDpi(double dpi, QSize size = QSize(200, 60))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // One inch is 0.0254 m, so 96 dpi gives 96 / 0.0254 ≈ 3779.5, stored as 3780 whole dots per
    // meter; fractionalPixelSizesSurvive checks that the logical DPI reads back as the whole
    // input.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are not initialised, so the fill is needed before scanning: after it,
    // any nonzero alpha is ink the test drew.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class TextTest : public QObject {
    Q_OBJECT
private slots:
    // Every case resolves its fonts through Fonts, so a failed registration stops the run here
    // rather than letting later cases measure a fallback face.
    void initTestCase() { QVERIFY(Fonts::registerInter()); }

    void interResolvesInEveryWeight_data()
    {
        // Each row pairs a weight with the style name the resolved face must report.
        QTest::addColumn<Fonts::Weight>("weight");
        QTest::addColumn<QString>("style");
        QTest::newRow("regular") << Fonts::Weight::regular << "Regular";
        QTest::newRow("medium") << Fonts::Weight::medium << "Medium";
        QTest::newRow("semibold") << Fonts::Weight::semibold << "Semi Bold";
        QTest::newRow("bold") << Fonts::Weight::bold << "Bold";
    }
    void interResolvesInEveryWeight()
    {
        QFETCH(Fonts::Weight, weight);
        QFETCH(QString, style);
        // QFontInfo describes the face actually matched rather than the one requested, so a silent
        // fallback to another family fails the comparison.
        const QFontInfo info(Fonts::ui(14, weight));
        QCOMPARE(info.family(), QStringLiteral("Inter"));
        QCOMPARE(Fonts::family(), QStringLiteral("Inter"));
        QCOMPARE(info.weight(), int(Fonts::qtWeight(weight)));
        // Spaces are dropped from both sides, so a face reporting "SemiBold" still matches the
        // row's "Semi Bold".
        QCOMPARE(QString(info.styleName()).remove(u' '), QString(style).remove(u' '));
    }

    void fractionalPixelSizesSurvive_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("dpi");
        QTest::newRow("11.5 at 96 dpi") << 11.5 << 96.0;
        QTest::newRow("9.5 at 96 dpi") << 9.5 << 96.0;
        QTest::newRow("18 at 96 dpi") << 18.0 << 96.0;
        QTest::newRow("11.5 at 120 dpi") << 11.5 << 120.0;
        QTest::newRow("12.5 at 144 dpi") << 12.5 << 144.0;
    }
    void fractionalPixelSizesSurvive()
    {
        QFETCH(double, pixels);
        QFETCH(double, dpi);
        const QImage target = imageAtDpi(dpi);
        QCOMPARE(target.logicalDpiY(), int(dpi));
        const QFont font = Fonts::ui(pixels, Fonts::Weight::regular, &target);
        // Pixels map to points as pixels × 72 / dpi: 11.5 px at 120 dpi is 6.9 pt, and 6.9 × 120 /
        // 72 gives 11.5 back.
        QVERIFY(std::abs(font.pointSizeF() * dpi / 72 - pixels) < 1e-9);
        const TextMetrics metrics(font, &target);
        // TextMetrics must report the requested fractional size, not a rounded one.
        QVERIFY(std::abs(metrics.pixelSize() - pixels) < 1e-9);
        // Qt loads the face at whole pixels; the text is drawn so that it still spans `pixels`.
        const double effective = QRawFont::fromFont(QFont(metrics.drawingFont(), &target)).pixelSize() * metrics.drawingScale();
        QVERIFY2(std::abs(effective - pixels) < 0.01, qPrintable(QString::number(effective)));
        const QString sample = QStringLiteral("Your notch, alive");
        // A 100 px reference shows whether width scales linearly with size: at 11.5 px the
        // sample's advance must be within 0.002 of 0.115 of the reference.
        const double reference = TextMetrics(Fonts::ui(100, Fonts::Weight::regular, &target), &target).horizontalAdvance(sample);
        QVERIFY2(std::abs(metrics.horizontalAdvance(sample) / reference - pixels / 100) < 0.002,
                 qPrintable(QString::number(metrics.horizontalAdvance(sample))));
    }

    void paintedTextHasTheFractionalSize()
    {
        // The drawn line's ink spans in proportion to the size: 11.5 px is half of 23 px, where a
        // face rounded to 12 px would be two pixels wider over this line.
        auto inkWidth = [](double pixels) {
            // Each measurement paints a single line into its own fresh image, so earlier draws
            // cannot add ink.
            QImage image = imageAtDpi(96, QSize(400, 60));
            QPainter painter(&image);
            drawTextLine(painter, QRectF(0, 0, 400, 60), QStringLiteral("HHHHHHHH"), Fonts::ui(pixels), Qt::white,
                         Qt::ElideNone);
            painter.end();
            // Starting left at the width and right at -1 means an image with no ink yields a
            // negative width.
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Only pixels more than half covered count, so antialiased fringes do not
                    // widen the measured span.
                    if (qAlpha(image.pixel(x, y)) > 127) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            return right - left + 1;
        };
        const int half = inkWidth(11.5), whole = inkWidth(23);
        // Half the size must give half the ink, within 2 px: 11.5 px against 23 px.
        QVERIFY2(std::abs(2 * half - whole) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(half).arg(whole)));
        // A face rounded up to 12 px would be at least 2 px wider, which separates a truly
        // fractional size from a rounded one.
        QVERIFY(inkWidth(12) - half >= 2);
    }

    void outsideTextIsOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("newline") << "Track\nTitle" << "Track Title";
        // Each break character becomes its own space and runs are not collapsed, so "\r\n" yields
        // two spaces.
        QTest::newRow("windows line end") << "A\r\nB" << "A  B";
        QTest::newRow("tab") << "A\tB" << "A B";
        // The Unicode line and paragraph separators count as breaks just like newline.
        QTest::newRow("line separator") << QStringLiteral("A\u2028B\u2029C") << "A B C";
        QTest::newRow("next line") << QStringLiteral("A\u0085B") << "A B";
        // Markup and ampersands pass through unchanged; the text is never read as rich text.
        QTest::newRow("markup stays text") << "<b>bold</b> & more" << "<b>bold</b> & more";
        QTest::newRow("empty") << "" << "";
    }
    void outsideTextIsOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(singleLineText(text), line);
    }

    void longTextIsElidedToItsWidth()
    {
        const QFont font = Fonts::ui(12.5);
        const QString title = QStringLiteral("A very long track title that will not fit in the space");
        // A width of 120 px forces the long title to be cut.
        const QString cut = elidedLine(title, font, 120);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QVERIFY(TextMetrics(font).horizontalAdvance(cut) <= 120);
        QCOMPARE(elidedLine(QStringLiteral("Short"), font, 120), QStringLiteral("Short"));
        // With ElideNone the text comes back whole even though it is wider than the given width.
        QCOMPARE(elidedLine(title, font, 120, Qt::ElideNone), title);
        // Line breaks are flattened to spaces before measuring, so two lines become one.
        QVERIFY(elidedLine(QStringLiteral("Two\nlines"), font, 500) == QStringLiteral("Two lines"));
        // A negative width leaves at most one character, the ellipsis or nothing.
        QVERIFY(elidedLine(title, font, -5).size() <= 1);
    }

    // One line at most, cut at its end: the first line, and an ellipsis whenever more follows.
    void firstLineIsShownCutAtItsEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("fits") << "Short" << 500.0 << "Short";
        // An ellipsis is added whenever more text follows the first line, even when that line fits
        // the width.
        QTest::newRow("more lines") << "First line\nsecond" << 500.0 << "First line" + ellipsis;
        // The cut lands before the carriage return, so no stray space or control character is left
        // before the ellipsis.
        QTest::newRow("carriage return") << "First\r\nsecond" << 500.0 << "First" + ellipsis;
        QTest::newRow("paragraph separator") << QStringLiteral("One\u2029Two") << 500.0 << "One" + ellipsis;
        // An empty first line with more after it shows only the ellipsis.
        QTest::newRow("empty first line") << "\nsecond" << 500.0 << ellipsis;
        QTest::newRow("markup stays text") << "<img src=\"/tmp/x.png\">" << 500.0 << "<img src=\"/tmp/x.png\">";
        // A tab inside the first line is flattened to a space, as singleLineText does.
        QTest::newRow("tab in the line") << "A\tB" << 500.0 << "A B";
    }
    void firstLineIsShownCutAtItsEnd()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QString, shown);
        QCOMPARE(elidedFirstLine(text, Fonts::ui(12.5), width), shown);
    }

    void longFirstLineIsCutToItsWidth()
    {
        const QFont font = Fonts::ui(12.5);
        const QString ellipsis(QChar(0x2026));
        const QString text = QStringLiteral("A first line far too long to fit the little room it gets\nand more");
        const QString cut = elidedFirstLine(text, font, 120);
        QVERIFY2(cut.endsWith(ellipsis) && !cut.contains(u'\n'), qPrintable(cut));
        QVERIFY(TextMetrics(font).horizontalAdvance(cut) <= 120);
        // Dropping the ellipsis must leave a prefix of the original text, so nothing was rewritten
        // before the cut.
        QVERIFY(text.startsWith(cut.chopped(1)));
        // A label's own metrics cut the same way.
        const QFontMetricsF metrics(font);
        // The overload taking QFontMetricsF measures with a label's own metrics and must agree on
        // the rules.
        const QString labelCut = elidedFirstLine(text, metrics, 120);
        QVERIFY(labelCut.endsWith(ellipsis) && metrics.horizontalAdvance(labelCut) <= 120);
        // A negative width leaves at most one character here as well.
        QVERIFY(elidedFirstLine(QStringLiteral("a\nb"), metrics, -3).size() <= 1);
    }

    // Cut after whole grapheme clusters (a letter with its marks, a surrogate pair, an emoji
    // sequence, a flag), by characters and by lines, and marked where cut.
    void drawnTextKeepsWholeClustersWithinItsBound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("drawn");
        const QString ellipsis(QChar(0x2026));
        // The maximum int for lines means only the character bound applies in those rows.
        const int anyLines = std::numeric_limits<int>::max();
        QTest::newRow("fits") << "Short" << 10 << anyLines << "Short";
        QTest::newRow("exactly fits") << "Short" << 5 << anyLines << "Short";
        // The bound counts only kept characters; the ellipsis is added beyond it, so "abcde" plus
        // the ellipsis is six.
        QTest::newRow("cut") << "abcdefgh" << 5 << anyLines << "abcde" + ellipsis;
        // The e and its combining mark occupy positions five and six, so the whole cluster would
        // pass the bound of 5 and is dropped, leaving "abcd".
        QTest::newRow("mark at the cut") << QStringLiteral("abcde\u0301f") << 5 << anyLines << "abcd" + ellipsis;
        // Characters are counted in UTF-16 units: "ab" plus the two-unit emoji is 4, over the
        // bound of 3.
        QTest::newRow("surrogate pair at the cut")
            << QStringLiteral("ab\U0001F600c") << 3 << anyLines << "ab" + ellipsis;
        // "a", the thumb and the tone modifier take 5 units as one cluster, over the bound of 4.
        QTest::newRow("skin tone at the cut")
            << QStringLiteral("a\U0001F44D\U0001F3FDb") << 4 << anyLines << "a" + ellipsis;
        // Each regional indicator takes two units, so the first flag ends at 4, within 6, and the
        // second would end at 8.
        QTest::newRow("flag at the cut") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7") << 6 << anyLines
                                         << QStringLiteral("\U0001F1E9\U0001F1EA") + ellipsis;
        // The joined sequence is 8 units, so with the x it would end at 9, past the bound of 6.
        QTest::newRow("joined family at the cut")
            << QStringLiteral("x\U0001F468\u200D\U0001F469\u200D\U0001F467y") << 6 << anyLines << "x" + ellipsis;
        // A first cluster longer than the whole bound is cut inside the cluster: Z and three marks
        // fill the 4 units.
        QTest::newRow("one cluster longer than the bound")
            << "Z" + QString(10, QChar(0x0301)) << 4 << anyLines << "Z" + QString(3, QChar(0x0301)) + ellipsis;
        // The line bound keeps the break between the kept lines and puts the ellipsis where the
        // third line would start.
        QTest::newRow("lines") << "one\ntwo\nthree" << 100 << 2 << "one\ntwo" + ellipsis;
        // "\r\n" is kept whole between kept lines.
        QTest::newRow("windows lines") << "a\r\nb\r\nc" << 100 << 2 << "a\r\nb" + ellipsis;
        // The line separator ends a line, so a bound of one line stops before it.
        QTest::newRow("separator lines") << QStringLiteral("a\u2028b\u2029c") << 100 << 1 << "a" + ellipsis;
        // Exactly the allowed number of lines needs no ellipsis.
        QTest::newRow("as many lines as allowed") << "a\nb" << 100 << 2 << "a\nb";
        // The break just past the cut is dropped and the ellipsis follows the last kept character.
        QTest::newRow("line break at the cut") << "abc\ndef" << 3 << anyLines << "abc" + ellipsis;
        // The right-to-left override is removed, so the text shows in stored order.
        QTest::newRow("override removed") << QStringLiteral("abc\u202ETXT.exe") << 100 << anyLines << "abcTXT.exe";
        QTest::newRow("every embedding and isolate removed")
            << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069") << 100 << anyLines
            << "abcdefgh";
        // Left-to-right and right-to-left marks are not embeddings or isolates, so they stay.
        QTest::newRow("direction marks stay")
            << QStringLiteral("\u200F\u05D0\u200E1") << 100 << anyLines << QStringLiteral("\u200F\u05D0\u200E1");
        // The override still counts toward the bound (a, b, override, c make 4) and is removed
        // only after the cut, which leaves "abc".
        QTest::newRow("removed after the cut") << QStringLiteral("ab\u202Ecdef") << 4 << anyLines << "abc" + ellipsis;
        QTest::newRow("empty") << "" << 10 << 1 << "";
    }
    void drawnTextKeepsWholeClustersWithinItsBound()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, lines);
        QFETCH(QString, drawn);
        QCOMPARE(drawnText(text, TextBound{characters, lines}), drawn);
    }

    void theOneLineBoundCoversTheWidestLine()
    {
        // No line is wider than the settings window (760 points), which is wider than the
        // island; filled with the narrowest printing glyph at the smallest size drawn, the bound
        // still runs past its end.
        const double narrowest = TextMetrics(Fonts::ui(9)).horizontalAdvance(QStringLiteral("."));
        QVERIFY2(TextBound::line().characters * narrowest > 760, qPrintable(QString::number(narrowest)));
    }

    // Outside text too long to lay out, or that would reorder itself, as every drawing helper
    // shows it: cut with an ellipsis after whole letters, and in the order it is stored.
    void hostileTextIsDrawnBoundedAndInStoredOrder_data()
    {
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // empty: cut with an ellipsis
        // 1 << 20 gives 1,048,576 copies of one letter.
        const QString wide(1 << 20, u'W');
        const QString disguised = QStringLiteral("abc\u202ETXT.exe");
        const QString isolated = QStringLiteral("\u2067Sam\u2069's \u202BPhone\u202C");
        const char* helpers[] = {"elidedLine", "elidedFirstLine", "label's elidedFirstLine", "drawTextLine",
                                 "TextLine"};
        // Every one of the five helpers gets all four texts; the helper index picks the call in
        // the switch below.
        for (int helper = 0; helper < 5; ++helper) {
            QTest::addRow("%s, a megabyte of one wide letter", helpers[helper]) << helper << wide << QString();
            QTest::addRow("%s, a megabyte of marks", helpers[helper])
                << helper << "Z" + QString(500000, QChar(0x0301)) << QString();
            QTest::addRow("%s, an override", helpers[helper]) << helper << disguised << QStringLiteral("abcTXT.exe");
            QTest::addRow("%s, isolates", helpers[helper]) << helper << isolated << QStringLiteral("Sam's Phone");
        }
    }
    void hostileTextIsDrawnBoundedAndInStoredOrder()
    {
        QFETCH(int, helper);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QFont font = Fonts::ui(12.5);
        const double width = 300;
        QImage image = imageAtDpi(96, QSize(320, 40));
        QPainter painter(&image);
        // Only the default branch draws through this kept line.
        TextLine kept;
        const QString drawn = [&] {
            switch (helper) {
            case 0:
                return elidedLine(text, font, width, Qt::ElideRight, &image);
            case 1:
                return elidedFirstLine(text, font, width, &image);
            case 2:
                return elidedFirstLine(text, QFontMetricsF(font, &image), width);
            case 3:
                // drawTextLine returns the string it actually drew, which is compared like the
                // other helpers' results.
                return drawTextLine(painter, QRectF(0, 0, width, 40), text, font, Qt::white);
            default:
                return kept.draw(painter, QRectF(0, 0, width, 40), text, font, Qt::white);
            }
        }();
        // Rows with an expected string must show exactly that string; the rest fall through to the
        // bound checks.
        if (!shown.isEmpty()) {
            QCOMPARE(drawn, shown);
            return;
        }
        const QChar ellipsis(0x2026);
        QVERIFY2(drawn.endsWith(ellipsis) && drawn.size() > 1, qPrintable(drawn.right(20)));
        // Dropping the ellipsis must leave a prefix of the input.
        QVERIFY(text.startsWith(drawn.chopped(1)));
        // The shown text holds at most the one-line bound's characters plus the ellipsis.
        QVERIFY(drawn.size() <= TextBound::line().characters + 1);
    }

    void drawTextLineDrawsPlainTextInsideItsRect()
    {
        QImage image = imageAtDpi(96);
        QPainter painter(&image);
        // The newline and the ampersand test that the line is flattened and that no mnemonic is
        // taken.
        const QString drawn = drawTextLine(painter, QRectF(10, 10, 80, 20), QStringLiteral("Save & Quit\nnow"),
                                           Fonts::ui(11.5), Qt::white);
        painter.end();
        QVERIFY(drawn.startsWith(QStringLiteral("Save & Quit"))); // the ampersand is no mnemonic
        QVERIFY(!drawn.contains(u'\n'));
        bool inside = false, outside = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                (QRect(10, 10, 80, 20).contains(x, y) ? inside : outside) = true;
            }
        }
        QVERIFY(inside);
        // No ink may fall outside the rect, even from a line wider than it.
        QVERIFY(!outside);
    }

    void keptLineDrawsAsDrawTextLine_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("left");
        QTest::addColumn<int>("alignment");
        QTest::newRow("whole size") << 14.0 << 1.0 << 10.0 << int(Qt::AlignLeft | Qt::AlignVCenter);
        // The quarter and half offsets in the left column place the rect between device pixels at
        // both ratios.
        QTest::newRow("whole size, ratio 2") << 14.0 << 2.0 << 10.25 << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("fractional size") << 11.5 << 1.0 << 10.5 << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("fractional size, ratio 2") << 11.5 << 2.0 << 9.75 << int(Qt::AlignHCenter | Qt::AlignTop);
    }

    void keptLineDrawsAsDrawTextLine()
    {
        // Drawn twice from what it kept, then again once its text, width or device changed.
        QFETCH(double, pixels);
        QFETCH(double, ratio);
        QFETCH(double, left);
        QFETCH(int, alignment);
        const Qt::Alignment align(alignment);
        const QFont font = Fonts::ui(pixels, Fonts::Weight::bold);
        // The image is ratio times larger in device pixels and given that ratio, so its logical
        // size stays 200 × 40.
        const auto blank = [](double imageRatio) {
            QImage image = imageAtDpi(96, QSize(int(200 * imageRatio), int(40 * imageRatio)));
            image.setDevicePixelRatio(imageRatio);
            return image;
        };
        TextLine line;
        struct Case {
            QString text;
            double width;
            double ratio;
        };
        const QString title = QStringLiteral("A Song With a Fairly Long Title, Live");
        // The five cases repeat a draw, change the text, change the width, repeat that, then flip
        // the device ratio; only the first, third, fourth and fifth should need a layout.
        const QList<Case> cases{{title, 150, ratio}, {title, 150, ratio}, {QStringLiteral("Another Song"), 150, ratio},
                                {title, 90, ratio}, {title, 90, ratio == 1 ? 2.0 : 1.0}};
        int layouts = 0;
        for (const Case& c : cases) {
            const QRectF rect(left, 8.5, c.width, 20);
            // Each case paints into its own pair of blank images of the same ratio, so the
            // comparison is pixel for pixel.
            QImage expected = blank(c.ratio), kept = blank(c.ratio);
            {
                QPainter painter(&expected);
                drawTextLine(painter, rect, c.text, font, Qt::white, Qt::ElideRight, align);
            }
            QString shown;
            {
                QPainter painter(&kept);
                shown = line.draw(painter, rect, c.text, font, Qt::white, Qt::ElideRight, align);
            }
            // The kept line must match drawTextLine pixel for pixel, whether it laid out again or
            // reused what it kept.
            QCOMPARE(kept, expected);
            QVERIFY(!shown.isEmpty());
            layouts = line.layoutCount();
        }
        // Four layouts for five draws shows the repeated draw reused its layout.
        QCOMPARE(layouts, 4); // the repeated draws laid nothing out again
    }

    void digitsTakeEqualCells()
    {
        const QFont font = Fonts::ui(14, Fonts::Weight::semibold);
        // Equal cells make three ones exactly as wide as three eights.
        QCOMPARE(monoDigitsWidth(QStringLiteral("111"), font), monoDigitsWidth(QStringLiteral("888"), font));
        QCOMPARE(monoDigitsWidth(QStringLiteral("11.1°"), font), monoDigitsWidth(QStringLiteral("80.4°"), font));
        // A digit's cell is never narrower than its natural advance; the tolerance absorbs
        // floating-point noise.
        QVERIFY(monoDigitsWidth(QStringLiteral("1"), font) > QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")) - 1e-9);
        QImage image = imageAtDpi(96);
        QPainter painter(&image);
        const double drawn = drawMonoDigits(painter, QRectF(0, 0, 200, 30), QStringLiteral("82°"), font, Qt::white,
                                            Qt::AlignRight | Qt::AlignVCenter);
        painter.end();
        // drawMonoDigits returns the width it took, which must equal what monoDigitsWidth predicts
        // for the same text.
        QCOMPARE(drawn, monoDigitsWidth(QStringLiteral("82°"), font));
        int rightmost = -1;
        // Columns are scanned left to right, so rightmost ends on the last column holding any ink.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    rightmost = x;
            }
        }
        // Right alignment in the 200 px rect puts the last ink within the final 10 columns.
        QVERIFY(rightmost >= 190 && rightmost < 200); // right-aligned
    }
};

QTEST_MAIN(TextTest)
#include "tst_text.moc"
