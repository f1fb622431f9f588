#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The number a client left on the root window under that name; -1 when there is none.
long markOn(Display* x, Atom name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long mark = -1;
    if (XGetWindowProperty(x, DefaultRootWindow(x), name, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        mark = *reinterpret_cast<const long*>(data);
    if (data)
        XFree(data);
    return mark;
}

} // namespace

// A display test starts its program while xdotool's calls come and go. A server that reset each
// time its last client left would drop a connection made at that moment (the program could not
// connect to the display), and would forget what the clients before had set on it.
TEST(VirtualDisplay, KeepsWhatItsClientsLeftWhenTheLastOneGoes) {
    const VirtualDisplay display;
    if (!display.IsRunning())
        GTEST_SKIP() << "no X display of the test's own can run here (Xvfb, xdotool)";
    const QByteArray name = display.Name().toLocal8Bit();
    // Each client is the only one: it finds the mark of the one before, leaves its own and goes.
    for (long round = 0; round < 3; ++round) {
        Display* x = XOpenDisplay(name.constData());
        ASSERT_NE(x, nullptr) << "round " << round;
        const Atom mark = XInternAtom(x, "TAVRIN_TEST_MARK", False);
        EXPECT_EQ(markOn(x, mark), round - 1) << "round " << round;
        long own = round;
        XChangeProperty(x, DefaultRootWindow(x), mark, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&own), 1);
        XSync(x, False);
        XCloseDisplay(x);
    }
}
