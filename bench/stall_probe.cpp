// A stall probe that watches a program's main thread from outside, as a window manager does: it
// sends `_NET_WM_PING` to one of the program's windows every 20 ms and times each reply. A client
// that lists _NET_WM_PING in the window's WM_PROTOCOLS answers on the thread that handles its X
// events (Qt: the main thread, in QXcbWindow's client-message handling, while it processes the
// events its reader thread queued), by sending the message back to the root window; so a reply's
// delay is how long the main thread was busy elsewhere.
//
//   stall_probe <window-id> <log>                 pings until SIGINT or SIGTERM, logging each reply
//   stall_probe --report <log> [<from> <to>]      sums up a log, or the part sent in [from, to)
//
// The log has one line per ping: the wall-clock time it was sent (milliseconds since the epoch,
// so scripts can mark phases with `date +%s%3N`) and its delay in milliseconds; a ping still
// unanswered when the probe stops is logged with the time it had waited so far and "pending".
// The report gives the count, the percentiles and the maximum of the delays.
//
// Used through bench/stall_probe.sh, which builds it, starts it on a program's window and reports
// phases of a benchmark.

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kInterval = std::chrono::milliseconds(20);

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

int64_t wallMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::optional<xcb_atom_t> internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

/// Whether the window's WM_PROTOCOLS lists _NET_WM_PING: only then does its client answer.
bool answersPing(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t protocols, xcb_atom_t ping)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!reply)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
    const bool listed = std::find(atoms, atoms + count, ping) != atoms + count;
    std::free(reply);
    return listed;
}

struct Pending {
    Clock::time_point sent;
    int64_t sentWall = 0;
};

int probe(xcb_window_t window, const char* logPath)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "stall_probe: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const auto protocols = internAtom(connection, "WM_PROTOCOLS");
    const auto ping = internAtom(connection, "_NET_WM_PING");
    if (!protocols || !ping || !answersPing(connection, window, *protocols, *ping)) {
        std::fprintf(stderr, "stall_probe: window 0x%x does not list _NET_WM_PING in WM_PROTOCOLS\n", window);
        return 2;
    }
    // The client sends its reply to the root window, for the window manager (which redirects the
    // root's substructure) and for whoever listens to the root's structure (Qt's mask), so listen
    // to both notifications.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::FILE* log = std::fopen(logPath, "w");
    if (!log) {
        std::fprintf(stderr, "stall_probe: cannot write %s: %s\n", logPath, std::strerror(errno));
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    std::map<uint32_t, Pending> pending;
    uint32_t sequence = 1;
    Clock::time_point nextPing = Clock::now();
    while (!stopRequested) {
        const Clock::time_point now = Clock::now();
        if (now >= nextPing) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = *protocols;
            message.data.data32[0] = *ping;
            // The timestamp slot comes back unchanged: it names the ping.
            message.data.data32[1] = sequence;
            message.data.data32[2] = window;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
            pending[sequence++] = {now, wallMilliseconds()};
            nextPing += kInterval;
            // After a stall of the probe itself, send no burst to catch up.
            if (nextPing < now)
                nextPing = now + kInterval;
        }
        const int waitMs = int(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now()).count()));
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, waitMs);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
                const auto found = pending.find(reply->data.data32[1]);
                if (reply->type == *protocols && reply->data.data32[0] == *ping && found != pending.end()) {
                    std::fprintf(log, "%lld %.2f\n", static_cast<long long>(found->second.sentWall),
                                 millisecondsBetween(found->second.sent, Clock::now()));
                    pending.erase(found);
                }
            }
            std::free(event);
        }
        std::fflush(log);
        if (xcb_connection_has_error(connection))
            break;
    }
    const Clock::time_point end = Clock::now();
    for (const auto& [id, unanswered] : pending)
        std::fprintf(log, "%lld %.2f pending\n", static_cast<long long>(unanswered.sentWall),
                     millisecondsBetween(unanswered.sent, end));
    std::fclose(log);
    xcb_disconnect(connection);
    return 0;
}

double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const size_t index = size_t(std::min<double>(double(sorted.size() - 1), fraction * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

int report(const char* logPath, int64_t from, int64_t to)
{
    std::ifstream log(logPath);
    if (!log) {
        std::fprintf(stderr, "stall_probe: cannot read %s\n", logPath);
        return 2;
    }
    std::vector<double> delays;
    int unanswered = 0;
    std::string line;
    while (std::getline(log, line)) {
        long long sent = 0;
        double delay = 0;
        char state[16] = {};
        const int fields = std::sscanf(line.c_str(), "%lld %lf %15s", &sent, &delay, state);
        if (fields < 2 || sent < from || sent >= to)
            continue;
        delays.push_back(delay);
        if (fields == 3)
            ++unanswered;
    }
    std::sort(delays.begin(), delays.end());
    std::printf("pings %5zu   p50 %7.1f ms   p90 %7.1f ms   p99 %7.1f ms   max %7.1f ms", delays.size(),
                percentile(delays, 0.5), percentile(delays, 0.9), percentile(delays, 0.99),
                delays.empty() ? 0.0 : delays.back());
    if (unanswered > 0)
        std::printf("   (%d unanswered)", unanswered);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--report") == 0) {
        const int64_t from = argc >= 5 ? std::atoll(argv[3]) : INT64_MIN;
        const int64_t to = argc >= 5 ? std::atoll(argv[4]) : INT64_MAX;
        return report(argv[2], from, to);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: stall_probe <window-id> <log>\n       stall_probe --report <log> [<from-ms> <to-ms>]\n");
        return 2;
    }
    return probe(xcb_window_t(std::strtoul(argv[1], nullptr, 0)), argv[2]);
}
