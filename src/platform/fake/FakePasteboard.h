#pragma once

#include "core/ObserverList.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QHash>

#include <vector>

/// An in-memory pasteboard for tests: a test plays "another application copied", can make the
/// text or the image unreadable, and reads back what the program wrote.
///
/// By default it cannot report changes (its change count must be polled) and answers every read
/// at once. A test can have it report changes, and hold reads until it answers them or lets them
/// time out, as an owner on the other side of the X server would.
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
    Subscription watchChanges(std::function<void()> onChange) override;
    void read(ContentHandler done, const QStringList& stopAt = {}) override;
    void write(std::unique_ptr<QMimeData> data) override;

    /// The current content, read at once as a test would look at it.
    QStringList types() const { return m_formats; }
    std::optional<QString> string() const;
    QImage image() const;

    /// Reports every change to the watchers that come from now on.
    void reportChanges() { m_reportsChanges = true; }
    /// Holds every read from now on until `answerRead` or `failRead`.
    void holdReads() { m_holdsReads = true; }
    /// Answers the oldest held read with the content as it is now.
    void answerRead();
    /// Lets the oldest held read time out.
    void failRead();
    int heldReads() const { return static_cast<int>(m_heldReads.size()); }

    int writeCount() const { return static_cast<int>(m_written.size()); }
    const Written& lastWrite() const { return m_written.back(); }
    /// How often the content was read (text or image), to see a poll that returned early.
    int readCount() const { return m_reads; }
    /// How often the change count was asked for: once per poll.
    int changeCountReads() const { return m_polls; }
    /// How many reads were asked for, answered or not.
    int readRequests() const { return m_readRequests; }

private:
    struct HeldRead {
        ContentHandler done;
        QStringList stopAt;
    };

    void changed();
    PasteboardContent content(const QStringList& stopAt) const;

    QStringList m_formats;
    std::optional<QString> m_text;
    QImage m_image;
    qint64 m_changeCount = 0;
    std::vector<Written> m_written;
    bool m_reportsChanges = false;
    ObserverList<std::function<void()>> m_changeWatchers;
    bool m_holdsReads = false;
    std::vector<HeldRead> m_heldReads;
    int m_readRequests = 0;
    mutable int m_reads = 0;
    mutable int m_polls = 0;
};
