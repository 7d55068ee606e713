#pragma once

#include <QObject>

/// A model or controller whose published properties report through one owner-wide signal,
/// so a view can repaint on any change without subscribing to each property.
class ObservableObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    /// Sent synchronously inside every assignment of a published property, after the value is stored.
    void changed();

public:
    void notifyChanged() { emit changed(); }
};
