#pragma once

#include "controllers/ClipItem.h"

#include <QList>
#include <QStringList>

/// The texts of a clipboard history, newest first as it holds them.
inline QStringList clipTexts(const QList<ClipItem>& items)
{
    QStringList result;
    for (const ClipItem& item : items)
        result << item.text;
    return result;
}
