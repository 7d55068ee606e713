#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QHash>

#include <vector>

/// An in-memory pasteboard for tests: a test plays "another application copied", can make the
/// text or the image unreadable, and reads back what the program wrote.
class FakePasteboard : public Pasteboard {
public:
    /// What one write put on the pasteboard.
    struct Written {
        QStringList formats;
        std::optional<QString> text;
        QImage image;
        QHash<QString, QByteArray> data;
    };

    /// Another application copies: replaces the content and counts one change.
    void copyText(const QString& text, const QStringList& extraFormats = {});
    void copyImage(const QImage& image, const QStringList& extraFormats = {});
    /// Replaces the content with exactly these parts; a null image or no text is unreadable.
    void copy(const QStringList& formats, std::optional<QString> text, const QImage& image = {});
    /// A change whose content cannot be read at all (the owner went away).
    void copyNothing() { copy({}, std::nullopt); }

    qint64 changeCount() const override
    {
        ++m_polls;
        return m_changeCount;
    }
    QStringList types() const override { return m_formats; }
    std::optional<QString> string() const override;
    QImage image() const override;
    void write(std::unique_ptr<QMimeData> data) override;

    int writeCount() const { return static_cast<int>(m_written.size()); }
    const Written& lastWrite() const { return m_written.back(); }
    /// How often the content was read (text or image), to see a poll that returned early.
    int readCount() const { return m_reads; }
    /// How often the change count was asked for: once per poll.
    int changeCountReads() const { return m_polls; }

private:
    QStringList m_formats;
    std::optional<QString> m_text;
    QImage m_image;
    qint64 m_changeCount = 0;
    std::vector<Written> m_written;
    mutable int m_reads = 0;
    mutable int m_polls = 0;
};
