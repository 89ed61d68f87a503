// Checks the includes between the folders of src/ against their written order: a file may include headers of its own
// layer and of the layers listed before it, never of one listed after it. A header of a private layer may only be
// included from the folder that owns it, and the folders a layer keeps apart (the tile kinds) may not include one
// another. Both spellings count: "Folder/..." and <Folder/...> where Folder is a folder
// of src/. Every folder that holds sources is named in the order itself: a file in a folder the order does not name
// is a fault, so a new folder (a subfolder too) takes its place in the order. The window system's own headers,
// <X11/...> and <xcb/...>, belong to the X11 layers alone, in their .cpp files, after every other include (Xlib's
// macros would rename what the headers after them declare). Prints each fault as file:line and fails when there is one.
//
// Usage: include_order SRC_DIR

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One layer: the folders (ending in "/", each holding the files directly in it, not those of its subfolders) and single
// files (a path without its extension) it is made of. A single file wins over its folder, so a file can be placed
// apart from the rest of its folder.
struct Layer {
    const char* name;
    std::vector<std::string> paths;
    // When set, only files below this folder may include the layer's headers.
    const char* privateTo = nullptr;
    // When set, the folders directly below this one stay apart: a file in one may not include a header of another.
    const char* apartBelow = nullptr;
};

// The order of the layers, lowest first (ARCHITECTURE.md explains it).
const std::vector<Layer>& layers()
{
    static const std::vector<Layer> order = {
        // The developer log kit, then the platform: local paths and file URLs byte for byte, its interfaces and the
        // services the layers above use directly, the Linux implementations behind the interfaces (only for one
        // another and the set-up: everything else reaches them through the interfaces; the X11 ones only for them),
        // and the set-up that installs the implementations.
        {"log kit", {"GlintrowKit/"}},
        {"paths", {"Platform/Paths/"}},
        {"platform", {"Platform/"}},
        {"Linux platform", {"Platform/Linux/", "Platform/Linux/SoundModule/"}, "Platform/Linux/"},
        {"X11 layers", {"Platform/Linux/X11/"}, "Platform/Linux/"},
        {"platform set-up", {"Platform/Linux/LinuxPlatform"}},
        // The domain library: the values, the services, storage and interaction, the transfer engine, the key and
        // drag handling that act on the application state through interfaces of their own, then the root of the
        // state: the tile set, the services that check and migrate it, and the application state.
        {"values", {"Model/"}},
        {"services", {"Services/"}},
        {"storage", {"Core/Storage/"}},
        {"interaction", {"Core/Interaction/"}},
        {"transfer", {"Transfer/"}},
        {"state handling", {"Core/State/"}},
        {"state root", {"Root/"}},
        // The widget layers: the views (the shared helpers, menus, panel parts and the windows that show one state),
        // then the features built on them, the earlier generation, and the application on top.
        {"view helpers", {"Views/Shared/"}},
        {"transfer views", {"Views/Transfer/"}},
        {"menus", {"Views/Menus/"}},
        {"panel views", {"Views/Panel/"}},
        {"tabs", {"Views/Tabs/"}},
        {"settings", {"Views/Settings/"}},
        {"information screens", {"Views/Info/"}},
        {"feedback", {"Views/Feedback/"}},
        {"subfolder menu", {"Features/SubfolderMenu/"}},
        {"action panel", {"Features/ActionPanel/"}},
        // The tile kinds, one folder each, build on the common tile parts and never on one another.
        {"tiles",
         {"Features/Tiles/", "Features/Tiles/FolderTile/", "Features/Tiles/ShelfTile/", "Features/Tiles/ScriptTile/"},
         nullptr,
         "Features/Tiles/"},
        {"grid", {"Features/Grid/"}},
        {"control panel", {"Features/ControlPanel/"}},
        {"earlier generation", {"Legacy/"}},
        {"application", {"QuillApp/"}},
    };
    return order;
}

// The layer of a path relative to src/ ("Root/AppState.cpp"), or nothing for a path in a folder no layer names.
std::optional<std::size_t> layerOf(const std::string& path)
{
    const std::string stem = path.substr(0, path.rfind('.'));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::optional<std::size_t> inFolder;
    for (std::size_t i = 0; i < layers().size(); ++i) {
        for (const std::string& p : layers()[i].paths) {
            if (p == stem)
                return i;
            if (p == folder)
                inFolder = i;
        }
    }
    return inFolder;
}

// The header an include line names below src/, or nothing for a line that includes none: "Folder/Name.h" in quotes,
// <Folder/Name.h> where Folder is a folder of src/. A quoted name without a folder is a header beside the file or a
// generated one; an angled one a library's.
std::optional<std::string> includedHeader(const std::string& line, const fs::path& root)
{
    static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::smatch m;
    if (!std::regex_search(line, m, include))
        return std::nullopt;
    const std::string target = m[2];
    const std::size_t slash = target.find('/');
    if (m[1] == "<")
        return slash != std::string::npos && fs::is_directory(root / target.substr(0, slash))
                   ? std::optional<std::string>(target)
                   : std::nullopt;
    if (slash == std::string::npos)
        return std::nullopt;
    return target;
}

// The only folder whose files may include the window system's headers.
const std::string windowSystemFolder = "Platform/Linux/X11/";

// The window system header an include line names (<X11/Xlib.h>, <xcb/xcb.h>), or nothing.
std::optional<std::string> windowSystemHeader(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*[<"]((X11|xcb)/[^">]+)[">])");
    std::smatch m;
    if (!std::regex_search(line, m, include))
        return std::nullopt;
    return m[1].str();
}

// The name an include line names, whatever it is ("Model/Tile.h", "cstdlib"), or nothing for another line.
std::optional<std::string> anyHeader(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::smatch m;
    if (!std::regex_search(line, m, include))
        return std::nullopt;
    return m[1].str();
}

// The folder directly below `parent` that `path` lies in ("Features/Tiles/ShelfTile/"), or empty when it lies in no
// folder below it.
std::string folderBelow(const std::string& path, const std::string& parent)
{
    if (path.compare(0, parent.size(), parent) != 0)
        return {};
    const std::size_t slash = path.find('/', parent.size());
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: include_order SRC_DIR\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> faults;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in"))
            continue;
        ++files;
        const std::string from = fs::relative(entry.path(), root).generic_string();
        const std::optional<std::size_t> fromLayer = layerOf(from);
        if (!fromLayer) {
            faults.push_back(from + ": its folder is in no layer of the written order");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        // The window system header included last so far, after which only such headers may follow.
        std::string windowSystemSoFar;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string at = from + ":" + std::to_string(number) + ": includes ";
            if (const std::optional<std::string> system = windowSystemHeader(line)) {
                if (from.compare(0, windowSystemFolder.size(), windowSystemFolder) != 0)
                    faults.push_back(at + *system + ", which only the files of " + windowSystemFolder + " may include");
                else if (ext != ".cpp")
                    faults.push_back(at + *system + " in a header: the window system's headers go in .cpp files only");
                windowSystemSoFar = *system;
                continue;
            }
            if (const std::optional<std::string> other = anyHeader(line); other && !windowSystemSoFar.empty())
                faults.push_back(at + *other + " after " + windowSystemSoFar
                                 + ": the window system's headers come last");
            const std::optional<std::string> header = includedHeader(line, root);
            if (!header)
                continue;
            const std::string& target = *header;
            const std::optional<std::size_t> toLayer = layerOf(target);
            const std::string where = at + target;
            if (!toLayer) {
                faults.push_back(where + ", which is in no layer of the written order");
                continue;
            }
            const Layer& to = layers()[*toLayer];
            if (*toLayer > *fromLayer)
                faults.push_back(where + ": the " + layers()[*fromLayer].name + " layer sits below the " + to.name
                                 + " layer");
            else if (to.privateTo && from.compare(0, std::string(to.privateTo).size(), to.privateTo) != 0)
                faults.push_back(where + ": the " + to.name + " layer is private to " + to.privateTo);
            else if (to.apartBelow) {
                const std::string fromFolder = folderBelow(from, to.apartBelow);
                const std::string toFolder = folderBelow(target, to.apartBelow);
                if (!fromFolder.empty() && !toFolder.empty() && fromFolder != toFolder)
                    faults.push_back(where + ": " + fromFolder + " and " + toFolder + " stay apart");
            }
        }
    }
    if (files == 0) {
        std::cerr << "no sources below " << root << "\n";
        return 2;
    }
    for (const std::string& f : faults)
        std::cout << f << "\n";
    std::cout << files << " files read, " << faults.size() << " wrong includes\n";
    return faults.empty() ? 0 : 1;
}
