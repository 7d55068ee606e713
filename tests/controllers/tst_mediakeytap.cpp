/*
 * Tests a tap that grabs five media keys through a key grabber, reports each press to its onKey
 * callback and swallows it, and waits on an accessibility trust service when trust is missing. The
 * fake grabber's press returns whether the key was swallowed and counts grab attempts and active
 * grabs, while the fake trust counts observers and sends notices on demand. Tests cover which keys
 * are taken, repeats, refused grabs, waiting for the grant, stop, destruction and running with no
 * services.
 */
#include "controllers/MediaKeyTap.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeKeyGrabber.h"

#include <QtTest>

#include <memory>

namespace {

// Builds a key combination from a keysym value, as the grabber sees it.
KeyCombination key(uint32_t keysym) { return KeyCombination::fromKeysym(keysym); }

// These share values with the volume up and mute rows of the table below.
const KeyCombination volumeUpKey = key(0x1008FF13);
const KeyCombination muteKey = key(0x1008FF12);

} // namespace

class MediaKeyTapTest : public QObject {
    Q_OBJECT
private slots:
    // Five rows must be swallowed and reported once each; the other keysyms pass through and call
    // back nothing, so the tap takes only those five.
    void theFiveKeysAreReportedAndSwallowed_data()
    {
        QTest::addColumn<uint32_t>("keysym");
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<QList<MediaKey>>("reported");
        QTest::newRow("volume up") << 0x1008FF13u << true << QList<MediaKey>{MediaKey::volumeUp};
        QTest::newRow("volume down") << 0x1008FF11u << true << QList<MediaKey>{MediaKey::volumeDown};
        QTest::newRow("mute") << 0x1008FF12u << true << QList<MediaKey>{MediaKey::mute};
        QTest::newRow("brightness up") << 0x1008FF02u << true << QList<MediaKey>{MediaKey::brightnessUp};
        QTest::newRow("brightness down") << 0x1008FF03u << true << QList<MediaKey>{MediaKey::brightnessDown};
        QTest::newRow("play passes") << 0x1008FF14u << false << QList<MediaKey>{};
        QTest::newRow("next passes") << 0x1008FF17u << false << QList<MediaKey>{};
        QTest::newRow("previous passes") << 0x1008FF16u << false << QList<MediaKey>{};
        QTest::newRow("keyboard light passes") << 0x1008FF05u << false << QList<MediaKey>{};
        QTest::newRow("microphone mute passes") << 0x1008FFB2u << false << QList<MediaKey>{};
    }
    void theFiveKeysAreReportedAndSwallowed()
    {
        QFETCH(uint32_t, keysym);
        QFETCH(bool, swallowed);
        QFETCH(QList<MediaKey>, reported);
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust;
        MediaKeyTap tap(&grabber, &trust);
        QList<MediaKey> keys;
        tap.onKey = [&](MediaKey pressed) { keys.append(pressed); };
        tap.installTap();
        QVERIFY(tap.isInstalled());
        // press returns true when the tap swallowed the key and false when it would reach the
        // system.
        QCOMPARE(grabber.press(key(keysym)), swallowed);
        QCOMPARE(keys, reported);
    }

    void heldKeyReportsEveryRepeatAndUnsetCallbackStillSwallows()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust;
        MediaKeyTap tap(&grabber, &trust);
        tap.installTap();
        // Swallowing does not depend on onKey; with no callback the press is simply not reported.
        QVERIFY(grabber.press(volumeUpKey)); // no callback yet: swallowed all the same
        int count = 0;
        tap.onKey = [&](MediaKey pressed) {
            QCOMPARE(pressed, MediaKey::volumeUp);
            ++count;
        };
        // The call with a repeat count of 3 gives four callbacks, so the press and each repeat are
        // reported alike.
        QVERIFY(grabber.press(volumeUpKey, 3));
        QCOMPARE(count, 4);
    }

    void refusedTapChangesNothing()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust;
        // Mute held by another client makes the whole install fail, and no other key stays
        // grabbed: activeGrabs is 0 and volume up passes through.
        grabber.holdElsewhere(muteKey);
        MediaKeyTap tap(&grabber, &trust);
        bool called = false;
        tap.onKey = [&](MediaKey) { called = true; };
        tap.installTap();
        QVERIFY(!tap.isInstalled());
        QVERIFY(!tap.isObservingGrant());
        QCOMPARE(grabber.activeGrabs(), 0);
        QVERIFY(!grabber.press(volumeUpKey));
        QVERIFY(!called);

        // Trusted at start but refused: nobody waits, so nothing retries later.
        trust.notify();
        // The one attempt is the one made by installTap; the notice finds no observer to act on
        // it.
        QCOMPARE(grabber.attempts(), 1);
    }

    void waitsForTheGrantThenInstalls()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust(false);
        MediaKeyTap tap(&grabber, &trust);
        // Starting untrusted, observeGrant registers an observer; the second call adds none.
        tap.observeGrant();
        tap.observeGrant();
        QVERIFY(tap.isObservingGrant());
        QCOMPARE(trust.observerCount(), 1);

        trust.notify(); // a notice while still untrusted installs nothing
        QVERIFY(!tap.isInstalled());
        QCOMPARE(grabber.attempts(), 0);

        // Only a notice that finds trust granted tries to grab; once installed, later notices
        // leave attempts and grabs at one.
        trust.grant();
        QVERIFY(tap.isInstalled());
        QVERIFY(tap.isObservingGrant()); // the observer stays
        trust.grant();                   // a later notice finds the tap and does nothing
        QCOMPARE(grabber.attempts(), 1);
        QCOMPARE(grabber.activeGrabs(), 1);
    }

    void grantWhileTheKeysAreHeldElsewhereRetriesOnTheNextNotice()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust(false);
        grabber.holdElsewhere(volumeUpKey);
        MediaKeyTap tap(&grabber, &trust);
        tap.observeGrant();
        // The failed attempt on grant leaves the observer in place, so the next notice after the
        // keys are free retries and succeeds.
        trust.grant();
        QVERIFY(!tap.isInstalled());
        grabber.releaseElsewhere();
        trust.notify();
        QVERIFY(tap.isInstalled());
    }

    void stopReleasesEverythingButKeepsTheCallback()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust(false);
        int count = 0;
        MediaKeyTap tap(&grabber, &trust);
        tap.onKey = [&](MediaKey) { ++count; };
        tap.observeGrant();
        trust.grant();
        QVERIFY(tap.isInstalled());

        // stop drops both the grabs and the observer, so a later grant installs nothing, but onKey
        // is kept.
        tap.stop();
        QVERIFY(!tap.isInstalled());
        QVERIFY(!tap.isObservingGrant());
        QCOMPARE(trust.observerCount(), 0);
        QCOMPARE(grabber.activeGrabs(), 0);
        QVERIFY(!grabber.press(volumeUpKey)); // the key reaches the system again
        trust.grant();
        QVERIFY(!tap.isInstalled());

        // From idle again: install works and the kept callback is called.
        tap.installTap();
        // installTap from idle grabs again; count reaches 1 only from this mute press, as nothing
        // was pressed before stop.
        QVERIFY(grabber.press(muteKey));
        QCOMPARE(count, 1);
    }

    void destroyingTheTapReleasesTheKeys()
    {
        FakeKeyGrabber grabber;
        FakeAccessibilityTrust trust;
        auto tap = std::make_unique<MediaKeyTap>(&grabber, &trust);
        tap->installTap();
        // A second installTap while installed adds no grab, and destruction alone gives the one
        // grab back.
        tap->installTap(); // installing twice holds the keys once
        QCOMPARE(grabber.activeGrabs(), 1);
        tap.reset();
        QCOMPARE(grabber.activeGrabs(), 0);
    }

    void withoutServicesNothingHappens()
    {
        // With a null grabber and trust, each call must return without installing, observing or
        // failing.
        MediaKeyTap tap(nullptr, nullptr);
        tap.installTap();
        tap.observeGrant();
        QVERIFY(!tap.isInstalled());
        QVERIFY(!tap.isObservingGrant());
        tap.stop();
    }
};

QTEST_GUILESS_MAIN(MediaKeyTapTest)
#include "tst_mediakeytap.moc"
