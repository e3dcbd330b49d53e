// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a Qt program (LD_PRELOAD) by the start-up benchmark: stamps
// when the process first maps a window and when it first sends a picture to
// the X server after that, and appends "<map ns> <picture ns>" (CLOCK_MONOTONIC)
// to the file named by SC_FIRST_PICTURE_FILE. Every call is passed on to libxcb.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Laid out like libxcb's void cookie, one unsigned sequence number, so each wrapper can hand back
// the real function's result unchanged.
struct TVoidCookie {
    unsigned int sequence;
};

// Monotonic nanoseconds of the first window map; zero stands for "not mapped yet".
std::atomic<std::int64_t> mappedAt{0};
// Set by the first picture after the map, so at most one line is ever reported per process.
std::atomic<bool> reported{false};

std::int64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 s and 500 ns give 2'000'000'500.
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The real function: libxcb-shm comes with Qt's platform plugin, which is
// opened privately, so RTLD_NEXT cannot see it; ask the loaded library.
template <typename F>
F Next(const char* name, const char* library = "libxcb.so.1")
{
    // RTLD_NEXT finds the definition after this preloaded library; failing that, RTLD_NOLOAD
    // returns a handle only for a library already loaded, never loading one, and with neither the
    // result is a null pointer.
    if (void* next = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<F>(next);
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<F>(handle ? dlsym(handle, name) : nullptr);
}

void NotePicture()
{
    // Pictures before the first map are ignored; exchange lets only the first caller after the map
    // go on, even across threads. reported is set before the path is checked, so without
    // SC_FIRST_PICTURE_FILE no later picture writes either.
    if (mappedAt.load() == 0 || reported.exchange(true))
        return;
    const std::int64_t pictureAt = NowNs();
    const char* path = std::getenv("SC_FIRST_PICTURE_FILE");
    if (!path)
        return;
    char line[64];
    // Two 64-bit numbers, a space and a newline fit well within 64 bytes.
    const int n = std::snprintf(line, sizeof line, "%lld %lld\n", (long long)mappedAt.load(), (long long)pictureAt);
    // Appends, creating the file with mode 0644 when absent.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t written = write(fd, line, size_t(n));
        close(fd);
    }
}

} // namespace

extern "C" {

TVoidCookie xcb_map_window(void* c, std::uint32_t window)
{
    // Static, so the lookup runs once, on the first call.
    static auto next = Next<TVoidCookie (*)(void*, std::uint32_t)>("xcb_map_window");
    std::int64_t none = 0;
    // Stores only while mappedAt is still zero, so later maps keep the first time; the clock is
    // read on every call regardless.
    mappedAt.compare_exchange_strong(none, NowNs());
    return next(c, window);
}

TVoidCookie xcb_put_image(void* c, std::uint8_t format, std::uint32_t drawable, std::uint32_t gc, std::uint16_t width,
                          std::uint16_t height, std::int16_t dstX, std::int16_t dstY, std::uint8_t leftPad,
                          std::uint8_t depth, std::uint32_t dataLen, const std::uint8_t* data)
{
    static auto next = Next<TVoidCookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t,
                                            std::uint16_t, std::int16_t, std::int16_t, std::uint8_t, std::uint8_t,
                                            std::uint32_t, const std::uint8_t*)>("xcb_put_image");
    // Forwarded first, so the stamp is taken after libxcb has taken the request.
    TVoidCookie cookie = next(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, dataLen, data);
    NotePicture();
    return cookie;
}

TVoidCookie xcb_shm_put_image(void* c, std::uint32_t drawable, std::uint32_t gc, std::uint16_t totalWidth,
                              std::uint16_t totalHeight, std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcWidth,
                              std::uint16_t srcHeight, std::int16_t dstX, std::int16_t dstY, std::uint8_t depth,
                              std::uint8_t format, std::uint8_t sendEvent, std::uint32_t shmseg, std::uint32_t offset)
{
    // libxcb-shm is named as the fallback library for this symbol.
    static auto next =
        Next<TVoidCookie (*)(void*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t,
                             std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t, std::int16_t, std::uint8_t,
                             std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t)>("xcb_shm_put_image",
                                                                                        "libxcb-shm.so.0");
    TVoidCookie cookie = next(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY,
                              depth, format, sendEvent, shmseg, offset);
    NotePicture();
    return cookie;
}

// Copies between drawables also count as a picture sent.
TVoidCookie xcb_copy_area(void* c, std::uint32_t src, std::uint32_t dst, std::uint32_t gc, std::int16_t srcX,
                          std::int16_t srcY, std::int16_t dstX, std::int16_t dstY, std::uint16_t width,
                          std::uint16_t height)
{
    static auto next =
        Next<TVoidCookie (*)(void*, std::uint32_t, std::uint32_t, std::uint32_t, std::int16_t, std::int16_t,
                             std::int16_t, std::int16_t, std::uint16_t, std::uint16_t)>("xcb_copy_area");
    TVoidCookie cookie = next(c, src, dst, gc, srcX, srcY, dstX, dstY, width, height);
    NotePicture();
    return cookie;
}

} // extern "C"
