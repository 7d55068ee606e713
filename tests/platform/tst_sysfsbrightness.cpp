#include "platform/linux/SysfsBrightness.h"
#include "support/DaemonFixture.h"
#include "support/FakeDBusService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

/// A /sys/class/backlight stand-in: one folder per device with the files the kernel offers.
struct BacklightTree {
    QTemporaryDir root;

    // Makes one device folder with its three files. A null QByteArray skips that file, which is
    // how rows model a missing maximum or an unreadable level.
    void add(const QString& device, const QString& type, const QByteArray& brightness, const QByteArray& maximum)
    {
        QDir(root.path()).mkpath(device);
        write(device, "type", type.toUtf8());
        write(device, "brightness", brightness);
        write(device, "max_brightness", maximum);
    }
    void write(const QString& device, const QString& file, const QByteArray& content)
    {
        if (content.isNull())
            return;
        QFile out(root.path() + '/' + device + '/' + file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A trailing newline is added to every value, so the parser must tolerate it.
        out.write(content + '\n');
    }
};

struct Device {
    QString name;
    QString type;
    QByteArray brightness;
    QByteArray maximum;
};

} // namespace

Q_DECLARE_METATYPE(QList<Device>)

class SysfsBrightnessTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_bus.start(), "dbus-daemon did not start");
        m_logind = std::make_unique<FakeDBusService>("org.freedesktop.login1", testBusAddress());
        QVERIFY(m_logind->claimName());
        m_system = std::make_unique<BusConnection>(testBusAddress());
        // Records each call as its signature followed by its first three arguments, for example
        // "ssu backlight intel_backlight 60", and replies with no values.
        m_logind->setMethod(sessionPath, sessionInterface, "SetBrightness", [this](const QDBusMessage& call, QString&) {
            m_calls.append(call.signature() + ' ' + call.arguments().value(0).toString() + ' ' +
                           call.arguments().value(1).toString() + ' ' + call.arguments().value(2).toString());
            return QVariantList{};
        });
    }
    // Each test starts with an empty record of calls.
    void init() { m_calls.clear(); }

    void picksTheDeviceAndReadsItsLevel_data()
    {
        QTest::addColumn<QList<Device>>("devices");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<std::optional<float>>("level");
        const Device firmware{"acpi_video0", "firmware", "3", "4"};
        const Device platform{"dell_backlight", "platform", "1", "4"};
        const Device raw{"intel_backlight", "raw", "120", "240"};
        // Firmware wins over platform and raw in any order: acpi_video0 reads 3 of 4, which is
        // 0.75.
        QTest::newRow("firmware first") << QList<Device>{raw, platform, firmware} << "acpi_video0"
                                        << std::optional<float>(0.75f);
        // Without firmware, platform goes before raw: 1 of 4 is 0.25.
        QTest::newRow("platform before raw") << QList<Device>{raw, platform} << "dell_backlight"
                                             << std::optional<float>(0.25f);
        QTest::newRow("raw") << QList<Device>{raw} << "intel_backlight" << std::optional<float>(0.5f);
        // Neither type is one of the three known ones, so the name decides: aa sorts before zz and
        // reads 1 of 4.
        QTest::newRow("unknown types by name")
            << QList<Device>{{"zz", "", "1", "2"}, {"aa", "odd", "1", "4"}} << "aa" << std::optional<float>(0.25f);
        QTest::newRow("no backlight") << QList<Device>{} << "" << std::optional<float>();
        // acpi_video0 lacks max_brightness, so it is passed over for raw despite its firmware
        // type.
        QTest::newRow("a folder without a maximum is no device")
            << QList<Device>{{"acpi_video0", "firmware", "3", QByteArray()}, raw} << "intel_backlight"
            << std::optional<float>(0.5f);
        // A zero maximum still chooses the device, but it yields no level rather than a division
        // by zero.
        QTest::newRow("zero maximum") << QList<Device>{{"b", "raw", "0", "0"}} << "b" << std::optional<float>();
        QTest::newRow("garbage") << QList<Device>{{"b", "raw", "bright", "255"}} << "b" << std::optional<float>();
        QTest::newRow("negative") << QList<Device>{{"b", "raw", "-5", "255"}} << "b" << std::optional<float>();
        // A null brightness means no file is written, so nothing can be read and there is no
        // level.
        QTest::newRow("unreadable level") << QList<Device>{{"b", "raw", QByteArray(), "255"}} << "b"
                                          << std::optional<float>();
        // 300 over a maximum of 255 is clamped to 1.0.
        QTest::newRow("above the maximum") << QList<Device>{{"b", "raw", "300", "255"}} << "b"
                                           << std::optional<float>(1.0f);
    }
    void picksTheDeviceAndReadsItsLevel()
    {
        QFETCH(QList<Device>, devices);
        QFETCH(QString, chosen);
        QFETCH(std::optional<float>, level);
        BacklightTree tree;
        for (const Device& device : devices)
            tree.add(device.name, device.type, device.brightness, device.maximum);
        SysfsBrightness brightness(tree.root.path(), m_system->connection);
        QCOMPARE(brightness.device(), chosen);
        QCOMPARE(brightness.get(), level);
        // With the connected bus used here, setting is possible exactly when some device was
        // chosen.
        QCOMPARE(brightness.canSet(), !chosen.isEmpty());
    }

    void stepCountIsTheDevicesMaximum_data()
    {
        QTest::addColumn<QByteArray>("maximum");
        QTest::addColumn<std::optional<qint64>>("steps");
        QTest::newRow("seven") << QByteArray("7") << std::optional<qint64>(7);
        QTest::newRow("fine") << QByteArray("120000") << std::optional<qint64>(120000);
        // A zero or unparsable maximum gives no step count, and so does a tree without devices.
        QTest::newRow("zero") << QByteArray("0") << std::optional<qint64>();
        QTest::newRow("garbage") << QByteArray("many") << std::optional<qint64>();
    }
    void stepCountIsTheDevicesMaximum()
    {
        QFETCH(QByteArray, maximum);
        QFETCH(std::optional<qint64>, steps);
        BacklightTree tree;
        tree.add("intel_backlight", "raw", "1", maximum);
        QCOMPARE(SysfsBrightness(tree.root.path(), m_system->connection).stepCount(), steps);
        BacklightTree empty;
        QCOMPARE(SysfsBrightness(empty.root.path(), m_system->connection).stepCount(), std::optional<qint64>());
    }

    void setsThroughTheLoginManager_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("call");
        // With a maximum of 240, 0.25 × 240 = 60 and 0.0625 × 240 = 15. The D-Bus signature ssu
        // means two strings and an unsigned integer.
        QTest::newRow("quarter") << 0.25f << "ssu backlight intel_backlight 60";
        QTest::newRow("one step") << 0.0625f << "ssu backlight intel_backlight 15";
        // Levels outside 0..1 are clamped before scaling: 1.5 gives 240, while -0.5 and NaN give
        // 0.
        QTest::newRow("above 1") << 1.5f << "ssu backlight intel_backlight 240";
        QTest::newRow("below 0") << -0.5f << "ssu backlight intel_backlight 0";
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << "ssu backlight intel_backlight 0";
    }
    void setsThroughTheLoginManager()
    {
        QFETCH(float, level);
        QFETCH(QString, call);
        BacklightTree tree;
        tree.add("intel_backlight", "raw", "120", "240");
        SysfsBrightness brightness(tree.root.path(), m_system->connection);
        brightness.set(level);
        // QTRY is needed because the call reaches the fake asynchronously, and exactly one call is
        // expected.
        QTRY_COMPARE(m_calls, QStringList{call});
    }

    void withoutABacklightOrBusNothingIsSent()
    {
        BacklightTree empty;
        SysfsBrightness none(empty.root.path(), m_system->connection);
        none.set(0.5f);

        BacklightTree tree;
        tree.add("intel_backlight", "raw", "120", "240");
        // A connection looked up by a name that was never opened is not connected. get() still
        // reads 120 of 240 from the files, but canSet() is false.
        SysfsBrightness offline(tree.root.path(), QDBusConnection(QStringLiteral("not connected")));
        QVERIFY(!offline.canSet());
        QCOMPARE(offline.get(), std::optional<float>(0.5f));
        offline.set(0.5f);

        // A call that does reach the bus afterwards shows nothing was queued before it.
        SysfsBrightness online(tree.root.path(), m_system->connection);
        online.set(1.0f);
        // Only the 1.0 call, scaled to the full 240, may appear, so neither earlier set() left
        // anything behind.
        QTRY_COMPARE(m_calls, QStringList{"ssu backlight intel_backlight 240"});
    }

private:
    StandInBus m_bus;
    std::unique_ptr<FakeDBusService> m_logind;
    std::unique_ptr<BusConnection> m_system; // the brightness's own connection to the stand-in system bus
    QStringList m_calls;
};

QTEST_GUILESS_MAIN(SysfsBrightnessTest)
#include "tst_sysfsbrightness.moc"
