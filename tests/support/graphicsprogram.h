// A whole graphics program in its windows on a virtual X display, for the
// tests that drive it with real input and look at what it showed.
#ifndef TESTS_SUPPORT_GRAPHICSPROGRAM_H
#define TESTS_SUPPORT_GRAPHICSPROGRAM_H

#include <sys/types.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scoped.h"
#include "xdisplay.h"

/// Checks every 20 ms until check holds or 20 seconds have passed; returns
/// whether it holds.
bool waitFor(const std::function<bool()>& check);

/// A program started in console mode on the display, with a scratch
/// directory for its home, its log (standard output and error) and the
/// snapshot that GWINDOW_SNAPSHOT has it write at the end. Killed when still
/// running at destruction.
class GraphicsProgram {
public:
    GraphicsProgram(const VirtualDisplay& display, const std::string& program,
                    const std::map<std::string, std::string>& environment = {},
                    const std::vector<std::string>& arguments = {});
    GraphicsProgram(const GraphicsProgram&) = delete;
    GraphicsProgram& operator=(const GraphicsProgram&) = delete;

    /// The id of the program's visible window of that title ("" when none shows).
    std::string window(const std::string& title) const {
        return display.findWindow(child.pid(), title);
    }
    /// The exit status, or -1 when the program did not end in time.
    int exitStatus();
    /// Sends the program signal; returns the signal that ended it, 0 when it
    /// exited, or -1 when it did not end in time.
    int stopWith(int signal);
    /// The picture the graphics window showed at the end.
    QImage snapshot() const { return QImage(QString::fromStdString(snapshotPath()), "PNG"); }
    /// What the program wrote to its standard output and error so far.
    std::string log() const;
    /// A path in the program's scratch directory.
    std::filesystem::path scratchFile(const std::string& name) const { return scratch / name; }

private:
    pid_t start(const std::string& program, const std::map<std::string, std::string>& environment,
                const std::vector<std::string>& arguments) const;
    std::string snapshotPath() const { return scratchFile("snapshot.png").string(); }
    const VirtualDisplay& display;
    TemporaryFolder scratch{"graphicsprogram"};
    ChildProcess child;  // ends before its scratch directory goes
};

#endif
