// The clipboard history against the real X11 clipboard of an X server of the test's own, with
// xclip and a small Qt program as the other applications. Never the session's display: the test
// owns and overwrites the clipboard, which would be the user's.

#include "controllers/ClipboardController.h"
#include "core/QtScheduler.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "support/ClipTexts.h"
#include "support/EncodedImage.h"
#include "support/ClipboardOwners.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {
constexpr int changeTimeoutMs = 5000;

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// The PNG with a private chunk after its header, as other programs' encoders write them: Qt
/// drops such a chunk when it reads the image, so an image encoded again never has it.
QByteArray withPrivateChunk(const QByteArray& png)
{
    const QByteArray typeAndData = QByteArrayLiteral("quIlmade elsewhere");
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(typeAndData.size() - 4), chunk.data());
    chunk += typeAndData;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typeAndData), crc.data());
    chunk += crc;
    // The signature (8 bytes), then IHDR: length, type, 13 bytes, CRC.
    constexpr qsizetype afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

/// A screen-sized picture with some detail in it, as a screenshot has.
QByteArray screenshotPng()
{
    QImage picture(2560, 1600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return withPrivateChunk(encodedImage(picture));
}
} // namespace

class ClipboardX11Test : public QObject {
    Q_OBJECT

    QtScheduler m_scheduler;
    std::unique_ptr<QClipboardPasteboard> m_pasteboard;
    std::unique_ptr<ClipboardController> m_controller;
    ClipboardOwners m_owners;

    /// Waits until this program sees the new owner's content: a change alone may still be the
    /// previous owner leaving.
    bool seesOffer(qint64 before, const QString& format)
    {
        return QTest::qWaitFor([&] { return m_pasteboard->changeCount() > before && types().contains(format); },
                               changeTimeoutMs);
    }

    /// The formats on offer now, read as the poll reads them.
    QStringList types()
    {
        std::optional<PasteboardContent> content;
        m_pasteboard->read([&](std::optional<PasteboardContent> read) { content = std::move(read); });
        return QTest::qWaitFor([&] { return content.has_value(); }, changeTimeoutMs) ? content->types : QStringList{};
    }

    bool xclipCopies(const QStringList& args, const QByteArray& input, const QString& format = QStringLiteral("text/plain"))
    {
        const qint64 before = m_pasteboard->changeCount();
        if (!m_owners.start(QStringLiteral("xclip"), QStringList{"-quiet", "-selection", "clipboard"} + args, input))
            return false;
        return seesOffer(before, format);
    }

    bool ownerOffers(const QStringList& args)
    {
        const qint64 before = m_pasteboard->changeCount();
        QProcess* owner = m_owners.start(QStringLiteral(CLIPBOARD_OWNER_PATH), args);
        if (!owner)
            return false;
        return QTest::qWaitFor([&] { return owner->canReadLine(); }, changeTimeoutMs) && seesOffer(before, QStringLiteral("text/plain"));
    }

    /// Asks the clipboard's owner (this program, after a pick) for a target, as another client would.
    QByteArray readAsOtherClient(const QString& target)
    {
        QProcess reader;
        reader.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
        // Keep the event loop running: the owner answering is this process.
        if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, changeTimeoutMs))
            return "<no answer>";
        return reader.readAllStandardOutput();
    }

    /// Polls as the timer would, once the change has reached us, and waits for the read.
    void pollNow()
    {
        m_controller->poll();
        QVERIFY(QTest::qWaitFor([&] { return !m_controller->isReading(); }, changeTimeoutMs));
    }

private slots:
    void init()
    {
        m_pasteboard = std::make_unique<QClipboardPasteboard>();
        m_controller = std::make_unique<ClipboardController>(*m_pasteboard, m_scheduler);
        m_controller->start();
    }

    void cleanup()
    {
        m_controller.reset();
        m_pasteboard.reset();
        QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::changed);
        m_owners.stopAll();
        // The owners leaving still reach us as changes; let them arrive before the next test
        // counts changes of its own.
        qsizetype seen = -1;
        for (int round = 0; round < 20 && seen != changes.size(); ++round) {
            seen = changes.size();
            QTest::qWait(150);
        }
    }

    void everyWatcherIsToldOfChangesUntilItLetsGo()
    {
        // The history watches this pasteboard already; two more come and one leaves again.
        int kept = 0;
        int released = 0;
        const Subscription keptWatch = m_pasteboard->watchChanges([&kept] { ++kept; });
        Subscription releasedWatch = m_pasteboard->watchChanges([&released] { ++released; });
        QVERIFY(keptWatch.isActive() && releasedWatch.isActive());
        QVERIFY(xclipCopies({}, "first"));
        QVERIFY(kept > 0 && released > 0);
        QVERIFY(m_controller->isWatching());

        releasedWatch.reset();
        const int keptBefore = kept;
        const int releasedBefore = released;
        QVERIFY(xclipCopies({}, "second"));
        QVERIFY(kept > keptBefore);
        QCOMPARE(released, releasedBefore);
        // The history, told all along, has the latest copy.
        QTRY_COMPARE_WITH_TIMEOUT(clipTexts(m_controller->items()).value(0), QStringLiteral("second"), changeTimeoutMs);
    }

    void textCopiedElsewhereIsRecordedByThePoll()
    {
        QVERIFY(xclipCopies({}, "  copied in a terminal \n"));
        // Through the real poll timer this time.
        QTRY_COMPARE_WITH_TIMEOUT(clipTexts(m_controller->items()), QStringList{"copied in a terminal"}, changeTimeoutMs);
        QCOMPARE(m_controller->items->first().kind, ClipKind::text);
        QVERIFY(!m_controller->items->first().sensitive);
    }

    void aPngImageIsRecorded()
    {
        const QByteArray png = encodedImage(9, 6, "PNG", QColor(0x30, 0xD1, 0x58));
        QVERIFY(!png.isEmpty());

        QVERIFY(xclipCopies({"-t", "image/png"}, png, QStringLiteral("image/png")));
        pollNow();
        QCOMPARE(m_controller->items->size(), 1);
        const ClipItem& item = m_controller->items->first();
        QCOMPARE(item.kind, ClipKind::image);
        QVERIFY(item.imagePNG);
        QImage recorded;
        QVERIFY(recorded.loadFromData(*item.imagePNG, "PNG"));
        QCOMPARE(recorded.size(), QSize(9, 6));
        QCOMPARE(recorded.pixelColor(4, 3), QColor(0x30, 0xD1, 0x58));
    }

    void thePrimarySelectionIsNeverRecorded()
    {
        QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::changed);
        const qint64 before = m_pasteboard->changeCount();
        QVERIFY(m_owners.start(QStringLiteral("xclip"), {"-quiet", "-selection", "primary"}, "just selected"));
        QTRY_VERIFY_WITH_TIMEOUT(changes.contains(QVariantList{QVariant::fromValue(QClipboard::Selection)}),
                                 changeTimeoutMs);
        QCOMPARE(m_pasteboard->changeCount(), before);
        pollNow();
        QVERIFY(m_controller->items->isEmpty());
    }

    void passwordManagerContentIsSkippedOrKeptMarked()
    {
        const QString hint = QStringLiteral("x-kde-passwordManagerHint=secret");
        QVERIFY(ownerOffers({"correct horse", hint}));
        QVERIFY(types().contains(QStringLiteral("x-kde-passwordManagerHint")));
        pollNow();
        QVERIFY(m_controller->items->isEmpty());

        m_controller->configure(8, false, 0.8);
        QVERIFY(ownerOffers({"battery staple", hint}));
        pollNow();
        QCOMPARE(clipTexts(m_controller->items()), QStringList{"battery staple"});
        QVERIFY(m_controller->items->first().sensitive);

        // Picked back, it still tells other clipboard managers to keep out.
        m_controller->pick(m_controller->items->first());
        QVERIFY(readAsOtherClient(QStringLiteral("TARGETS")).contains("x-kde-passwordManagerHint"));
        QCOMPARE(readAsOtherClient(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        QCOMPARE(readAsOtherClient(QStringLiteral("UTF8_STRING")), QByteArray("battery staple"));
    }

    void aPickedPictureIsPastedAsItsStoredBytes()
    {
        const QByteArray png = screenshotPng();
        QVERIFY(!QImage::fromData(png, "PNG").isNull());
        const ClipItem picture{QUuid::createUuid(), ClipKind::image, QStringLiteral("Image"), png,
                               QDateTime::currentDateTime()};
        m_controller->insert(picture);
        m_controller->pick(picture);
        QVERIFY(readAsOtherClient(QStringLiteral("TARGETS")).contains("image/png"));
        // Every paste gets the stored bytes themselves, never an image encoded anew.
        for (int paste = 0; paste < 10; ++paste) {
            const QByteArray pasted = readAsOtherClient(QStringLiteral("image/png"));
            QVERIFY2(pasted == png, qPrintable(QStringLiteral("paste %1: %2 bytes, %3 stored")
                                                   .arg(paste)
                                                   .arg(pasted.size())
                                                   .arg(png.size())));
        }
    }

    void ourOwnPickIsNotRecapturedButTheNextCopyIs()
    {
        QVERIFY(xclipCopies({}, "first"));
        pollNow();
        QVERIFY(xclipCopies({}, "second"));
        pollNow();
        QCOMPARE(clipTexts(m_controller->items()), (QStringList{"second", "first"}));

        int picks = 0;
        m_controller->onPick = [&] { ++picks; };
        m_controller->pick(m_controller->items->at(1));
        QCOMPARE(picks, 1);
        QCOMPARE(readAsOtherClient(QStringLiteral("UTF8_STRING")), QByteArray("first"));
        QVERIFY(!readAsOtherClient(QStringLiteral("TARGETS")).contains("x-kde-passwordManagerHint"));
        // Let every echo of our own write arrive, then poll as the timer would.
        QTest::qWait(300);
        QCOMPARE(m_pasteboard->changeCount(), m_controller->lastChange());
        pollNow();
        QCOMPARE(clipTexts(m_controller->items()), (QStringList{"first", "second"}));

        QVERIFY(xclipCopies({}, "third"));
        pollNow();
        QCOMPARE(clipTexts(m_controller->items()), (QStringList{"third", "first", "second"}));
    }
};

int main(int argc, char** argv)
{
    return runOnPrivateXSession<ClipboardX11Test>(argc, argv, {.programs = {QStringLiteral("xclip")}});
}
#include "tst_clipboard_x11.moc"
