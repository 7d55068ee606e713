/*
 * Picks the machine's model name from the firmware's DMI files under the given root: the product
 * family first, then the product name, taking the first that reads as a real name, else
 * "Computer".
 */
#include "platform/linux/DmiMachineName.h"

#include <QStringList>

namespace {

/// Firmware strings are short; anything longer is not a name.
constexpr qsizetype maxBytes = 1024;

/// What firmware writes where the maker named nothing.
const QStringList placeholders = {
    QStringLiteral("To Be Filled By O.E.M."), QStringLiteral("Default string"), QStringLiteral("System Product Name"),
    QStringLiteral("System Version"),        QStringLiteral("Not Applicable"), QStringLiteral("None"),
};

QString firstLineOf(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Without a newline, indexOf gives -1 and left(-1) keeps the whole text.
    text = text.left(text.indexOf(u'\n'));
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    // Control and line-separator characters became spaces above, so simplified() trims both ends
    // and collapses each run of white space into one space.
    return text.simplified();
}

} // namespace

QString dmiMachineName(const SysRoot& root)
{
    for (const char* file : {"/sys/class/dmi/id/product_family", "/sys/class/dmi/id/product_name"}) {
        if (const auto bytes = root.read(QString::fromLatin1(file), maxBytes)) {
            const QString name = firstLineOf(*bytes);
            if (!name.isEmpty() && !placeholders.contains(name, Qt::CaseInsensitive))
                return name;
        }
    }
    return QStringLiteral("Computer");
}
