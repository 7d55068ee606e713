#pragma once

#include <QMimeData>
#include <QUrl>

#include <memory>

/// What a drag out of the tray carries: the one file's URL as a URI list, nothing else. Counts
/// each time the list is handed out, so the drag can tell afterwards whether a target took it.
class FileDragMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit FileDragMimeData(const QUrl& url);

    /// How many times the URI list has been read so far. The count outlives this object, which
    /// the drag deletes whenever it is done with it.
    std::shared_ptr<const int> uriListReads() const { return m_uriListReads; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<int> m_uriListReads = std::make_shared<int>(0);
};
