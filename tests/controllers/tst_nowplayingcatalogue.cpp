// The artwork lookup's catalogue search and downloads over real HTTP, against a loopback server.

#include "controllers/NowPlayingController.h"
#include "core/VirtualScheduler.h"
#include "core/WorkerPool.h"
#include "platform/PlayerScripts.h"
#include "platform/ScriptQueue.h"
#include "platform/fake/FakeNotificationCenter.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/NetworkHttpClient.h"
#include "support/EncodedImage.h"
#include "support/LoopbackHttpServer.h"

#include <QtTest>

#include <memory>

namespace {

const QString searchTarget = QStringLiteral("/search?term=Band%20Record&entity=album&limit=1");

/// A controller whose poll finds a Spotify track without artwork of its own, so every attempt
/// goes to the catalogue served by the loopback server.
struct Fixture {
    Fixture()
    {
        server.listen();
        runner.answer(PlayerScripts::poll(), QStringList{"Spotify", "Song", "Band", "Record", "playing", "200", "1"}
                                                 .join('\n'));
        runner.answer(PlayerScripts::spotifyArtwork(), QString());
        NowPlayingController::Options options;
        options.catalogueBase = server.base();
        options.requestTimeout = 0.3;
        // The controller is declared last among the members, so it is destroyed before the
        // scheduler, queue, HTTP client and server it was given; it is built last because its
        // catalogue base is the server's address, which exists only after listen().
        controller = std::make_unique<NowPlayingController>(scheduler, queue, notifications, workspace, http, options);
    }

    /// Polls, then waits until the first attempt has ended (published, or a retry is waiting).
    bool firstAttempt()
    {
        // Each check first lets the worker pool finish for up to 10 ms, then counts the attempt as
        // over once the artwork token has moved (something was published, possibly an empty
        // artwork) or the virtual scheduler holds a retry; the whole wait gives up after 10000 ms.
        controller->refresh();
        return QTest::qWaitFor([this] {
            WorkerPool::waitForAllDone(10);
            return controller->artworkToken.get() > 0 || scheduler.pendingCount() > 0;
        }, 10000);
    }

    // Declared first, so the server is built before the client and controller that talk to it and
    // is destroyed after them.
    LoopbackHttpServer server;
    VirtualScheduler scheduler;
    FakeScriptRunner runner;
    // The queue is built from the runner, which is declared above it and so already exists.
    ScriptQueue queue{runner};
    FakeNotificationCenter notifications;
    FakeWorkspace workspace;
    NetworkHttpClient http;
    std::unique_ptr<NowPlayingController> controller;
};

} // namespace

class NowPlayingCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void threeEmptyAnswersClearTheArtwork();
    void clientKeepsBodiesOfAnyStatus();
};

void NowPlayingCatalogueTest::search_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QStringList>("requests");

    // The answer names a 100x100 artwork address, but only this 300x300 path is ever requested, so
    // only a good answer produces a second request.
    const QString image = "/art/300x300bb.png";
    QTest::newRow("good answer") << QByteArray(R"({"results":[{"artworkUrl100":"BASE/art/100x100bb.png"}]})") << false
                                 << true << QStringList{searchTarget, image};
    QTest::newRow("empty results") << QByteArray(R"({"resultCount":0,"results":[]})") << false << false
                                   << QStringList{searchTarget};
    QTest::newRow("not JSON") << QByteArray("<html>overloaded</html>") << false << false << QStringList{searchTarget};
    // A non-web artwork address must lead to no second request, no publish, and a retry.
    QTest::newRow("file address refused") << QByteArray(R"({"results":[{"artworkUrl100":"file:///etc/hostname"}]})")
                                          << false << false << QStringList{searchTarget};
    QTest::newRow("stalled server times out") << QByteArray(R"({"results":[{"artworkUrl100":"BASE/art/100x100bb.png"}]})")
                                              << true << false << QStringList{searchTarget};
    // The padded body is a little over 3 MiB; it is refused like any other bad answer, so only the
    // search request appears.
    QTest::newRow("oversized answer") << QByteArray(R"({"results":[], "pad":")") + QByteArray(3 * 1024 * 1024, 'x') +
                                             QByteArray(R"("})")
                                      << false << false << QStringList{searchTarget};
}

void NowPlayingCatalogueTest::search()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, stall);
    Fixture f;
    // The server's port is known only after listen(), so the placeholder in each answer is
    // replaced at run time with the real base address.
    answer.replace("BASE", f.server.base().toString().toUtf8());
    LoopbackHttpServer::Response response;
    response.body = answer;
    response.stall = stall;
    f.server.route(searchTarget, response);
    // The served image is 600x600, and a published artwork is expected at 160x160, so the
    // controller scales it down.
    f.server.route("/art/300x300bb.png", encodedImage(600, 600));
    QVERIFY(f.firstAttempt());
    QTEST(f.server.requests(), "requests");
    QFETCH(bool, published);
    QCOMPARE(f.controller->artwork.get().has_value(), published);
    if (published) {
        QCOMPARE(f.controller->artwork.get()->size(), QSize(160, 160));
        // One successful attempt moves the token from 0 to exactly 1.
        QCOMPARE(f.controller->artworkToken.get(), 1);
    } else {
        QCOMPARE(f.controller->artworkToken.get(), 0);
        QCOMPARE(f.scheduler.pendingCount(), 1); // the retry waits
    }
}

void NowPlayingCatalogueTest::threeEmptyAnswersClearTheArtwork()
{
    Fixture f;
    f.server.route(searchTarget, QByteArray(R"({"results":[]})"));
    QVERIFY(f.firstAttempt());
    // Attempts two and three each need the virtual clock moved 1.2 past the waiting retry; after
    // the third empty answer, the token becomes 1 with no artwork, and three identical searches
    // have been made.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The request reaches the server before its empty answer has scheduled the next try.
        QTRY_COMPARE(f.scheduler.pendingCount(), 1);
        f.scheduler.advance(1.2);
        QTRY_COMPARE(f.server.requests().size(), attempt + 1);
    }
    QTRY_COMPARE(f.controller->artworkToken.get(), 1);
    QCOMPARE(f.controller->artwork.get(), std::nullopt);
    QCOMPARE(f.server.requests(), QStringList({searchTarget, searchTarget, searchTarget}));
}

void NowPlayingCatalogueTest::clientKeepsBodiesOfAnyStatus()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.route("/missing", {QByteArray("sorry"), 404, false, false, {}});
    server.route("/streamed", {QByteArray(5000, 'z'), 200, false, true, {}});
    server.route("/to-file", {QByteArray(), 302, false, false, QByteArray("file:///etc/hostname")});
    NetworkHttpClient http;
    QObject context;
    auto fetch = [&](const QString& path, qint64 maxBytes) {
        // The outer optional records whether the callback ran, and the inner one is the body, or
        // nullopt when the fetch failed. The shared pointer keeps the result alive for the
        // callback even after this call returns.
        auto result = std::make_shared<std::optional<std::optional<QByteArray>>>();
        http.get(QUrl(server.base().toString() + path), 2.0, maxBytes, &context,
                 [result](std::optional<QByteArray> body) { *result = std::move(body); });
        [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return result->has_value(); }, 10000);
        // If no answer arrives in 10 s, the marker body makes the comparison fail visibly instead
        // of looking like a refusal.
        return result->value_or(QByteArray("<no answer>"));
    };
    // A 404 status still gives its body when it fits the 100-byte limit.
    QCOMPARE(fetch("/missing", 100), std::optional<QByteArray>("sorry"));
    QCOMPARE(fetch("/streamed", 10000), std::optional<QByteArray>(QByteArray(5000, 'z')));
    // Without a declared length the limit still holds while the body streams in.
    QCOMPARE(fetch("/streamed", 1000), std::nullopt);
    // A 302 pointing at a file address gives nullopt instead of following the redirect.
    QCOMPARE(fetch("/to-file", 1000), std::nullopt);

    // Addresses that are not web addresses are never opened.
    auto refused = std::make_shared<std::optional<std::optional<QByteArray>>>();
    http.get(QUrl("file:///etc/hostname"), 2.0, 1000, &context,
             [refused](std::optional<QByteArray> body) { *refused = std::move(body); });
    // The refusal arrives only later through the event loop, so callers never see their callback
    // run during get().
    QVERIFY(!refused->has_value()); // never answered inside the call
    QTRY_VERIFY(refused->has_value());
    QCOMPARE(**refused, std::nullopt);
}

QTEST_GUILESS_MAIN(NowPlayingCatalogueTest)
#include "tst_nowplayingcatalogue.moc"
