#include "facets/CapacityLabel.h"

#include "core/NumberFormat.h"

#include <cmath>

QString wholeGigabytes(double gigabytes)
{
    // Checked before any conversion: a not-a-number never becomes an integer.
    if (!std::isfinite(gigabytes))
        return QStringLiteral("\u2014");
    return QString::number(NumberFormat::roundedInteger(gigabytes));
}

QString capacityLabel(double gigabytes)
{
    if (!std::isfinite(gigabytes))
        return QStringLiteral("\u2014 GB");
    // 1499.5 GB gives 1.4995 and reads "1 TB"; 999.6 stays under the threshold and reads "1000
    // GB".
    if (gigabytes >= 1000)
        return wholeGigabytes(gigabytes / 1000) + QStringLiteral(" TB");
    return wholeGigabytes(gigabytes) + QStringLiteral(" GB");
}
