/*
 * hostpriv.h - the one way up: what the core and the platform ask of the
 * frame above them (start-up, the main wrapper, the console's
 * application). The frame installs its Host at start-up; until then, and
 * in tests without the frame, the plain Host below serves: no console, no
 * event loop on the main thread, nothing to do before a blocking read.
 * Free of the window toolkit.
 *
 *     host().beforeBlockingRead();            // waitForEvent, before it sleeps
 *     host().programTurnsToWindow();          // every read of events, and pause
 *     if (host().isEnding()) _exit(0);        // a drawing call while the program ends
 */
#ifndef SUPPORTLIB_PRIVATE_HOSTPRIV_H
#define SUPPORTLIB_PRIVATE_HOSTPRIV_H

#include <chrono>
#include <string>

/// The frame's services to the layers below it. Every method may be called
/// from any thread unless it says otherwise.
class Host {
public:
    virtual ~Host() = default;

    /// Ends the program and never returns: end(), which the plain Host
    /// gives as exit(0).
    [[noreturn]] void endProgram();
    /// True once the program has begun to end; a graphics call that sees it
    /// ends the process.
    virtual bool isEnding() { return false; }
    /// True when the console window exists (the graphics window then shows
    /// on the screen).
    virtual bool hasConsole() { return false; }
    /// For a graphics window made before main() runs, in a program that
    /// will run in the console: makes the console now, on the main thread.
    virtual void startConsoleAhead() {}
    /// Gives the console window the frame (x, y, width, height) in screen
    /// coordinates, y downwards, title bar included: beside or below the
    /// graphics window. Main thread.
    virtual void placeConsole(int x, int y, int width, int height);
    /// Once the program has finished in the console: ends it as RETURN in
    /// the console does and never returns. False when it has not finished.
    /// Main thread.
    virtual bool endAfterFinish() { return false; }
    /// Called before a read of events blocks: the graphics window's repaint.
    virtual void beforeBlockingRead() {}
    /// Called when the program turns to its graphics window: as it reads
    /// events (before a read blocks, and when a look for one finds none)
    /// and as it pauses. The frame's gives the keyboard
    /// back to the window that had it before reads of standard input took
    /// it for the console. Cheap when there is nothing to give back.
    virtual void programTurnsToWindow() {}
    /// Writes a failure's red line, "Error: " + message and a newline, after
    /// what standard output holds (unless another thread holds its buffer):
    /// on standard error in one write, which the plain Host does; the
    /// frame's shows it in the console on a line of its own when the text
    /// above ends part-way through a line.
    virtual void writeRedLine(const std::string& message);
    /// Has the main thread's event loop tick the interval timer for
    /// generation from firstDue (steady clock) every period (once for 0),
    /// in the order these calls come; false, doing nothing, when no loop on
    /// the main thread serves the caller.
    virtual bool startMainThreadTicks(unsigned generation,
                                      std::chrono::steady_clock::time_point firstDue,
                                      std::chrono::nanoseconds period);
    /// Ends the ticks that startMainThreadTicks began.
    virtual void stopMainThreadTicks() {}

protected:
    /// Ends the program; does not return.
    virtual void end();
};

/// The Host in service: the plain one until the frame installs its own.
Host& host();

/// Installs host (which stays alive for the rest of the run) in place of
/// the one before. Called by the frame at start-up, before other threads
/// run, and by tests.
void setHost(Host& host);

#endif
