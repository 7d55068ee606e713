/*
 * Checks displayUUID and displayName, which derive a stable identifier and a readable name from a
 * ScreenIdentity of manufacturer, model, serial number and connector. The identifier is an
 * upper-case version-5 UUID built from the serial when there is one and from the connector
 * otherwise, and is absent when nothing identifies the screen; names join maker and model,
 * dropping what is redundant or blank.
 */
#include "platform/ScreenIdentity.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

class ScreenIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void displayUUIDIsStableUpperCaseAndNameBased()
    {
        const ScreenIdentity dell{"DEL", "DELL U2720Q", "ABC123", "DP-1"};
        const std::optional<QString> id = displayUUID(dell);
        QVERIFY(id);
        // The 5 in the third group marks a name-based version-5 UUID, and the fourth group's first
        // digit holds the variant bits; lowercase hex is rejected.
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(*id)
                    .hasMatch());
        // Repeating the call must give the same text, so nothing random or time-based enters the
        // identifier.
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

        // An identity with every field empty, and a null screen, have nothing to hash and so yield
        // no identifier.
        QCOMPARE(displayUUID(ScreenIdentity{}), std::nullopt);
        QCOMPARE(displayUUID(static_cast<const QScreen*>(nullptr)), std::nullopt);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("connector");
        QTest::addColumn<QString>("expected");
        // Plain C strings keep the table compact; the loop turns each row into QString columns.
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
    // The serial is fixed because the name must not depend on it.
    void displayNames()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, connector);
        // QTEST compares the result directly with the row's "expected" column.
        QTEST(displayName(ScreenIdentity{manufacturer, model, "SERIAL", connector}), "expected");
    }

    void realScreenGivesTheSameTextOnEveryCall()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // Under the offscreen platform the identifier may be absent; the stability check still
        // holds for nullopt.
        const std::optional<QString> id = displayUUID(screen);
        QCOMPARE(displayUUID(screen), id);
        // The offscreen platform's screen reports no name at all and so has no identifier.
        if (id)
            QCOMPARE(id->size(), 36);
    }
};

// A GUI application object is needed because realScreenGivesTheSameTextOnEveryCall asks
// QGuiApplication for its primary screen.
QTEST_MAIN(ScreenIdentityTest)
#include "tst_screenidentity.moc"
