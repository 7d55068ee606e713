#pragma once

#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <string>
#include <type_traits>

/// What a test's own X session holds besides the X server.
struct PrivateXSession {
    const char* screen = "1920x1080x24";
    bool windowManager = false;
    /// Replaces the window manager's usual configuration (its key bindings, say).
    std::string windowManagerConfig = {};
    bool compositor = false;
    /// A session bus of the test's own: no other program's services meet the test's.
    bool bus = false;
    /// Outside programs the test drives (xclip, xdotool); without them it cannot run.
    QStringList programs = {};
};

/// Starts what `session` asks for and points DISPLAY, Qt and the session bus at it; false, and a
/// line on standard error saying what is missing, when something did not start.
inline bool startPrivateXSession(PrivateXServer& server, PrivateDBus& bus, const PrivateXSession& session)
{
    for (const QString& program : session.programs) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            std::fprintf(stderr, "%s is needed\n", qPrintable(program));
            return false;
        }
    }
    const char* failed = nullptr;
    if (!server.start(session.screen))
        failed = "Xvfb";
    else if (session.windowManager && !server.startWindowManager(session.windowManagerConfig))
        failed = "openbox";
    else if (session.compositor && !server.startCompositor())
        failed = "xcompmgr";
    else if (session.bus && bus.start().isEmpty())
        failed = "a session bus";
    if (failed) {
        std::fprintf(stderr, "could not start %s\n", failed);
        return false;
    }
    if (session.bus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    // The test and the helpers it starts (xclip, xdotool, owner programs) all meet this server.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

/// The whole of a test's `main`: runs the Qt Test class `Test` under an `Application` on an X
/// session of its own, kept for as long as the test runs. A test that must reach the X server
/// itself (to stop its compositing manager, say) takes it in its constructor.
template <typename Test, typename Application = QApplication>
int runOnPrivateXSession(int argc, char** argv, const PrivateXSession& session = {})
{
    PrivateXServer server;
    PrivateDBus bus;
    if (!startPrivateXSession(server, bus, session))
        return 1;
    Application app(argc, argv);
    if constexpr (std::is_constructible_v<Test, PrivateXServer&>) {
        Test test(server);
        return QTest::qExec(&test, argc, argv);
    } else {
        Test test;
        return QTest::qExec(&test, argc, argv);
    }
}
