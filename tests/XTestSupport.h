#pragma once

// Shared by the host harnesses: a parent window as a host makes one, real pointer input
// through the X server's XTEST extension, the settings file's home, and screenshots.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::test::x11
{
// A bare X server reports errors that a desktop would swallow; they must not end the test.
inline int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct WindowInfo
{
    Window window = 0;
    int count = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

// The first child of a window, with its size and place on the screen.
inline WindowInfo firstChild (Display* display, Window parent)
{
    XSync (display, False);

    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    WindowInfo child;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return child;

    child.count = (int) count;
    if (count > 0)
    {
        child.window = children[0];
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[0], &attributes) != 0)
        {
            child.width = attributes.width;
            child.height = attributes.height;
            child.viewable = attributes.map_state == IsViewable;
        }

        Window ignored = 0;
        XTranslateCoordinates (display, children[0], DefaultRootWindow (display), 0, 0, &child.x, &child.y, &ignored);
    }

    if (children != nullptr)
        XFree (children);

    return child;
}

// A click at a point of the screen, as a user's mouse makes it (button 1 left, 3 right).
inline bool clickAt (Display* display, int screenX, int screenY, unsigned int button)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
        return false;

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XSync (display, False);
    XTestFakeButtonEvent (display, button, True, CurrentTime);
    XTestFakeButtonEvent (display, button, False, CurrentTime);
    XSync (display, False);
    return true;
}

inline bool leftClickAt (Display* display, int screenX, int screenY)
{
    return clickAt (display, screenX, screenY, 1);
}

// The pointer moved to a point of the screen without a button: what hovering is.
inline bool moveTo (Display* display, int screenX, int screenY)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
        return false;

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XSync (display, False);
    return true;
}

// A drag with the left button held, in steps of relative movement: a control that warps the
// pointer back during the drag still sees every step. `between` runs after each event, with
// what was sent: until the plug-in has handled it.
enum class DragEvent
{
    move,
    press,
    step,
    release
};

inline bool dragFrom (Display* display, int screenX, int screenY, int dx, int dy, int steps, const std::function<void (DragEvent)>& between)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
        return false;

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XSync (display, False);
    between (DragEvent::move);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    between (DragEvent::press);
    for (int step = 0; step < steps; ++step)
    {
        XTestFakeRelativeMotionEvent (display, dx / steps, dy / steps, CurrentTime);
        XSync (display, False);
        between (DragEvent::step);
    }
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    between (DragEvent::release);
    return true;
}

// One wheel notch up (button 4) or down (button 5) at a point of the screen.
inline bool wheelAt (Display* display, int screenX, int screenY, bool up)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
        return false;

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XTestFakeButtonEvent (display, up ? 4 : 5, True, CurrentTime);
    XTestFakeButtonEvent (display, up ? 4 : 5, False, CurrentTime);
    XSync (display, False);
    return true;
}

class ParentWindow
{
public:
    ParentWindow (int width = 1600, int height = 1100, int x = 0, int y = 0)
    {
        XSetErrorHandler (ignoreXError);
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0, 0, 0x202020);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~ParentWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    Display* display = nullptr;
    Window window = 0;
};

// Points HOME at a fresh folder for the settings file, and restores it afterwards.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;
        if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = config, hadConfig = true;

        auto pattern = (std::filesystem::temp_directory_path() / "quorvel-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;

        setenv ("HOME", path.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previousHome.c_str(), 1);
        if (hadConfig)
            setenv ("XDG_CONFIG_HOME", previousConfig.c_str(), 1);

        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string settingsFile() const { return path + "/.config/ZuvoAudio/quorvel.settings"; }

    std::string path;

private:
    std::string previousHome, previousConfig;
    bool hadConfig = false;
};

// What the X server shows in a rectangle of the screen, one 0xRRGGBB value per pixel.
struct ScreenArea
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at (int px, int py) const { return pixels[(size_t) (py * width + px)]; }
    bool operator== (const ScreenArea& other) const { return width == other.width && height == other.height && pixels == other.pixels; }
    bool operator!= (const ScreenArea& other) const { return ! operator== (other); }

    // For a failure message: how many pixels differ from another look at the same place, where,
    // and by how much at most in one channel.
    std::string differenceFrom (const ScreenArea& other) const
    {
        if (width != other.width || height != other.height)
            return "another size";

        int n = 0, step = 0, left = width, top = height, right = -1, bottom = -1;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (const auto a = at (px, py), b = other.at (px, py); a != b)
                {
                    ++n;
                    for (int shift : { 0, 8, 16 })
                        step = std::max (step, std::abs ((int) ((a >> shift) & 0xFF) - (int) ((b >> shift) & 0xFF)));
                    left = std::min (left, px), top = std::min (top, py), right = std::max (right, px), bottom = std::max (bottom, py);
                }

        return std::to_string (n) + " pixels differ within x " + std::to_string (left) + ".." + std::to_string (right) + ", y "
               + std::to_string (top) + ".." + std::to_string (bottom) + ", by up to " + std::to_string (step);
    }

    // The largest sum of red, green and blue: how bright the brightest drawing is.
    int brightest() const
    {
        int most = 0;
        for (auto p : pixels)
            most = std::max (most, (int) ((p >> 16) & 0xFF) + (int) ((p >> 8) & 0xFF) + (int) (p & 0xFF));
        return most;
    }
};

inline ScreenArea grab (Display* display, int x, int y, int width, int height)
{
    ScreenArea area { x, y, width, height, {} };
    XSync (display, False);

    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        area.pixels.reserve ((size_t) (width * height));
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                area.pixels.push_back ((uint32_t) XGetPixel (image, px, py) & 0xFFFFFF);
        XDestroyImage (image);
    }

    return area;
}

// What the X server shows in an area of the screen, pixel by pixel: a test waits for a window's
// picture to change (a menu drawn, a popup gone) instead of waiting a fixed time.
inline std::vector<unsigned long> picture (Display* display, int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    XSync (display, False);
    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (XGetPixel (image, column, row));
    XDestroyImage (image);
    return pixels;
}

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

inline std::vector<unsigned long> picture (Display* display, const Area& area)
{
    return picture (display, area.x, area.y, area.width, area.height);
}

// How many colours a picture holds: an editor that has drawn itself shows many, an empty
// window one.
inline size_t coloursIn (const std::vector<unsigned long>& pixels)
{
    return std::set<unsigned long> (pixels.begin(), pixels.end()).size();
}

// A picture of the whole screen into the working folder (the build tree), for a person.
inline void screenshot (const std::string& name)
{
    const auto command = "import -window root " + name + " >/dev/null 2>&1";
    [[maybe_unused]] const auto result = std::system (command.c_str());
}

inline std::string readFile (const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen (path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
            text.append (buffer, n);
        std::fclose (file);
    }
    return text;
}
} // namespace quorvel::test::x11
