/*
 * Checks the value semantics of small model and controller types: ordering and set membership for
 * IslandState, exact string parsing, tab order and hashing for IslandFacet, and default sizes and
 * equality for IslandMetrics. It also checks case-aware equality and hashing for LiveActivity,
 * identity-only equality for AuraReaction, and field-wise comparison for HUDState and MediaKey.
 * Every check uses only constructors, comparisons and hashes, with no fakes or shared state.
 */
#include "controllers/HUDState.h"
#include "controllers/LiveActivity.h"
#include "controllers/MediaKey.h"
#include "model/AuraReaction.h"
#include "model/IslandFacet.h"
#include "model/IslandMetrics.h"
#include "model/IslandState.h"

#include <QSet>
#include <QtTest>

#include <unordered_set>

// Registers LiveActivity with the meta-type system so it can be a data-table column read through
// QFETCH.
Q_DECLARE_METATYPE(LiveActivity)

class ValueTypesTest : public QObject {
    Q_OBJECT
private slots:
    // States compare as idle < peek < expanded. A QSet built with peek twice keeps 2 entries,
    // which shows equal states hash alike.
    void islandStatesAreOrdered()
    {
        QVERIFY(IslandState::idle < IslandState::peek);
        QVERIFY(IslandState::peek < IslandState::expanded);
        QVERIFY(IslandState::expanded > IslandState::idle);
        QSet<IslandState> states{IslandState::idle, IslandState::peek, IslandState::peek};
        QCOMPARE(states.size(), 2);
    }

    // Parsing is exact: case, surrounding spaces and plural or singular variants all give no
    // facet. The column uses -1 for that case.
    void facetFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("facet"); // -1: no facet
        QTest::newRow("system") << "system" << int(IslandFacet::system);
        QTest::newRow("clipboard") << "clipboard" << int(IslandFacet::clipboard);
        QTest::newRow("files") << "files" << int(IslandFacet::files);
        QTest::newRow("note") << "note" << int(IslandFacet::note);
        QTest::newRow("capital") << "Note" << -1;
        QTest::newRow("all caps") << "SYSTEM" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("padded") << " note" << -1;
        QTest::newRow("plural") << "notes" << -1;
        QTest::newRow("singular") << "file" << -1;
    }
    void facetFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, facet);
        const std::optional<IslandFacet> parsed = islandFacetFromString(text);
        QCOMPARE(parsed.has_value(), facet >= 0);
        if (parsed) {
            QCOMPARE(int(*parsed), facet);
            // A parsed facet's raw value must give back the exact input text.
            QCOMPARE(rawValue(*parsed), text);
        }
    }

    // allIslandFacets lists the tabs as system, clipboard, files, note. A facet hashes the same as
    // its raw string under the same seed.
    void facetsListInTabOrderAndHashByRawValue()
    {
        QStringList raw;
        for (IslandFacet facet : allIslandFacets) {
            raw << rawValue(facet);
            QCOMPARE(qHash(facet, 7), qHash(rawValue(facet), 7));
        }
        QCOMPARE(raw, QStringList({"system", "clipboard", "files", "note"}));
    }

    // Default metrics are pinned field by field. Changing one field, here notchSize, makes two
    // instances unequal.
    void metricsDefaultsAndEquality()
    {
        const IslandMetrics metrics;
        QCOMPARE(metrics.notchSize, QSizeF(196, 32));
        QCOMPARE(metrics.collapsedRadius, 17.0);
        QCOMPARE(metrics.expandedRadius, 32.0);
        QCOMPARE(metrics.notchRadius, 10.0);
        QCOMPARE(metrics.panelSize, QSizeF(880, 720));
        QCOMPARE(metrics.collapsedSize, QSizeF(280, 34));
        QCOMPARE(metrics.expandedSize, QSizeF(480, 200));
        IslandMetrics other;
        QVERIFY(other == metrics);
        other.notchSize = QSizeF(200, 32);
        QVERIFY(other != metrics);
    }

    // Two activities are equal only when their case and all payload fields match; device compares
    // both name and kind.
    void liveActivityEquality_data()
    {
        QTest::addColumn<LiveActivity>("a");
        QTest::addColumn<LiveActivity>("b");
        QTest::addColumn<bool>("equal");
        using A = LiveActivity;
        QTest::newRow("lock") << A::lock() << A::lock() << true;
        QTest::newRow("lock/unlock") << A::lock() << A::unlock() << false;
        QTest::newRow("launch") << A::launch() << A::launch() << true;
        QTest::newRow("same device") << A::device("Keys", DeviceKind::keyboard) << A::device("Keys", DeviceKind::keyboard)
                                     << true;
        QTest::newRow("device kind differs") << A::device("Pods", DeviceKind::airpods)
                                             << A::device("Pods", DeviceKind::generic) << false;
        QTest::newRow("device name differs") << A::device("Pods", DeviceKind::airpods)
                                             << A::device("Pods 2", DeviceKind::airpods) << false;
        QTest::newRow("same percent") << A::charging(40) << A::charging(40) << true;
        QTest::newRow("percent differs") << A::charging(40) << A::charging(41) << false;
        // Payload-free cases must not collide just because they share an empty payload.
        QTest::newRow("charging 0 vs lock") << A::charging(0) << A::lock() << false;
    }
    void liveActivityEquality()
    {
        QFETCH(LiveActivity, a);
        QFETCH(LiveActivity, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Hashes are compared only for equal pairs, since unequal values are allowed to share a
        // hash.
        if (equal) {
            QCOMPARE(qHash(a, 3), qHash(b, 3));
            QCOMPARE(std::hash<LiveActivity>{}(a), std::hash<LiveActivity>{}(b));
        }
    }

    void liveActivityCasesFollowDeclarationOrder()
    {
        QCOMPARE(LiveActivity::lock().type(), LiveActivity::Case::lock);
        QCOMPARE(LiveActivity::launch().type(), LiveActivity::Case::launch);
        // The raw number of the charging case is pinned to 3, so it depends on charging's position
        // in the Case declaration.
        QCOMPARE(int(LiveActivity::charging(5).type()), 3);
        const auto device = LiveActivity::device("Mouse", DeviceKind::mouse);
        // as<T>() returns a pointer-like result that is set only when T matches the active case;
        // here Charging gives none.
        QVERIFY(device.as<LiveActivity::Device>());
        QCOMPARE(device.as<LiveActivity::Device>()->name, QString("Mouse"));
        QVERIFY(!device.as<LiveActivity::Charging>());
        // Five inserts include charging(50) twice, so std::hash and equality must collapse them,
        // leaving 4.
        std::unordered_set<LiveActivity> seen{LiveActivity::lock(), LiveActivity::unlock(), LiveActivity::launch(),
                                              LiveActivity::charging(50), LiveActivity::charging(50)};
        QCOMPARE(seen.size(), size_t(4));
    }

    // Each AuraReaction built from a kind alone gets a new id. Equality and qHash look only at the
    // id, so a reaction rebuilt with the same id but a sweep kind is still equal.
    void auraReactionsAreEqualByIdOnly()
    {
        const QColor green = QColor::fromRgb(0x30, 0xD1, 0x58);
        const AuraReaction first(AuraReactionKind::blink(2, green));
        const AuraReaction second(AuraReactionKind::blink(2, green));
        QVERIFY(first.id() != second.id());
        QVERIFY(!(first == second)); // the same flash twice in a row is two changes

        const AuraReaction sameId(first.id(), AuraReactionKind::sweep(Qt::blue));
        QVERIFY(first == sameId);
        QCOMPARE(qHash(first), qHash(sameId));

        QCOMPARE(first.kind().times(), 2);
        QCOMPARE(first.kind().color(), green);
        QVERIFY(sameId.kind().isSweep());
        // times() is 0 for a sweep, which carries no repeat count.
        QCOMPARE(sameId.kind().times(), 0);
    }

    // HUDState equality checks both kind and level, so 0.5 and 0.5625 differ even for the same
    // kind.
    void hudStateComparesBothFields()
    {
        QVERIFY((HUDState{HUDKind::volume, 0.5}) == (HUDState{HUDKind::volume, 0.5}));
        QVERIFY((HUDState{HUDKind::volume, 0.5}) != (HUDState{HUDKind::muted, 0.5}));
        QVERIFY((HUDState{HUDKind::brightness, 0.5}) != (HUDState{HUDKind::brightness, 0.5625}));
        // Five distinct MediaKey values stay distinct in a QSet, so each hashes and compares
        // apart.
        QSet<MediaKey> keys{MediaKey::volumeUp, MediaKey::volumeDown, MediaKey::mute, MediaKey::brightnessUp,
                            MediaKey::brightnessDown};
        QCOMPARE(keys.size(), 5);
    }
};

QTEST_GUILESS_MAIN(ValueTypesTest)
#include "tst_valuetypes.moc"
