/*
 * records.h - the records that tests and graders ask for through the
 * environment (the console's transcript, CONSOLE_TRANSCRIPT; the graphics
 * window's snapshot, GWINDOW_SNAPSHOT, and those of the event script's
 * lines; the record of a person's input, GWINDOW_RECORD): where they go, and what happens
 * when one cannot be written.
 *
 *     std::string path = recordPath("GWINDOW_SNAPSHOT");
 *     if (!path.empty() && !save(path)) {
 *         reportUnwritableRecord("graphics window snapshot", path, std::strerror(errno));
 *     }
 *     _exit(exitStatusWithRecords(status));
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_RECORDS_H
#define SUPPORTLIB_RECORDS_H

#include <cstddef>
#include <string>

/// The terminal's standard error as it was before the console took
/// descriptor 2 (STDERR_FILENO until then, and in plain mode), for what must
/// reach the person who started the program when the window cannot show it.
extern int gTerminalError;

/// The file that the environment variable `variable` names, a relative name
/// taken from the directory where the program was started (whatever
/// directory it works in since); "" when the variable is unset or empty.
std::string recordPath(const char* variable);

/// name, a relative one taken from the directory where the program was
/// started.
std::string pathFromStartDirectory(const std::string& name);

/// Says on gTerminalError, in one line, that the record `what` could not be
/// written to `path` and why, and makes exitStatusWithRecords non-zero.
/// Callable from any thread.
void reportUnwritableRecord(const std::string& what, const std::string& path,
                            const std::string& reason);

/// Writes all of text to fd, going on after interruptions; false when a
/// write fails (errno tells why). Safe in a signal handler.
bool writeFully(int fd, const std::string& text);

/// writeFully for size bytes at bytes.
bool writeFully(int fd, const char* bytes, size_t size);

/// The exit status to end with: `status`, or 2 when it is 0 and a record
/// could not be written.
int exitStatusWithRecords(int status);

/// Sets the step that writes the records kept until the end (the graphics
/// window's snapshot). exit() runs it first, on the thread that calls it,
/// while that thread is still whole: the painter that the snapshot runs
/// may need the thread's fonts, which are gone by the time the exit
/// handlers run.
void setRecordsAtExit(void (*write)());

/// Runs the step that setRecordsAtExit set, if any. For the exit wrapper.
void writeRecordsAtExit();

#endif
