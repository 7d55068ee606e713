/*
 * Checks the SMC key reader: how four-character key and type names pack into 32-bit codes, how
 * sp78, fpe2 and flt bytes become numbers, and how each read reaches the transport as a key-info
 * request followed by a data request. The first half drives SMC over FakeSmcTransport, whose
 * scripted keys and counted calls show which requests were made. The second half puts
 * HwmonSmcTransport over SysFixture trees of /sys, so the same SMC calls read Linux hwmon and
 * thermal-zone files. Each test builds its own transport and SMC and calls openSMC before reading.
 */
#include "controllers/SMC.h"
#include "platform/fake/FakeSmcTransport.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "support/SysFixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Lets optional doubles and fake key records travel as QTest data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(FakeSmcTransport::Key)

using FileMap = QMap<QString, QByteArray>;

namespace {
// Type codes for the three numeric formats SMC::decode understands, packed the same way as key
// names.
const uint32_t kFlt = fourCharCode(QStringLiteral("flt "));
const uint32_t kFpe2 = fourCharCode(QStringLiteral("fpe2"));
const uint32_t kSp78 = fourCharCode(QStringLiteral("sp78"));

// Four bytes of an IEEE float in little-endian order, the order the flt rows use; 1500.0f becomes
// 00 80 BB 44.
QByteArray floatBytes(float value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
} // namespace

class SmcTest : public QObject {
    Q_OBJECT
private slots:
    // The first character lands in the highest byte of those used, so 'T' of TC0P gives 0x54 at
    // the top. Text shorter than four bytes is not padded, so "ab" is 0x6162. Text longer than
    // four bytes keeps its first four. The count is in UTF-8 bytes, so "é" takes two.
    void keyCodePacksFirstCharacterHighest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("code");
        QTest::newRow("TC0P") << "TC0P" << 0x54433050u;
        QTest::newRow("trailing space kept") << "flt " << 0x666C7420u;
        QTest::newRow("two letters, no padding") << "ab" << 0x6162u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("longer text cut to four bytes") << "F10Ac" << 0x46313041u;
        QTest::newRow("multi-byte character counts bytes") << QString::fromUtf8("Té") << 0x54C3A9u;
    }
    void keyCodePacksFirstCharacterHighest()
    {
        QFETCH(QString, text);
        QFETCH(uint, code);
        QCOMPARE(fourCharCode(text), code);
    }

    // fourCharString undoes the packing. A byte with the high bit set, whether first or last,
    // makes it return an empty string.
    void typeTextRoundTripsAndRejectsNonAscii()
    {
        QCOMPARE(fourCharString(fourCharCode(QStringLiteral("flt "))), QStringLiteral("flt "));
        QCOMPARE(fourCharString(fourCharCode(QStringLiteral("sp78"))), QStringLiteral("sp78"));
        QCOMPARE(fourCharString(0x80667074), QString());
        QCOMPARE(fourCharString(0x666C74FF), QString());
    }

    // Fixed-point bytes are read big-endian. fpe2 is the 16-bit value divided by four with the
    // remainder lost: 0x1F40 = 8000 gives 2000, 0x1F43 gives 2000 too, and 0xFFFF gives 16383.
    // sp78 is signed, with the low byte as 256ths: 0x2F80 is 47 + 128/256 = 47.5, and 0xFF00 is
    // -1. flt needs four bytes and each fixed-point type needs two. Extra bytes are ignored, while
    // fewer bytes or a type outside these three give no value.
    void decodesTheThreeNumericTypes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("type");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("fpe2 2000") << QByteArray::fromHex("1F40") << kFpe2 << std::optional(2000.0);
        QTest::newRow("fpe2 fraction dropped") << QByteArray::fromHex("1F43") << kFpe2 << std::optional(2000.0);
        QTest::newRow("fpe2 largest") << QByteArray::fromHex("FFFF") << kFpe2 << std::optional(16383.0);
        QTest::newRow("sp78 47.5") << QByteArray::fromHex("2F80") << kSp78 << std::optional(47.5);
        QTest::newRow("sp78 negative") << QByteArray::fromHex("FF00") << kSp78 << std::optional(-1.0);
        QTest::newRow("flt 1500") << QByteArray::fromHex("0080BB44") << kFlt << std::optional(1500.0);
        QTest::newRow("only the first bytes count") << QByteArray::fromHex("2F80FFFFFFFF") << kSp78 << std::optional(47.5);
        QTest::newRow("flt of three bytes") << QByteArray::fromHex("0080BB") << kFlt << std::optional<double>();
        QTest::newRow("one byte, any type") << QByteArray::fromHex("2F") << kSp78 << std::optional<double>();
        QTest::newRow("no bytes") << QByteArray() << kFpe2 << std::optional<double>();
        QTest::newRow("unknown type") << QByteArray::fromHex("2F80") << fourCharCode(QStringLiteral("ui16")) << std::optional<double>();
        QTest::newRow("non-ASCII type") << QByteArray::fromHex("2F80") << 0xFFFFFFFFu << std::optional<double>();
    }
    void decodesTheThreeNumericTypes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, type);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(SMC::decode(bytes, type), expected);
    }

    // One readSMCValue costs exactly two transport calls: a key-info request that learns type and
    // size, then a read. Each request is compared as a whole 80-byte record against one built here
    // with only the key, the command and, for the read, the size set.
    void readAsksForKeyInfoThenReadsWithCleanRecords()
    {
        FakeSmcTransport transport;
        transport.setKey(fourCharCode("TC0P"), kSp78, QByteArray::fromHex("2F80"));
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        QCOMPARE(smc.readSMCValue(QStringLiteral("TC0P")), std::optional(47.5));
        QCOMPARE(transport.calls, 2);
        QCOMPARE(transport.requests.size(), 2);

        SMCKeyRecord info;
        info.key = 0x54433050;
        info.command = 9;
        // The read record copies the key-info one and changes only the command and the two-byte
        // size the key info reported.
        SMCKeyRecord read = info;
        read.command = 5;
        read.dataSize = 2;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&transport.requests[0]), 80),
                 QByteArray(reinterpret_cast<const char*>(&info), 80));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&transport.requests[1]), 80),
                 QByteArray(reinterpret_cast<const char*>(&read), 80));

        // Nothing is cached: the next read costs two more calls.
        QVERIFY(smc.readSMCKey(QStringLiteral("TC0P")));
        QCOMPARE(transport.calls, 4);
    }

    // As the row names show, a fake key sets whether the call succeeds, a result code for the
    // key-info step, one for the read step, the reported size, the type and the bytes.
    // readRequests counts the read requests that reach the transport. A size of 0 or 33, a refused
    // key info or a failed call stops before the read. The other rows read, then reject what came
    // back.
    void failedOrOddSizedAnswersGiveNoValue_data()
    {
        QTest::addColumn<FakeSmcTransport::Key>("key");
        QTest::addColumn<int>("readRequests");
        using Key = FakeSmcTransport::Key;
        QTest::newRow("size 0") << Key{true, 0, 0, 0, kSp78, {}} << 0;
        QTest::newRow("size 33") << Key{true, 0, 0, 33, kSp78, QByteArray(32, '\x10')} << 0;
        QTest::newRow("key-info refused") << Key{true, 0x84, 0, 2, kSp78, QByteArray::fromHex("2F80")} << 0;
        QTest::newRow("call fails") << Key{false, 0, 0, 2, kSp78, QByteArray::fromHex("2F80")} << 0;
        QTest::newRow("read refused") << Key{true, 0, 0x85, 2, kSp78, QByteArray::fromHex("2F80")} << 1;
        QTest::newRow("truncated to one byte") << Key{true, 0, 0, 1, kSp78, QByteArray::fromHex("2F")} << 1;
        QTest::newRow("flt of two bytes") << Key{true, 0, 0, 2, kFlt, QByteArray::fromHex("0080")} << 1;
        QTest::newRow("unknown type") << Key{true, 0, 0, 2, fourCharCode("ui16"), QByteArray::fromHex("0010")} << 1;
    }
    void failedOrOddSizedAnswersGiveNoValue()
    {
        QFETCH(FakeSmcTransport::Key, key);
        QFETCH(int, readRequests);
        FakeSmcTransport transport;
        transport.keys[fourCharCode("TC0P")] = key;
        SMC smc(transport);
        smc.openSMC();
        QCOMPARE(smc.readSMCValue(QStringLiteral("TC0P")), std::optional<double>());
        QCOMPARE(transport.readRequests(), readRequests);
    }

    // Setting connection to 0 makes openSMC fail. Every reader then returns nothing without a
    // single transport call.
    void withoutServiceNothingIsRead()
    {
        FakeSmcTransport transport;
        transport.connection = 0;
        transport.setKey(fourCharCode("TC0P"), kSp78, QByteArray::fromHex("2F80"));
        SMC smc(transport);
        QVERIFY(!smc.openSMC());
        QCOMPARE(smc.readSMCValue(QStringLiteral("TC0P")), std::optional<double>());
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), std::optional<double>());
        QCOMPARE(smc.fanSpeed(0), std::optional<double>());
        QCOMPARE(transport.calls, 0);
    }

    // A second openSMC on an open reader succeeds without opening the transport again.
    void openingTwiceKeepsTheConnection()
    {
        FakeSmcTransport transport;
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        QVERIFY(smc.openSMC());
        QCOMPARE(transport.openCalls, 1);
    }

    // Plausible means strictly between 10 and 120 degrees. In the first row 9.5 and 120 are
    // dropped, 10 and 120 together leave nothing, and an infinite reading is dropped too. The rest
    // are averaged, so 40, 45 and 59 give 48.
    void averageKeepsOnlyPlausibleTemperatures_data()
    {
        QTest::addColumn<QList<float>>("values"); // NaN stands for a key that can't be read
        QTest::addColumn<std::optional<double>>("expected");
        const float missing = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("9.5, 120, 50") << QList<float>{9.5f, 120, 50} << std::optional(50.0);
        QTest::newRow("bounds excluded") << QList<float>{10, 120} << std::optional<double>();
        QTest::newRow("mean of several") << QList<float>{40, 45, 59} << std::optional(48.0);
        QTest::newRow("every key fails") << QList<float>{missing, missing} << std::optional<double>();
        QTest::newRow("infinite") << QList<float>{std::numeric_limits<float>::infinity(), 60} << std::optional(60.0);
    }
    void averageKeepsOnlyPlausibleTemperatures()
    {
        QFETCH(QList<float>, values);
        QFETCH(std::optional<double>, expected);
        FakeSmcTransport transport;
        QStringList keys;
        for (int i = 0; i < values.size(); ++i) {
            const QString key = QStringLiteral("Tp0%1").arg(i);
            keys << key;
            // NaN rows get no key at all, so their reads fail in the transport rather than in the
            // range check.
            if (!std::isnan(values[i]))
                transport.setKey(fourCharCode(key), kFlt, floatBytes(values[i]));
        }
        // A key whose sensor reads NaN through the wire is as good as missing.
        transport.setKey(fourCharCode("TNaN"), kFlt, floatBytes(std::numeric_limits<float>::quiet_NaN()));
        // Every row also carries TNaN, whose NaN reading must neither change the mean nor turn an
        // empty result into a value.
        keys << QStringLiteral("TNaN");
        SMC smc(transport);
        smc.openSMC();
        QCOMPARE(smc.averageTemperature(keys), expected);
    }

    // Fan speeds are kept from 0 up to, but not including, 12000; negatives are dropped.
    void fanSpeedValidRange_data()
    {
        QTest::addColumn<float>("reading");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("12000") << 12000.0f << std::optional<double>();
        QTest::newRow("-1") << -1.0f << std::optional<double>();
        QTest::newRow("0") << 0.0f << std::optional(0.0);
        QTest::newRow("11999.5") << 11999.5f << std::optional(11999.5);
    }
    void fanSpeedValidRange()
    {
        QFETCH(float, reading);
        QFETCH(std::optional<double>, expected);
        FakeSmcTransport transport;
        transport.setKey(fourCharCode("F0Ac"), kFlt, floatBytes(reading));
        SMC smc(transport);
        smc.openSMC();
        QCOMPARE(smc.fanSpeed(0), expected);
    }

    // Fans are addressed by a single digit, so F1Ac is fan 1, read here as fpe2 2000.
    void fanIndexBeyondNineAddressesNoFan()
    {
        FakeSmcTransport transport;
        // "F10Ac" would pack to "F10A"; a key of that name must not be read as fan 10.
        transport.setKey(fourCharCode("F10A"), kFpe2, QByteArray::fromHex("1F40"));
        transport.setKey(fourCharCode("F1Ac"), kFpe2, QByteArray::fromHex("1F40"));
        SMC smc(transport);
        smc.openSMC();
        QCOMPARE(smc.fanSpeed(1), std::optional(2000.0));
        // Indexes 10 and -1 are turned away before any transport call, so the call count must not
        // move.
        const int callsBefore = transport.calls;
        QCOMPARE(smc.fanSpeed(10), std::optional<double>());
        QCOMPARE(smc.fanSpeed(-1), std::optional<double>());
        QCOMPARE(transport.calls, callsBefore);
    }

    // ---- the Linux transport over fixture trees ----

    void hwmonServesPackageTemperatureAndFan()
    {
        // The hwmon directories have numbers of different lengths, and the coretemp one holds both
        // a Core 0 sensor and a package sensor.
        SysFixture sys;
        sys.write("/sys/class/hwmon/hwmon0/name", "acpitz\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_input", "27800\n");
        sys.write("/sys/class/hwmon/hwmon2/name", "coretemp\n");
        sys.write("/sys/class/hwmon/hwmon2/temp1_label", "Core 0\n");
        sys.write("/sys/class/hwmon/hwmon2/temp1_input", "39000\n");
        sys.write("/sys/class/hwmon/hwmon2/temp2_label", "Package id 0\n");
        sys.write("/sys/class/hwmon/hwmon2/temp2_input", "47500\n");
        sys.write("/sys/class/hwmon/hwmon10/name", "thinkpad\n");
        sys.write("/sys/class/hwmon/hwmon10/fan1_input", "2100\n");
        // SysRoot points the transport at the fixture tree instead of the real /.
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(smc.openSMC());

        // The transport answers TC0P as an sp78 key, encoding the package's 47500 millidegrees as
        // 2F80.
        const auto raw = smc.readSMCKey(QStringLiteral("TC0P"));
        QVERIFY(raw);
        QCOMPARE(fourCharString(raw->second), QStringLiteral("sp78"));
        QCOMPARE(raw->first, QByteArray::fromHex("2F80"));
        // Tp01 and TC0E are asked too, yet the average is the package reading alone. Neither
        // acpitz's 27.8 nor Core 0's 39 enters it.
        QCOMPARE(smc.averageTemperature({QStringLiteral("Tp01"), QStringLiteral("TC0P"), QStringLiteral("TC0E")}),
                 std::optional(47.5));
        // Fan 0 is the thinkpad driver's fan1_input.
        QCOMPARE(smc.fanSpeed(0), std::optional(2100.0));
        // A key the transport has no file for gives no raw value at all.
        QCOMPARE(smc.readSMCKey(QStringLiteral("Tp01")), (std::optional<std::pair<QByteArray, uint32_t>>()));

        // Each read goes to the sensor afresh.
        sys.write("/sys/class/hwmon/hwmon2/temp2_input", "61500\n");
        // Nothing is cached: rewriting the input file changes the next average to 61.5.
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), std::optional(61.5));
    }

    // Paths are relative to /sys/class/hwmon, and each row names one driver. coretemp falls back
    // to its first input when no package label exists, and k10temp takes Tdie over Tctl. zenpower
    // uses Tctl when there is no Tdie, cpu_thermal is taken as is, and nvme is no processor
    // sensor. Values are millidegrees, so 55250 is 55.25. A reading that doesn't parse, an empty
    // one or 130 degrees gives nothing.
    void hwmonPicksTheProcessorSensorOfEachDriver_data()
    {
        QTest::addColumn<FileMap>("files");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("coretemp without package label")
            << FileMap{{"hwmon0/name", "coretemp"}, {"hwmon0/temp1_input", "52000"}} << std::optional(52.0);
        QTest::newRow("k10temp prefers Tdie")
            << FileMap{{"hwmon1/name", "k10temp"}, {"hwmon1/temp1_label", "Tctl"}, {"hwmon1/temp1_input", "70000"},
                                         {"hwmon1/temp2_label", "Tdie"}, {"hwmon1/temp2_input", "60000"}}
            << std::optional(60.0);
        QTest::newRow("zenpower falls back to Tctl")
            << FileMap{{"hwmon0/name", "zenpower"}, {"hwmon0/temp3_label", "Tctl"}, {"hwmon0/temp3_input", "55250"}}
            << std::optional(55.25);
        QTest::newRow("arm board")
            << FileMap{{"hwmon0/name", "cpu_thermal"}, {"hwmon0/temp1_input", "48000"}} << std::optional(48.0);
        QTest::newRow("other monitors only")
            << FileMap{{"hwmon0/name", "nvme"}, {"hwmon0/temp1_input", "35000"}} << std::optional<double>();
        QTest::newRow("malformed reading")
            << FileMap{{"hwmon0/name", "coretemp"}, {"hwmon0/temp1_input", "4x000"}} << std::optional<double>();
        QTest::newRow("empty reading")
            << FileMap{{"hwmon0/name", "coretemp"}, {"hwmon0/temp1_input", ""}} << std::optional<double>();
        QTest::newRow("implausible reading")
            << FileMap{{"hwmon0/name", "coretemp"}, {"hwmon0/temp1_input", "130000"}} << std::optional<double>();
    }
    void hwmonPicksTheProcessorSensorOfEachDriver()
    {
        QFETCH(FileMap, files);
        QFETCH(std::optional<double>, expected);
        SysFixture sys;
        // Each file gets a trailing newline, as sysfs files have.
        for (auto it = files.begin(); it != files.end(); ++it)
            sys.write("/sys/class/hwmon/" + it.key(), it.value() + "\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        smc.openSMC();
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), expected);
    }

    // With no hwmon directory, the processor temperature comes from the thermal zone of type
    // x86_pkg_temp, not acpitz. Thermal zones give no fan.
    void thermalZoneIsTheLastResort()
    {
        SysFixture sys;
        sys.write("/sys/class/thermal/thermal_zone0/type", "acpitz\n");
        sys.write("/sys/class/thermal/thermal_zone0/temp", "25000\n");
        sys.write("/sys/class/thermal/thermal_zone1/type", "x86_pkg_temp\n");
        sys.write("/sys/class/thermal/thermal_zone1/temp", "58000\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), std::optional(58.0));
        QCOMPARE(smc.fanSpeed(0), std::optional<double>());
    }

    // The amdgpu fan is skipped, so fan 0 is the it8688 fan even though amdgpu is listed first.
    void graphicsCardFanIsNotTheMachinesFan()
    {
        SysFixture sys;
        sys.write("/sys/class/hwmon/hwmon0/name", "amdgpu\n");
        sys.write("/sys/class/hwmon/hwmon0/fan1_input", "900\n");
        sys.write("/sys/class/hwmon/hwmon1/name", "it8688\n");
        sys.write("/sys/class/hwmon/hwmon1/fan1_input", "1450\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        QCOMPARE(smc.fanSpeed(0), std::optional(1450.0));
    }

    // Fan files are served as fpe2, whose largest value is 16383. So 20000 can't be encoded and
    // gives nothing, as do a negative or unparsable reading.
    void fanReadingsEncodeAsFpe2_data()
    {
        QTest::addColumn<QByteArray>("reading");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("stopped") << QByteArray("0") << std::optional(0.0);
        QTest::newRow("typical") << QByteArray("2360") << std::optional(2360.0);
        QTest::newRow("beyond the encoding") << QByteArray("20000") << std::optional<double>();
        QTest::newRow("negative") << QByteArray("-5") << std::optional<double>();
        QTest::newRow("garbage") << QByteArray("fast") << std::optional<double>();
    }
    void fanReadingsEncodeAsFpe2()
    {
        QFETCH(QByteArray, reading);
        QFETCH(std::optional<double>, expected);
        SysFixture sys;
        sys.write("/sys/class/hwmon/hwmon0/name", "nct6775\n");
        sys.write("/sys/class/hwmon/hwmon0/fan1_input", reading + "\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        QCOMPARE(smc.fanSpeed(0), expected);
    }

    // An nvme temperature alone is neither a processor nor a fan sensor, so openSMC fails and
    // nothing is read.
    void noSensorsMeansClosedAndNoValues()
    {
        SysFixture sys;
        sys.write("/sys/class/hwmon/hwmon0/name", "nvme\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_input", "35000\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(!smc.openSMC());
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), std::optional<double>());
        QCOMPARE(smc.fanSpeed(0), std::optional<double>());
    }

    // A sensor found at open time but deleted afterwards gives no value rather than a stale one.
    void sensorThatVanishesGivesNoValue()
    {
        SysFixture sys;
        sys.write("/sys/class/hwmon/hwmon0/name", "coretemp\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_input", "45000\n");
        HwmonSmcTransport transport{SysRoot(sys.root())};
        SMC smc(transport);
        QVERIFY(smc.openSMC());
        sys.remove("/sys/class/hwmon/hwmon0/temp1_input");
        QCOMPARE(smc.averageTemperature({QStringLiteral("TC0P")}), std::optional<double>());
    }
};


QTEST_GUILESS_MAIN(SmcTest)
#include "tst_smc.moc"
