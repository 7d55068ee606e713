#pragma once

#include <QObject>

/// Whether the desktop asks applications for dark windows.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The preference as known now; never waits.
    virtual bool prefersDark() const = 0;

signals:
    /// The preference changed.
    void changed();
};
