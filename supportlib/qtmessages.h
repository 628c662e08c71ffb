/*
 * qtmessages.h - where the window toolkit's own diagnostics go: nowhere in
 * normal runs, so that "libpng error: ...", "QPainter::begin: ..." and the
 * like never reach the program's error stream (red lines in the console)
 * or the terminal, beside the library's own error. A developer who sets
 * the environment variable SUPPORTLIB_QT_MESSAGES sees them on the
 * terminal's standard error. A fatal message is always written, since the
 * toolkit then ends the process. For the platform sources only.
 *
 * Some of the toolkit's libraries print on the C library's stderr without
 * asking Qt (libpng's "libpng error: ..." when a PNG is damaged); while a
 * ToolkitOutputMuted lives, what its thread prints there is dropped too.
 *
 *     routeQtMessages();      // before the application object is made
 *     new QApplication(argc, argv);
 *     ...
 *     ToolkitOutputMuted quiet;
 *     reader.read(&image);    // libpng's complaint goes nowhere
 */
#ifndef SUPPORTLIB_QTMESSAGES_H
#define SUPPORTLIB_QTMESSAGES_H

/// Installs the toolkit's message handler, once; the terminal is the
/// standard error that the process has at the first call. Any thread.
void routeQtMessages();

/// While one lives on a thread, what that thread writes through the C
/// library's stderr is dropped (unless SUPPORTLIB_QT_MESSAGES is set);
/// other threads' writes pass. In plain mode the first one puts a
/// forwarding stream in stderr's place for good, as the console's own
/// stream already is.
class ToolkitOutputMuted {
public:
    ToolkitOutputMuted();
    ~ToolkitOutputMuted();
    ToolkitOutputMuted(const ToolkitOutputMuted&) = delete;
    ToolkitOutputMuted& operator=(const ToolkitOutputMuted&) = delete;
};

/// Whether the calling thread's writes on stderr are being dropped. Any
/// thread; for the console's stderr stream.
bool toolkitOutputMuted();

#endif
