#pragma once

#include "platform/linux/SysRoot.h"

#include <QString>

/// The computer's model name as its firmware states it in the DMI table
/// (/sys/class/dmi/id): the product family ("ThinkPad X1 Carbon Gen 9"), else the product name,
/// as one line of plain text with its white space trimmed; "Computer" when neither names
/// anything or they cannot be read. Firmware placeholders ("To Be Filled By O.E.M.", "Default
/// string", "System Product Name", "System Version", "Not Applicable", "None", in any letter
/// case) name nothing.
QString dmiMachineName(const SysRoot& root = SysRoot());
