// assetgen: makes every picture and sound the game loads, into a run tree's Files/ folder.
//   assetgen FILES_DIR [--contact-sheet DIR] [--only NAME]
// NAME is one of: hero enemies pickups tiles font effects icons logos sounds.
//   assetgen --app-icon DIR [--contact-sheet DIR]
// writes the application icon for the desktop into DIR/hicolor/.
#include <cstdio>
#include <cstring>
#include <string>

#include "generators.h"

namespace {
// Turns the command line into either an icon run or a sheet run, then walks a fixed table of named
// functions that share one Output holding the target folders. The folders are made before the
// first generator starts. A generator that returns false is reported but does not stop the later
// ones. The exit status is 0 for success, 1 for a failed folder or generator and 2 for a bad
// command line.
struct Generator {
    const char* name;
    bool (*run)(const art::Output&);
};
// Table order is run order. The title logo reads PlatRaw.png back from the game folder, so
// whatever writes that picture must come before logos.
const Generator Generators[] = {
    {"hero", art::GenerateHero},       {"enemies", art::GenerateEnemies},
    {"pickups", art::GeneratePickups}, {"tiles", art::GenerateTiles},
    {"font", art::GenerateFontSheets}, {"effects", art::GenerateEffects},
    {"icons", art::GenerateIcons},     {"logos", art::GenerateLogos},
    {"sounds", art::GenerateSounds},
};

int Usage() {
    std::fprintf(stderr,
                 "usage: assetgen FILES_DIR [--contact-sheet DIR] [--only NAME]\n"
                 "       assetgen --app-icon DIR [--contact-sheet DIR]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string filesFolder, only, iconFolder;
    art::Output out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails this test, then the leading dash test
        // below, and so ends in Usage.
        if (arg == "--contact-sheet" && i + 1 < argc) {
            out.contactFolder = argv[++i];
        } else if (arg == "--app-icon" && i + 1 < argc) {
            iconFolder = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && filesFolder.empty()) {
            filesFolder = arg;
        } else {
            return Usage();
        }
    }
    if (!iconFolder.empty()) {
        if (!filesFolder.empty() || !only.empty()) return Usage();
        if (!out.contactFolder.empty() && !art::MakeFolder(out.contactFolder)) return 1;
        return art::GenerateAppIcons(iconFolder, out.contactFolder) ? 0 : 1;
    }
    if (filesFolder.empty()) return Usage();
    out.gameFolder = filesFolder + "/284";
    out.commonFolder = filesFolder + "/Common";
    out.labelFont = out.commonFolder + "/DejaVuSans-Bold.ttf";
    for (const std::string& folder :
         {out.gameFolder, out.commonFolder, out.gameFolder + "/music", out.contactFolder}) {
        if (!folder.empty() && !art::MakeFolder(folder)) return 1;
    }
    // With --only, known turns true on a match, so a misspelt name prints the usage.
    bool ok = true, known = only.empty();
    for (const Generator& generator : Generators) {
        if (!only.empty() && only != generator.name) continue;
        known = true;
        if (!generator.run(out)) {
            std::fprintf(stderr, "assetgen: %s failed\n", generator.name);
            ok = false;
        }
    }
    if (!known) return Usage();
    return ok ? 0 : 1;
}
