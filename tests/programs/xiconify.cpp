// Iconifies an X window as a window manager does when the window asks for it
// or its minimise button is pressed: sets its WM_STATE to IconicState and
// unmaps it. usage: xiconify <window id>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    Window window = std::strtoul(argv[1], nullptr, 0);
    Atom state = XInternAtom(display, "WM_STATE", False);
    long iconic[2] = {IconicState, None};
    XChangeProperty(display, window, state, state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(iconic), 2);
    XUnmapWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
