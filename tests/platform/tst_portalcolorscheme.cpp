/*
 * Tests a color scheme source that takes the desktop settings portal's color-scheme setting over
 * D-Bus and otherwise judges from the application palette. One private bus is started for the
 * whole run. Each test builds a PortalFixture, which puts a FakeSettingsPortal with a starting
 * scheme on that bus and gives the source a connection of its own. init restores the default
 * palette, so a dark palette set by one test does not carry into the next. Rows with wrapTwice use
 * the case the data row names "a variant in a variant", and valuesOfTheSetting checks the static
 * decoding of values without any bus.
 */
#include "platform/linux/PortalColorSchemeSource.h"
#include "support/DaemonFixture.h"
#include "support/FakeSettingsPortal.h"

#include <QDBusArgument>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Only the Window color is set; the tests expect this alone to make the palette count as dark,
// while the default QPalette counts as light.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    return palette;
}

/// A portal on the test's bus and the source listening to it over a connection of its own.
struct PortalFixture {
    // The scheme is set before claimName is called, so the source can only learn it once the name
    // appears on the bus.
    explicit PortalFixture(uint scheme, bool wrapTwice = false) : portal(testBusAddress(), wrapTwice)
    {
        portal.setScheme(scheme, false);
    }
    FakeSettingsPortal portal;
    // Joins the same bus as the portal, so the portal's signals reach the source from another peer
    // over the bus, not from inside the same connection.
    BusConnection client{testBusAddress()};
    std::unique_ptr<PortalColorSchemeSource> source;

    /// Starts the source and waits for its first answer.
    bool start()
    {
        source = std::make_unique<PortalColorSchemeSource>(client.connection);
        // qWaitFor returns false after its default timeout, so a source that never hears the
        // portal, or hears it but gets no value, fails the caller's QVERIFY instead of hanging.
        return QTest::qWaitFor([this] { return source->hearsPortal() && source->portalPrefersDark().has_value(); });
    }
};

} // namespace

class TestPortalColorScheme : public QObject {
    Q_OBJECT

private slots:
    // A single daemon serves every test; if it does not start, the failure here ends the run
    // before any test uses the bus.
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }
    // Runs before each test; tests that set a dark palette would otherwise make the next test
    // start dark.
    void init() { QGuiApplication::setPalette(QPalette()); }

    // First of the tests on the bus: the source must hear changes when it is the first thing in the
    // process to take a variant from the bus.
    void changesAreFollowed_data()
    {
        QTest::addColumn<bool>("wrapTwice");
        QTest::newRow("one variant") << false;
        QTest::newRow("a variant in a variant") << true;
    }
    void changesAreFollowed()
    {
        QFETCH(bool, wrapTwice);
        PortalFixture f(FakeSettingsPortal::light, wrapTwice);
        QVERIFY(f.portal.claimName());
        QVERIFY(f.start());
        // The spy is made after start, so the first answer is not counted and the two scheme
        // changes below must give exactly two signals.
        QSignalSpy changes(f.source.get(), &ColorSchemeSource::changed);
        f.portal.setScheme(FakeSettingsPortal::dark);
        QTRY_VERIFY(f.source->prefersDark());
        f.portal.setScheme(FakeSettingsPortal::light);
        QTRY_VERIFY(!f.source->prefersDark());
        QCOMPARE(changes.size(), 2);
    }

    void valuesOfTheSetting_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1 no preference, 0 light, 1 dark
        // Puts a value in a QDBusVariant, the form in which a variant-typed D-Bus argument
        // arrives.
        const auto wrap = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
        // 1 means dark and 2 means light; 0 is no stated preference and maps to -1.
        QTest::newRow("dark") << wrap(QVariant(1u)) << 1;
        QTest::newRow("light") << wrap(QVariant(2u)) << 0;
        QTest::newRow("no preference") << wrap(QVariant(0u)) << -1;
        // Nested variants are unwrapped to every depth tested here, two and three levels.
        QTest::newRow("wrapped twice") << wrap(wrap(QVariant(1u))) << 1;
        QTest::newRow("wrapped three times") << wrap(wrap(wrap(QVariant(2u)))) << 0;
        // A signed int 1 is read like the unsigned one, while a number other than 0, 1 or 2, a
        // string holding a digit, or a bool all give no preference.
        QTest::newRow("signed") << wrap(QVariant(1)) << 1;
        QTest::newRow("unknown number") << wrap(QVariant(7u)) << -1;
        QTest::newRow("text") << wrap(QVariant(QStringLiteral("1"))) << -1;
        QTest::newRow("true") << wrap(QVariant(true)) << -1;
        // An invalid QVariant, not wrapped at all, also gives no preference.
        QTest::newRow("nothing") << QVariant() << -1;
    }
    void valuesOfTheSetting()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<bool> preference = PortalColorSchemeSource::preferenceOf(value);
        // Maps the optional to -1, 0 or 1 so that one int column covers all three outcomes.
        QCOMPARE(preference.has_value() ? int(*preference) : -1, expected);
    }

    // Reuses the wrapTwice rows of changesAreFollowed.
    void theSchemeIsReadAtStart_data() { changesAreFollowed_data(); }
    void theSchemeIsReadAtStart()
    {
        QFETCH(bool, wrapTwice);
        PortalFixture f(FakeSettingsPortal::dark, wrapTwice);
        QVERIFY(f.portal.claimName());
        // Made directly instead of through start, so the spy is in place before the portal's first
        // answer and can count it.
        f.source = std::make_unique<PortalColorSchemeSource>(f.client.connection);
        QSignalSpy changes(f.source.get(), &ColorSchemeSource::changed);
        QVERIFY(!f.source->prefersDark()); // the palette's answer until the portal's arrives
        QTRY_VERIFY(f.source->prefersDark());
        // The first answer moves light to dark, giving exactly one signal.
        QCOMPARE(changes.size(), 1);
    }

    void onlyThePortalIsBelieved()
    {
        PortalFixture f(FakeSettingsPortal::light);
        QVERIFY(f.portal.claimName());
        QVERIFY(f.start());
        // A second connection that does not own the portal's name sends a color-scheme change on
        // the portal's path and interface; the test expects the source to ignore it because of who
        // sent it.
        BusConnection spoofer(testBusAddress());
        FakeDBusService::emitSignalFrom(spoofer.connection, FakeSettingsPortal::path(), FakeSettingsPortal::interface(),
                                        "SettingChanged",
                                        {"org.freedesktop.appearance", "color-scheme",
                                         QVariant::fromValue(QDBusVariant(QVariant(1u)))});
        // Another key of the same group means nothing here either.
        f.portal.service.emitSignal(FakeSettingsPortal::path(), FakeSettingsPortal::interface(), "SettingChanged",
                                    {"org.freedesktop.appearance", "accent-color",
                                     QVariant::fromValue(QDBusVariant(QVariant(1u)))});
        // A fixed wait, since a QTRY macro cannot show that nothing happens; the two signals get
        // 200 ms to arrive and must change nothing.
        QTest::qWait(200);
        QVERIFY(!f.source->prefersDark());
        f.portal.setScheme(FakeSettingsPortal::dark); // the real one still is
        QTRY_VERIFY(f.source->prefersDark());
    }

    void withoutAPreferenceThePaletteDecides()
    {
        PortalFixture f(FakeSettingsPortal::noPreference);
        QVERIFY(f.portal.claimName());
        f.source = std::make_unique<PortalColorSchemeSource>(f.client.connection);
        // With noPreference the portal is heard but states no scheme; the short wait below lets
        // that answer arrive before the palette is checked.
        QTRY_VERIFY(f.source->hearsPortal());
        QTest::qWait(100);
        QVERIFY(!f.source->prefersDark());
        QSignalSpy changes(f.source.get(), &ColorSchemeSource::changed);
        // With no stated preference the palette decides at once: checked without QTRY and counted
        // as a single change.
        QGuiApplication::setPalette(darkPalette());
        QVERIFY(f.source->prefersDark());
        QCOMPARE(changes.size(), 1);
        // A stated preference wins over the palette.
        f.portal.setScheme(FakeSettingsPortal::light);
        QTRY_VERIFY(!f.source->prefersDark());
    }

    void aPortalThatComesLaterIsAskedAndOneThatLeavesIsForgotten()
    {
        PortalFixture f(FakeSettingsPortal::dark);
        // Made before the portal claims its name, so the source has to notice the name appear
        // later.
        f.source = std::make_unique<PortalColorSchemeSource>(f.client.connection);
        QTest::qWait(100);
        QVERIFY(!f.source->prefersDark()); // nobody answers: the (light) palette
        QVERIFY(f.portal.claimName());
        QTRY_VERIFY(f.source->prefersDark());
        // Once the name is released, the source drops the portal's dark answer and goes back to
        // the light palette.
        f.portal.service.releaseName();
        QTRY_VERIFY(!f.source->prefersDark());
    }

    void withoutABusThePaletteDecides()
    {
        QGuiApplication::setPalette(darkPalette());
        // A QDBusConnection looked up under a name no connection was opened with, so the source
        // has no bus and must answer from the dark palette set above.
        PortalColorSchemeSource source(QDBusConnection(QStringLiteral("not connected")));
        QVERIFY(source.prefersDark());
    }

private:
    // Owns the dbus-daemon for the whole run; initTestCase starts it.
    StandInBus m_bus;
};

QTEST_MAIN(TestPortalColorScheme)
#include "tst_portalcolorscheme.moc"
