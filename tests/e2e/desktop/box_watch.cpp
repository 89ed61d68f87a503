// Watches a box of the screen for a colour that shows only briefly (a tile's flash lasts less than half a second):
// takes pictures of the box alone, one every few milliseconds, and reports the first one in which enough pixels have
// the colour's hue.
//   quill_box_watch X Y W H SECONDS RRGGBB MIN_PIXELS [FRAME.ppm]
// Prints "watching" once the first picture is taken, then "seen after MS ms in picture N: COUNT pixels" (exit 0, the
// picture saved to FRAME.ppm) or "not seen in N pictures, at most COUNT pixels" (exit 1). Exit 2: bad arguments or
// no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The hue in degrees, or a negative number for a grey.
double hueOf(const Rgb& c)
{
    const int high = std::max({c.r, c.g, c.b});
    const int low = std::min({c.r, c.g, c.b});
    if (high == low)
        return -1.0;
    const double span = high - low;
    double hue = 0.0;
    if (high == c.r)
        hue = std::fmod((c.g - c.b) / span, 6.0);
    else if (high == c.g)
        hue = (c.b - c.r) / span + 2.0;
    else
        hue = (c.r - c.g) / span + 4.0;
    hue *= 60.0;
    return hue < 0.0 ? hue + 360.0 : hue;
}

// A pixel has the colour when its hue is within 20 degrees of the colour's and it is clearly coloured, not a grey:
// the colour drawn half transparent over a light background, or a shade darker, still counts.
bool hasHueOf(const Rgb& pixel, double hue)
{
    const int span = std::max({pixel.r, pixel.g, pixel.b}) - std::min({pixel.r, pixel.g, pixel.b});
    if (span < 48)
        return false;
    const double distance = std::abs(hueOf(pixel) - hue);
    return std::min(distance, 360.0 - distance) <= 20.0;
}

// The value of one colour channel of a pixel, scaled to 0..255, from the image's mask for it.
int channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255UL / top);
}

std::vector<Rgb> pixelsOf(XImage* image)
{
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back(
                {channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)});
        }
    }
    return pixels;
}

bool savePpm(const std::string& path, const std::vector<Rgb>& pixels, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (const Rgb& p : pixels) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                        static_cast<unsigned char>(p.b)};
        std::fwrite(bytes, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 8 || argc > 9) {
        std::fprintf(stderr, "usage: %s X Y W H SECONDS RRGGBB MIN_PIXELS [FRAME.ppm]\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const double seconds = std::atof(argv[5]);
    const unsigned long colour = std::strtoul(argv[6], nullptr, 16);
    const long least = std::atol(argv[7]);
    const std::string framePath = argc == 9 ? argv[8] : "";
    if (width <= 0 || height <= 0 || seconds <= 0.0 || least <= 0) {
        std::fprintf(stderr, "the box, the time and the least number of pixels must be positive\n");
        return 2;
    }
    const double hue = hueOf({static_cast<int>((colour >> 16) & 0xff), static_cast<int>((colour >> 8) & 0xff),
                              static_cast<int>(colour & 0xff)});

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long most = 0;
    int pictures = 0;
    for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
        XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) {
            std::fprintf(stderr, "the box %dx%d+%d+%d is not on the screen\n", width, height, x, y);
            XCloseDisplay(display);
            return 2;
        }
        const std::vector<Rgb> pixels = pixelsOf(image);
        XDestroyImage(image);
        if (pictures++ == 0) {
            std::printf("watching\n");
            std::fflush(stdout);
        }
        const long count =
            std::count_if(pixels.begin(), pixels.end(), [hue](const Rgb& p) { return hasHueOf(p, hue); });
        most = std::max(most, count);
        if (count >= least) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            std::printf("seen after %lld ms in picture %d: %ld pixels\n", static_cast<long long>(ms), pictures, count);
            if (!framePath.empty() && !savePpm(framePath, pixels, width, height))
                std::fprintf(stderr, "could not save %s\n", framePath.c_str());
            XCloseDisplay(display);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::printf("not seen in %d pictures, at most %ld pixels\n", pictures, most);
    XCloseDisplay(display);
    return 1;
}
