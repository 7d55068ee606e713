#pragma once

#include "controllers/ClipItem.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/Subscription.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class Pasteboard;
struct PasteboardContent;

/// A short in-memory history of what the user copies: a poll watches the pasteboard's change
/// count, each new text or image goes to the top, and picking an entry copies it back.
///
/// The poll keeps one rhythm, ticks every `pollInterval` seconds from `start` (or from the last
/// interval change), so there is at most one capture per interval. Its timer runs only from a
/// change the pasteboard reports until a tick finds nothing new; a pasteboard that cannot report
/// changes is polled on every tick. The content is read without waiting on the main thread, and
/// an image is turned into PNG on a worker; the poll looks no further while either is out, so
/// entries keep the order of the copies. An image replaced on the clipboard while it is being
/// converted still becomes an entry, and what replaced it is read once it has.
class ClipboardController : public ObservableObject {
    Q_OBJECT
public:
    /// Formats that mark content other programs want kept out of histories: concealed,
    /// transient and generated content, and the password managers' hint of the Linux desktops.
    static const QStringList sensitiveTypes;
    /// The format written back with a sensitive entry so other clipboard managers skip it too.
    static const QString passwordManagerHint;
    /// How long a picked entry stays marked as copied.
    static constexpr double copiedMarkSeconds = 1.6;
    /// The history size and poll interval until configured; the settings' defaults too.
    static constexpr qint64 kDefaultHistorySize = 8;
    static constexpr double kDefaultPollInterval = 0.8;

    ClipboardController(Pasteboard& pasteboard, Scheduler& scheduler, QObject* parent = nullptr);
    ~ClipboardController() override;

    /// Newest first, at most `maxItems()` long after every insert and configure. Assign an empty
    /// list to clear the history.
    Published<QList<ClipItem>> items{this};
    /// The entry picked last, until its mark runs out.
    Published<std::optional<QUuid>> copiedID{this};
    /// Called after every pick that wrote to the pasteboard.
    std::function<void()> onPick;

    /// Applies the history size (at least 1), the sensitive-content switch and the poll interval;
    /// a running poll changes pace at once when the interval moved by more than a millisecond.
    void configure(qint64 historySize, bool ignoreSensitive, double pollInterval);
    /// Starts watching the pasteboard; what it holds now is never captured.
    void start();
    /// Stops watching; a read still out is dropped when it comes back.
    void stop();
    /// Starts the poll's rhythm afresh: the next tick is one interval from now.
    void startTimer();
    /// One look at the pasteboard: when its change count moved, the content is read and, when
    /// that read comes back, recorded. Does nothing while a read is out. A read that fails leaves
    /// the history as it is; the next change is read again.
    void poll();
    /// Copies an entry back to the pasteboard, moves it to the top and marks it copied. Taken by
    /// value: callers pass entries of `items`, which the pick replaces.
    void pick(ClipItem item);
    /// Puts an entry at the top unless it repeats the top entry; trims to `maxItems()`.
    void insert(const ClipItem& item);

    /// The kind of a trimmed text (never `image`).
    static ClipKind classify(const QString& text);
    /// PNG bytes of an image; none for a null image or a failed encoding.
    static std::optional<QByteArray> pngData(const QImage& image);

    qint64 maxItems() const { return m_maxItems; }
    double pollInterval() const { return m_pollInterval; }
    bool ignoreSensitive() const { return m_ignoreSensitive; }
    qint64 lastChange() const { return m_lastChange; }
    /// Between `start` and `stop`.
    bool isWatching() const { return m_watching; }
    /// True while the poll timer runs.
    bool isPolling() const { return m_timer.isPending(); }
    /// True while a read of the pasteboard, or the PNG conversion of the image it found, is out.
    bool isReading() const { return m_reading; }

private:
    static bool isRepeat(const ClipItem& top, const ClipItem& item);
    /// The entry of a text; none when the content holds none but white space.
    static std::optional<ClipItem> textItem(const PasteboardContent& content, bool sensitive, const QDateTime& time);
    void convertImage(const QImage& image, bool sensitive, const QDateTime& time);
    void trimToLimit(QList<ClipItem>& list) const;
    double tickInterval() const;
    /// The poll; false when it found nothing new and no read is out.
    bool look();
    void readContent();
    void contentRead(const PasteboardContent& content, const QDateTime& time);
    void changeReported();
    void tick();
    void scheduleTick();
    /// Moves the next tick past now, keeping the rhythm.
    void catchUpRhythm();
    void markCopied(const QUuid& id);

    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    qint64 m_lastChange = 0;
    TaskHandle m_timer;
    double m_nextTick = 0;
    bool m_watching = false;
    /// Inactive while the pasteboard cannot report changes, which the poll must then find.
    Subscription m_changeWatch;
    bool m_reading = false;
    /// Grows with every start and stop, so a read that comes back afterwards is dropped.
    quint64 m_session = 0;
    qint64 m_maxItems = kDefaultHistorySize;
    double m_pollInterval = kDefaultPollInterval;
    bool m_ignoreSensitive = true;
};
