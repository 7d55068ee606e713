#pragma once

/// The application: starts Qt, the real outside services and the application delegate, runs the
/// event loop, and quits through it on the tray's "Quit Nimbrel" and on SIGTERM, SIGINT or SIGHUP,
/// so the delegate's clean-up always runs.
///
/// The settings window is the delegate's only settings host. The application identifies itself as
/// "Quillhaven" (its folders, its bus name, its autostart entry) and shows itself as "Nimbrel".
class QuillhavenApp {
public:
    static int run(int argc, char* argv[]);
};
