// The computer's model name from a stand-in for /sys/class/dmi/id.

#include "platform/linux/DmiMachineName.h"
#include "support/SysFixture.h"

#include <QtTest>

class DmiMachineNameTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the contents of the two DMI files, where an absent value means the file is
    // not written at all, plus the name expected. The family wins whenever it yields a usable
    // name, else the product, else "Computer".
    void nameComesFromTheFamilyElseTheProduct_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("family");
        QTest::addColumn<std::optional<QByteArray>>("product");
        QTest::addColumn<QString>("name");
        using Text = std::optional<QByteArray>;
        QTest::newRow("family") << Text("ThinkPad X1 Carbon Gen 9\n") << Text("20XWCTO1WW\n")
                                << "ThinkPad X1 Carbon Gen 9";
        QTest::newRow("product when the family is blank") << Text("  \n") << Text("XPS 13 9310\n") << "XPS 13 9310";
        QTest::newRow("product without a family") << Text() << Text("OptiPlex 7090\n") << "OptiPlex 7090";
        QTest::newRow("neither") << Text() << Text() << "Computer";
        QTest::newRow("both blank") << Text("\n") << Text("\t\n") << "Computer";
        QTest::newRow("spaces inside kept once") << Text("  Surface   Laptop\t4 \n") << Text() << "Surface Laptop 4";
        QTest::newRow("only the first line") << Text("Aspire 5\nsecond line\n") << Text() << "Aspire 5";
        // Control characters count as white space before runs collapse. The escape becomes the
        // space after "Name", the bell and the next space merge into one space, and the carriage
        // return is trimmed, giving "Name [31m X".
        QTest::newRow("control characters") << Text("Name\x1b[31m\x07 X\r\n") << Text() << "Name [31m X";
        // A 4096-byte family with no line end gives no name, so the product is used.
        QTest::newRow("too long to be a name") << Text(QByteArray(4096, 'A')) << Text("Vostro\n") << "Vostro";
        // The byte that is not valid UTF-8 becomes the Unicode replacement character rather than
        // failing the read.
        QTest::newRow("not UTF-8") << Text("Caf\xe9\n") << Text() << QString::fromUtf8("Caf\xef\xbf\xbd");
        // What firmware writes where the maker named nothing is no name.
        QTest::newRow("O.E.M. family, named product") << Text("To Be Filled By O.E.M.\n") << Text("B450M Pro4\n")
                                                       << "B450M Pro4";
        QTest::newRow("default strings") << Text("Default string\n") << Text("Default string\n") << "Computer";
        QTest::newRow("board placeholders") << Text("System Version\n") << Text("System Product Name\n")
                                            << "Computer";
        QTest::newRow("not applicable") << Text("Not Applicable\n") << Text("None\n") << "Computer";
        QTest::newRow("any letter case, spaced out") << Text("  to be FILLED by o.e.m. \n") << Text("NONE\n")
                                                     << "Computer";
        // Placeholders are matched against the whole trimmed value, ignoring case, so one that
        // only begins a longer name does not count.
        QTest::newRow("a placeholder inside a name is a name") << Text("None Such Laptop\n") << Text() << "None Such Laptop";
    }
    void nameComesFromTheFamilyElseTheProduct()
    {
        QFETCH(std::optional<QByteArray>, family);
        QFETCH(std::optional<QByteArray>, product);
        QFETCH(QString, name);
        // Each row gets a fresh fixture, so a file the row leaves out is truly missing.
        SysFixture sys;
        if (family)
            sys.write(QStringLiteral("/sys/class/dmi/id/product_family"), *family);
        if (product)
            sys.write(QStringLiteral("/sys/class/dmi/id/product_name"), *product);
        QCOMPARE(dmiMachineName(SysRoot(sys.root())), name);
    }
};

QTEST_GUILESS_MAIN(DmiMachineNameTest)
#include "tst_dmimachinename.moc"
