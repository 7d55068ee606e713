#include "core/SelfContainedSvg.h"

#include <QStringView>
#include <QXmlStreamReader>

namespace SelfContainedSvg {
namespace {

/// A reference that stays inside the document: a fragment, or data carried in the URL itself.
bool isSelfContained(QStringView reference)
{
    const QStringView trimmed = reference.trimmed();
    return trimmed.startsWith(u'#') || trimmed.startsWith(u"data:", Qt::CaseInsensitive);
}

} // namespace

bool isSvgFormat(const QByteArray& format) { return format == "svg" || format == "svgz"; }

bool refersOnlyToItself(const QByteArray& svg)
{
    if (svg.startsWith("\x1f\x8b"))
        return false;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            // `href` and `xlink:href` alike, whatever prefix the namespace is given.
            if (attribute.name() == u"href" && !isSelfContained(attribute.value()))
                return false;
        }
    }
    return !reader.hasError();
}

} // namespace SelfContainedSvg
