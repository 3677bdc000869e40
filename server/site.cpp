#include "site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace server {

namespace fs = std::filesystem;

namespace {

// The page loads only its own files and talks only to its own origin; no inline script or
// style, so a name that slipped into the page as markup could run nothing.
const char* const SitePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'self'; "
    "frame-ancestors 'none'";
// The game's page keeps its script and style inline and compiles its WebAssembly.
const char* const PlayPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
    "connect-src 'self'; worker-src 'self' blob:; base-uri 'none'; form-action 'self'; "
    "frame-ancestors 'self'";

constexpr size_t MaxFileName = 100;

void AddHeaders(Response& response, StaticFolder from) {
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Content-Security-Policy",
                                  from == StaticFolder::Site ? SitePolicy : PlayPolicy);
}

Response NotFound(StaticFolder from) {
    Response response = ErrorResponse(404, "no such file");
    AddHeaders(response, from);
    return response;
}

}  // namespace

FileBody::~FileBody() { close(fd); }

bool PlainFileName(const std::string& name) {
    if (name.empty() || name.size() > MaxFileName || name[0] == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string ContentTypeOf(const std::string& name) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string extension = fs::path(name).extension().string();
    for (const auto& [known, type] : types) {
        if (extension == known) return type;
    }
    return "application/octet-stream";
}

Response StaticFile(const std::string& folder, const std::string& name, StaticFolder from) {
    if (!PlainFileName(name)) return NotFound(from);
    // Links are followed, but what they lead to must be directly inside the folder.
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return NotFound(from);
    const fs::path file = fs::canonical(root / name, error);
    if (error || file.parent_path() != root || !fs::is_regular_file(file, error)) {
        return NotFound(from);
    }
    // Non-blocking, so that a FIFO put in its place since cannot hold the thread; checked again
    // on what was opened.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return NotFound(from);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return NotFound(from);
    }
    Response response;
    response.contentType = ContentTypeOf(name);
    response.file = std::make_shared<const FileBody>(fd, static_cast<int64_t>(info.st_size));
    response.headers.emplace_back("Cache-Control", "no-cache");
    AddHeaders(response, from);
    return response;
}

Response SitePage(const Config& config) {
    return StaticFile(config.siteFolder, "index.html", StaticFolder::Site);
}

}  // namespace server
