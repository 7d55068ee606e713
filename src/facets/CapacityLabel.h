#pragma once

#include <QString>

/// A volume's capacity in gigabytes as text: from 1000 on, whole terabytes ("2 TB"), below that
/// whole gigabytes ("494 GB"), halves rounded away from zero; the choice is made on the unrounded
/// value (999.6 reads "1000 GB"). Not a number or infinite reads "— GB".
QString capacityLabel(double gigabytes);

/// Gigabytes rounded to a whole number, halves away from zero, for "245 GB free of …"; not a
/// number or infinite reads "—".
QString wholeGigabytes(double gigabytes);
