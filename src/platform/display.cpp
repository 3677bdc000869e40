#include "platform/display.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/internal.h"

namespace platform {

using namespace internal;

namespace {
int virtualWidth = 0, virtualHeight = 0;
// Without a renderer (--no-video) the display is only a size.
bool openWithoutVideo = false;
int openWidth = 0, openHeight = 0;
std::string windowTitle;
bool frameHidden = false;  // see ClearFrame
const char* const DriverNames[3] = {"opengl", "opengles2", "software"};

// What a typical desktop offers, for runs without a real display.
const DisplayMode TypicalModes[] = {
    {640, 480, 32, 60},   {800, 600, 16, 60},   {800, 600, 32, 60},   {1024, 768, 16, 60},
    {1024, 768, 32, 60},  {1280, 720, 32, 60},  {1280, 800, 32, 60},  {1280, 960, 32, 60},
    {1280, 1024, 32, 60}, {1366, 768, 32, 60},  {1440, 900, 32, 60},  {1600, 900, 32, 60},
    {1680, 1050, 32, 60}, {1920, 1080, 32, 60}, {1920, 1080, 32, 75}, {1920, 1200, 32, 60},
};

std::vector<DisplayMode> headlessModes(std::begin(TypicalModes), std::end(TypicalModes));

int RenderDriverIndex(const char* name) {
    int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}
}  // namespace

bool internal::ReadHeadlessModes(std::string& error) {
    headlessModes.assign(std::begin(TypicalModes), std::end(TypicalModes));
    const char* text = std::getenv("GLOWHOP_HEADLESS_MODES");
    if (!text || !*text) return true;
    std::vector<DisplayMode> modes;
    const char* at = text;
    while (modes.size() < 64) {
        char* end = nullptr;
        const long width = *at >= '1' && *at <= '9' ? std::strtol(at, &end, 10) : 0;
        long height = 0;
        if (width > 0 && *end == 'x' && end[1] >= '1' && end[1] <= '9') {
            height = std::strtol(end + 1, &end, 10);
        }
        if (width < 1 || width > 16384 || height < 1 || height > 16384) break;
        modes.push_back({static_cast<int>(width), static_cast<int>(height), 32, 60});
        if (*end == '\0') {
            headlessModes = modes;
            return true;
        }
        if (*end != ',') break;
        at = end + 1;
    }
    error = std::string(
                "GLOWHOP_HEADLESS_MODES must be sizes WIDTHxHEIGHT (1 to 16384) joined by "
                "commas, at most 64, not '") +
            text + "'";
    return false;
}

std::vector<DisplayMode> ListDisplayModes() {
    std::vector<DisplayMode> modes;
    if (backend != Backend::Real) {
        return headlessModes;
    }
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        modes.push_back(
            {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate});
    }
    return modes;
}

bool ModeExists(int width, int height, int depth) {
    for (const DisplayMode& mode : ListDisplayModes()) {
        if (mode.width == width && mode.height == height && mode.depth == depth) return true;
    }
    return false;
}

void SetWindowTitle(const std::string& title) {
    if (window) SDL_SetWindowTitle(window, title.c_str());
    SDL_SetHint("SDL_APP_NAME", title.c_str());
    windowTitle = title;
}

const char* RenderDriverName(int driver) {
    return (driver >= 0 && driver < 3) ? DriverNames[driver] : "";
}

int OpenDisplay(int width, int height, int depth, int driver, std::vector<std::string>& failures) {
    CloseDisplay();
    if (driver < 0 || driver > 2) driver = 0;
    if (backend == Backend::HeadlessNoVideo) {
        openWithoutVideo = true;
        openWidth = width;
        openHeight = height;
        return driver;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (depth > 0) flags |= SDL_WINDOW_FULLSCREEN;
    window = SDL_CreateWindow(windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
    if (!window) {
        failures.push_back(std::string("cannot open a window: ") + SDL_GetError());
        return -1;
    }
    if (depth > 0) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        wanted.refresh_rate = 60;
        wanted.format = depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &wanted, &closest))
            SDL_SetWindowDisplayMode(window, &closest);
    }
    // Headless runs always draw in software; the setting only names the driver there.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int tried = (driver + attempt) % 3;
        const char* name = backend == Backend::Real ? DriverNames[tried] : "software";
        int index = RenderDriverIndex(name);
        if (index >= 0) {
            renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_TARGETTEXTURE);
        }
        if (renderer) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            return tried;
        }
        failures.push_back(std::string("render driver ") + DriverNames[tried] +
                           " failed: " + (index < 0 ? "not available" : SDL_GetError()));
    }
    SDL_DestroyWindow(window);
    window = nullptr;
    return -1;
}

void CloseDisplay() {
    ReleaseGraphics();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    openWithoutVideo = false;
}

bool DisplayIsOpen() { return renderer != nullptr || openWithoutVideo; }

void SetVirtualResolution(int width, int height) {
    virtualWidth = width;
    virtualHeight = height;
    if (renderer) SDL_RenderSetLogicalSize(renderer, width, height);
}

int VirtualResolutionWidth() { return virtualWidth; }
int VirtualResolutionHeight() { return virtualHeight; }

void ClearFrame(bool hidden) {
    frameHidden = hidden;
#ifdef __EMSCRIPTEN__
    internal::BrowserFrameStarted();
#endif
    if (!renderer || hidden) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

void PresentFrame() {
    if (frameHidden) {
#ifdef __EMSCRIPTEN__
        internal::BrowserFrameHidden();
#endif
        return;
    }
    if (renderer) SDL_RenderPresent(renderer);
#ifdef __EMSCRIPTEN__
    internal::BrowserFrameShown();
#endif
}

bool internal::FrameHidden() { return frameHidden; }

bool ReadBackBuffer(Pixmap& out) {
    if (!renderer || frameHidden) return false;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        return false;
    }
    // Read the whole output, letterbox bars included, at the real size.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    SDL_RenderSetViewport(renderer, nullptr);
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                   width * 4) == 0;
    if (virtualWidth > 0) SDL_RenderSetLogicalSize(renderer, virtualWidth, virtualHeight);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return ok;
}

bool LoadPng(const std::string& path, Pixmap& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // The pixels are allocated before a single row is read, so a damaged header of a few bytes
    // could claim a gigabyte; no picture of ours comes near this many pixels.
    const uint64_t pixels = static_cast<uint64_t>(image.width) * image.height;
    if (pixels == 0 || image.width > 16384 || image.height > 16384 || pixels > MaxPngPixels) {
        png_image_free(&image);
        return false;
    }
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        out.rgba.clear();
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return true;
}

namespace {
// The picture into an open file; false when libpng reports an error (a write that failed).
bool WritePng(std::FILE* file, const Pixmap& pixmap, int compressionLevel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, pixmap.width, pixmap.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixmap.height; ++y) {
        png_write_row(png, pixmap.rgba.data() + static_cast<size_t>(y) * pixmap.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

constexpr char TemporarySuffix[] = ".glowhop-tmp";
}  // namespace

bool SavePng(const Pixmap& pixmap, const std::string& linkOrPath, int compressionLevel) {
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.rgba.size() < static_cast<size_t>(pixmap.width) * pixmap.height * 4) {
        return false;
    }
    // Through a link to where the picture lands: the link stays as it is.
    const std::string path = FollowLinks(linkOrPath);
    struct stat old;
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        // A stream (a terminal, /dev/null, a pipe) is written into as it is; anything else that
        // is no plain file (a folder, a disk) is never written, replaced or removed.
        if (!S_ISCHR(old.st_mode) && !S_ISFIFO(old.st_mode)) return false;
        std::FILE* stream = std::fopen(path.c_str(), "wb");
        if (!stream) return false;
        const bool ok = WritePng(stream, pixmap, compressionLevel);
        return std::fclose(stream) == 0 && ok;
    }

#ifdef __EMSCRIPTEN__
    // The page's files live in memory, where there is no disk to fill and no device to lose; its
    // file system has no use for the temporary file's dance (and fails at it), so write in place.
    std::FILE* direct = std::fopen(path.c_str(), "wb");
    if (!direct) return false;
    const bool written = WritePng(direct, pixmap, compressionLevel);
    return std::fclose(direct) == 0 && written;
#endif
    // Written whole beside the target under a name of our own, then renamed over it: a write
    // that fails (a full disk, the file-size limit) leaves the old picture, or none, as it was.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string temporary = folder + "." + name.substr(0, 100) + ".XXXXXX" + TemporarySuffix;
    const int descriptor = ::mkstemps(&temporary[0], sizeof TemporarySuffix - 1);
    if (descriptor < 0) return false;
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    // A replaced picture keeps its permissions; a new one gets the usual ones (mkstemps makes the
    // file private).
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(descriptor, mode) == 0;
    ok = WritePng(file, pixmap, compressionLevel) && ok;
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(descriptor) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool CloseRequested() { return closeRequested || CloseSignalled(); }

}  // namespace platform
