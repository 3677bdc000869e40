// The leaderboard's page and the browser build, served as static files: each from a folder of
// its own, a file named by one plain path component, nothing outside the folder.
#pragma once

#include <string>

#include "api.h"

namespace server {

// Which folder a file comes from: its answer's Content-Security-Policy differs.
enum class StaticFolder { Site, Play };

// A name the static routes serve: one path component of [A-Za-z0-9._-], not starting with a
// dot, at most 100 characters.
bool PlainFileName(const std::string& name);

// The Content-Type for a file name, by its extension.
std::string ContentTypeOf(const std::string& name);

// The file `name` directly inside `folder` (a regular file, after links, still in the folder),
// or 404; a missing folder is 404 too.
Response StaticFile(const std::string& folder, const std::string& name, StaticFolder from);

// The page for / and /runs/ID: the site folder's index.html.
Response SitePage(const Config& config);

}  // namespace server
