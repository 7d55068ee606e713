/*
 * Builds a stable name-based identifier and a readable name from what a display reports: its
 * manufacturer, model, serial number and connector. The QScreen overloads first copy those four
 * fields into a ScreenIdentity through screenIdentity.
 */
#include "platform/ScreenIdentity.h"

#include <QScreen>
#include <QStringList>
#include <QUuid>

#include <algorithm>

std::optional<QString> displayUUID(const ScreenIdentity& screen)
{
    // With a serial number the connector is left out, so 'Dell Inc.', 'U2720Q' and 'ABC' join as
    // 'Dell Inc.|U2720Q|ABC' on every port.
    QStringList parts{screen.manufacturer, screen.model, screen.serialNumber};
    if (screen.serialNumber.isEmpty())
        parts << screen.connectorName;
    // Only when every part is empty is there nothing to hash; an empty serial with a connector
    // name still gives an identifier.
    if (std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) { return part.isEmpty(); }))
        return std::nullopt;
    // A fixed namespace of this program's own, so the same display always yields the same text.
    static const QUuid displayNamespace(QStringLiteral("67eb0922-4324-4740-93c7-11723427b55a"));
    return QUuid::createUuidV5(displayNamespace, parts.join(u'|')).toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> displayUUID(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    return displayUUID(screenIdentity(*screen));
}

QString displayName(const ScreenIdentity& screen)
{
    QString manufacturer = screen.manufacturer.trimmed();
    const QString model = screen.model.trimmed();
    // Displays often name their maker in the model too ("Dell Inc." and "DELL U2720Q").
    const QString maker = manufacturer.section(u' ', 0, 0);
    if (!maker.isEmpty() && model.startsWith(maker, Qt::CaseInsensitive))
        manufacturer.clear();
    QStringList parts;
    for (const QString& part : {manufacturer, model}) {
        if (!part.isEmpty())
            parts << part;
    }
    // With neither manufacturer nor model left, the connector name stands in, even if it is empty
    // too.
    return parts.isEmpty() ? screen.connectorName : parts.join(u' ');
}

ScreenIdentity screenIdentity(const QScreen& screen)
{
    return ScreenIdentity{screen.manufacturer(), screen.model(), screen.serialNumber(), screen.name()};
}
