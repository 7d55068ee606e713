/*
 * Qt Test suite for the symbol registry. It checks that every symbol name, both the listed layout
 * names and any "…"_symbol literal found by scanning the source tree, is registered and has a
 * valid SVG resource. It then checks the rendered images: their size (point size × 1.3 × ratio),
 * coverage across weights, tinting with cut-outs, and caching by every input. It also checks that
 * painting copies cached pixels onto whole device pixels, and that an unknown name draws a crossed
 * box with a single warning. Most tests make their own SymbolRegistry so cache counters start at
 * zero.
 */
#include "paint/SymbolRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

namespace {

/// Opaque pixels of a rendered symbol.
int coverage(const QImage& image)
{
    // Counts pixels above half opacity, so thin anti-aliased fringes do not count as ink.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 127;
    }
    return count;
}

/// Every `"…"_symbol` literal in the views' sources.
QMap<QString, QString> namesUsedInSources()
{
    QMap<QString, QString> used; // name → first file that uses it
    // Matches a double-quoted run with no quote or backslash inside, followed directly by _symbol,
    // and captures the text between the quotes.
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\"_symbol"));
    // QH_SOURCE_DIR is spliced in as a string literal, and all .cpp and .h files under src are
    // searched recursively.
    QDirIterator files(QStringLiteral(QH_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QStringLiteral("/SymbolName.h")))
            continue; // the literal's own definition
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            // Only the first file reached in iteration order is kept for a name, so the failure
            // message names one user.
            if (!used.contains(name))
                used.insert(name, path);
        }
    }
    return used;
}

// Calls the literal operator with runtime bytes, because data-row names are not literals.
SymbolName nameOf(const QByteArray& text) { return operator""_symbol(text.constData(), size_t(text.size())); }

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void everyNameTheLayoutsUseIsRegistered_data()
    {
        QTest::addColumn<QString>("name");
        // Checked even if the source scan finds them, so a renamed layout name shows up as its own
        // failing row.
        const char* const names[] = {
            // island: collapsed content, now-playing card, HUD, banners
            "music.note", "backward.fill", "play.fill", "pause.fill", "forward.fill", "speaker.slash.fill",
            "speaker.fill", "speaker.wave.1.fill", "speaker.wave.2.fill", "speaker.wave.3.fill", "sun.max.fill",
            "airpodspro", "keyboard.fill", "magicmouse.fill", "dot.radiowaves.left.and.right", "bolt.fill",
            "lock.fill", "lock.open.fill", "battery.75", "battery.100.bolt",
            // facets: tabs, system tiles and drives, clipboard, files, drop zones
            "cpu", "doc.on.clipboard", "tray.full", "note.text", "thermometer.medium", "fan", "arrow.down",
            "internaldrive", "externaldrive", "arrow.up.forward", "folder.badge.plus", "checkmark", "doc.on.doc",
            "xmark", "arrow.down.doc",
            // settings: sections, permission rows, reset row and dialog, swatches
            "gearshape", "hand.tap", "rectangle.topthird.inset.filled", "figure.stand", "wand.and.stars",
            "chevron.right", "exclamationmark.triangle"};
        for (const char* name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyNameTheLayoutsUseIsRegistered()
    {
        QFETCH(QString, name);
        QVERIFY(SymbolRegistry::shared().contains(name));
    }

    void everyNameTheCodeUsesIsRegistered()
    {
        const QMap<QString, QString> used = namesUsedInSources();
        for (auto it = used.cbegin(); it != used.cend(); ++it)
            QVERIFY2(SymbolRegistry::shared().contains(it.key()),
                     qPrintable(QStringLiteral("\"%1\" (used in %2) has no drawing").arg(it.key(), it.value())));
    }

    void everyDrawingRendersInEveryWeight_data()
    {
        QTest::addColumn<QString>("name");
        // The rows are whatever the shared registry lists, so a new drawing is tested
        // automatically.
        for (const QString& name : SymbolRegistry::shared().names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyDrawingRendersInEveryWeight()
    {
        QFETCH(QString, name);
        // Each name needs a resource that QSvgRenderer parses as valid.
        QFile file(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QSvgRenderer(file.readAll()).isValid());
        // A fresh registry, so no earlier render is served from a cache.
        SymbolRegistry registry;
        const QByteArray latin = name.toLatin1();
        int previous = 0;
        for (Fonts::Weight weight : {Fonts::Weight::regular, Fonts::Weight::medium, Fonts::Weight::semibold, Fonts::Weight::bold}) {
            const QImage image = registry.image(nameOf(latin), 24, weight, Qt::white, 2);
            // 24 × 1.3 × 2 = 62.4, which rounds to 62.
            QCOMPARE(image.size(), QSize(62, 62)); // 24 × 1.3 × 2, rounded
            const int covered = coverage(image);
            // At least 1/20 of the 3844 pixels (192) must be opaque, so a blank render fails.
            QVERIFY2(covered > 62 * 62 / 20, qPrintable(QString::number(covered)));
            QVERIFY2(covered >= previous, "a heavier weight covers at least as much");
            previous = covered;
        }
    }

    void symbolsAreTintedAndWhiteCutsOut()
    {
        SymbolRegistry registry;
        const QColor green(0x30, 0xD1, 0x58);
        // 96 px square: one grid unit is 4 pixels.
        const QImage keyboard = registry.image("keyboard.fill"_symbol, 96 / 1.3, Fonts::Weight::regular, green, 1);
        QCOMPARE(keyboard.width(), 96);
        QCOMPARE(keyboard.pixelColor(24, 37), green);                  // the body between two keys
        QCOMPARE(qAlpha(keyboard.pixel(18, 37)), 0);                    // a key, cut out
        QCOMPARE(qAlpha(keyboard.pixel(2, 2)), 0);                      // outside
        const QImage faint = registry.image("keyboard.fill"_symbol, 96 / 1.3, Fonts::Weight::regular, QColor(255, 255, 255, 51), 1);
        // The tint's alpha of 51 passes through to the body unchanged.
        QCOMPARE(qAlpha(faint.pixel(24, 37)), 51);
    }

    void renderedImagesAreCachedByEverythingThatChangesThem()
    {
        SymbolRegistry registry;
        registry.image("play.fill"_symbol, 15, Fonts::Weight::regular, Qt::black, 1);
        // An identical request, served from the cache.
        registry.image("play.fill"_symbol, 15, Fonts::Weight::regular, Qt::black, 1);
        QCOMPARE(registry.cacheHits(), 1);
        // Colour, size, weight, name and ratio each differ from the first request once, giving 1 +
        // 5 = 6 misses.
        registry.image("play.fill"_symbol, 15, Fonts::Weight::regular, Qt::white, 1);
        registry.image("play.fill"_symbol, 14, Fonts::Weight::regular, Qt::black, 1);
        registry.image("play.fill"_symbol, 15, Fonts::Weight::bold, Qt::black, 1);
        registry.image("pause.fill"_symbol, 15, Fonts::Weight::regular, Qt::black, 1);
        const QImage sharp = registry.image("play.fill"_symbol, 15, Fonts::Weight::regular, Qt::black, 2);
        QCOMPARE(registry.cacheMisses(), 6);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // 15 × 1.3 × 2 = 39 device pixels, or 19.5 logical points.
        QCOMPARE(sharp.size(), QSize(39, 39));
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(19.5, 19.5));
    }

    void paintCentresOnWholeDevicePixels()
    {
        SymbolRegistry registry;
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        // 100 device pixels at ratio 2 is 50 × 50 points.
        target.setDevicePixelRatio(2);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        // A fractional translation that a resampling paint would smear across pixels.
        painter.translate(0.3, 0.1);
        registry.paint(painter, QRectF(10, 10, 22, 22), "pause.fill"_symbol, 16, Fonts::Weight::medium, Qt::white);
        painter.end();
        // Copied, not resampled: every pixel of the bars is either solid or (at their rounded
        // corners) partly covered, and the drawing's own pixels match the cached image's.
        const QImage symbol = registry.image("pause.fill"_symbol, 16, Fonts::Weight::medium, Qt::white, 2);
        int matching = 0, covered = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x)
                covered += qAlpha(symbol.pixel(x, y)) > 0;
        }
        // Tries offsets up to 2 pixels each way around the expected placement, and stops at the
        // first where every inked pixel matches exactly.
        for (int dy = -2; dy <= 2 && matching == 0; ++dy) {
            for (int dx = -2; dx <= 2 && matching == 0; ++dx) {
                // The rect's centre, 21 points, becomes device pixel 42, less half the symbol; x
                // gets one extra pixel.
                const int left = 2 * 21 - symbol.width() / 2 + dx + 1, top = 2 * 21 - symbol.height() / 2 + dy;
                int same = 0;
                for (int y = 0; y < symbol.height(); ++y) {
                    for (int x = 0; x < symbol.width(); ++x) {
                        if (qAlpha(symbol.pixel(x, y)) > 0 && target.pixel(left + x, top + y) == symbol.pixel(x, y))
                            ++same;
                    }
                }
                if (same == covered)
                    matching = same;
            }
        }
        QVERIFY(matching > 0);
    }

    void unknownNameDrawsACrossedBoxAndWarnsOnce()
    {
        SymbolRegistry registry;
        QVERIFY(!registry.contains("no.such.symbol"_symbol));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no\\.such\\.symbol")));
        const QImage box = registry.image("no.such.symbol"_symbol, 40, Fonts::Weight::regular, Qt::white, 1);
        // 40 × 1.3 = 52.
        QCOMPARE(box.size(), QSize(52, 52));
        QVERIFY(qAlpha(box.pixel(26, 26)) > 0);    // the cross
        QVERIFY(qAlpha(box.pixel(8, 26)) > 0);     // the box's side
        QCOMPARE(qAlpha(box.pixel(16, 26)), 0);    // inside, off the cross
        // From here any further warning about the name fails the test. The next request differs in
        // size, weight and colour, so warnings are per name rather than per image.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("no\\.such\\.symbol")));
        registry.image("no.such.symbol"_symbol, 20, Fonts::Weight::bold, Qt::red, 1);
    }

    void namesAreLiterals()
    {
        constexpr SymbolName name = "music.note"_symbol;
        // view() is usable in a constant expression, so the literal is checked at compile time.
        static_assert(name.view() == "music.note");
        QCOMPARE(name.toString(), QStringLiteral("music.note"));
        QVERIFY(SymbolName().isEmpty());
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
