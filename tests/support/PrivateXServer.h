/*
 * Runs Xvfb for one test and, on request, openbox and xcompmgr as child processes whose output
 * goes to /dev/null. `start` must come first: it sets DISPLAY, and the readiness checks and the
 * children reach the server through it. Readiness is polled over a fresh XCB connection each time,
 * watching a root-window property or a selection owner. The three pids are the only state; 0 means
 * not running, so stopping twice is harmless.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// `spawn` passes this to `posix_spawnp`, so the children inherit the test's environment, including
// the DISPLAY that `start` sets.
extern char** environ;

/// An X server of one test's own, with a window manager and a compositing manager when asked:
/// tests that need a window manager or click around must not disturb other tests' windows.
/// Start it before the QApplication, which then connects to it through DISPLAY.
class PrivateXServer {
public:
    // Clients go before the server; `stopCompositor` may wait up to about 5 s for its selection to
    // be released.
    ~PrivateXServer()
    {
        stopCompositor();
        stopProcess(m_windowManager);
        stopProcess(m_server);
    }

    /// Starts Xvfb on a free display and points DISPLAY at it.
    bool start(const char* screen = "1920x1080x24")
    {
        // Xvfb picks a free display itself and writes its number and a newline to the write end
        // given through -displayfd; the parent closes its own copy right after spawning, so a
        // dying Xvfb ends the read with end-of-file.
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        m_server = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        ::close(fds[1]);
        std::string display;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        // Reads byte by byte until a newline, end-of-file, an error or 10 s without data; "99\n"
        // gives "99", so DISPLAY becomes ":99".
        while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        ::close(fds[0]);
        if (m_server <= 0 || display.empty())
            return false;
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }

    /// Starts openbox and waits until it manages the screen; false when it is not installed.
    /// `configFile` replaces its usual configuration (its key bindings, say).
    bool startWindowManager(const std::string& configFile = {})
    {
        std::vector<std::string> arguments{"openbox", "--sm-disable"};
        if (!configFile.empty())
            arguments.insert(arguments.end(), {"--config-file", configFile});
        m_windowManager = spawn(arguments);
        // An EWMH window manager sets this root property once it manages the screen.
        return m_windowManager > 0 && waitFor([] { return rootHasProperty("_NET_SUPPORTING_WM_CHECK"); });
    }

    /// The X server goes away under its clients, as at the end of a desktop session.
    void stop()
    {
        stopCompositor();
        stopProcess(m_windowManager);
        stopProcess(m_server);
    }

    bool startCompositor()
    {
        m_compositor = spawn({"xcompmgr"});
        // Owning this selection is how a compositing manager announces itself on screen 0.
        return m_compositor > 0 && waitFor([] { return selectionOwned("_NET_WM_CM_S0"); });
    }
    bool stopCompositor()
    {
        stopProcess(m_compositor);
        // With no compositor running the selection is already unowned and this returns true at
        // once.
        return waitFor([] { return !selectionOwned("_NET_WM_CM_S0"); });
    }

private:
    // Returns 0 on failure, never a negative pid; the argv pointers borrow from `arguments`, which
    // outlives the call.
    static pid_t spawn(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed ? 0 : pid;
    }

    // Waits with no timeout for the child to exit, then zeroes the pid so later calls do nothing.
    static void stopProcess(pid_t& pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = 0;
    }

    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        // 100 tries 50 ms apart give about 5 s at most, plus the time each query takes.
        for (int i = 0; i < 100; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    template <typename Query>
    static bool withConnection(Query query)
    {
        // A null display name makes XCB use DISPLAY; only the first screen's root is queried.
        xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
        bool result = false;
        if (!xcb_connection_has_error(xcb))
            result = query(xcb, xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root);
        xcb_disconnect(xcb);
        return result;
    }

    static xcb_atom_t atom(xcb_connection_t* xcb, const char* name)
    {
        // With only_if_exists 0 the atom is created if missing; a failed request yields
        // XCB_ATOM_NONE.
        auto* reply = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    static bool rootHasProperty(const char* name)
    {
        return withConnection([name](xcb_connection_t* xcb, xcb_window_t root) {
            auto* reply = xcb_get_property_reply(
                xcb, xcb_get_property(xcb, 0, root, atom(xcb, name), XCB_ATOM_ANY, 0, 1), nullptr);
            const bool present = reply && reply->type != XCB_NONE;
            std::free(reply);
            return present;
        });
    }

    static bool selectionOwned(const char* name)
    {
        return withConnection([name](xcb_connection_t* xcb, xcb_window_t) {
            auto* reply = xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, atom(xcb, name)), nullptr);
            const bool owned = reply && reply->owner != XCB_NONE;
            std::free(reply);
            return owned;
        });
    }

    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    pid_t m_compositor = 0;
};
