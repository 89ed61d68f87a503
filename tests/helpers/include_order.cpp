// Checks the includes between the folders of src/ against their written order: a file may include headers of its own
// layer and of the layers listed before it, never of one listed after it. A header of a private layer may only be
// included from the folder that owns it. Prints each wrong include as file:line and fails when there is one.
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

// One layer: the folders (ending in "/") and single files (a path without its extension) it is made of. A longer
// path wins over a shorter one, so a file can be placed apart from the rest of its folder.
struct Layer {
    const char* name;
    std::vector<std::string> paths;
    // When set, only files below this folder may include the layer's headers.
    const char* privateTo = nullptr;
};

// The order of the layers, lowest first (ARCHITECTURE.md explains it).
const std::vector<Layer>& layers()
{
    static const std::vector<Layer> order = {
        // The developer log kit, then the platform interfaces and their Linux implementations.
        {"log kit", {"GlintrowKit/"}},
        {"platform", {"Platform/"}},
        {"X11 layers", {"Platform/X11/"}, "Platform/"},
        {"platform set-up", {"Platform/LinuxPlatform"}},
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
        // The widget layers, from the shared helpers up to the windows.
        {"view helpers", {"Views/Shared/", "Resources"}},
        {"transfer views", {"Transfer/Views/"}},
        {"menus", {"Views/Menus/"}},
        {"subfolder menu", {"Features/DirectoryPanel/"}},
        {"action panel", {"Features/ActionPanel/"}},
        {"tiles", {"Features/Tiles/"}},
        {"grid", {"Views/Grid/"}},
        {"panel views", {"Views/Panel/"}},
        {"control panel", {"Features/ControlPanel/"}},
        {"tabs", {"Views/Tabs/"}},
        {"settings", {"Views/Settings/"}},
        {"information screens", {"Views/Info/"}},
        {"feedback", {"Views/Feedback/"}},
        {"earlier generation", {"Legacy/"}},
        {"application", {"QuillApp/"}},
    };
    return order;
}

struct Placement {
    std::size_t index;
    std::size_t matched; // length of the path that placed it
};

// The layer of a path relative to src/ ("Root/AppState.cpp"), or nothing for a path no layer names.
std::optional<Placement> layerOf(const std::string& path)
{
    const std::string stem = path.substr(0, path.rfind('.'));
    std::optional<Placement> best;
    for (std::size_t i = 0; i < layers().size(); ++i) {
        for (const std::string& p : layers()[i].paths) {
            const bool folder = p.back() == '/';
            const bool hit = folder ? path.compare(0, p.size(), p) == 0 : stem == p;
            if (hit && (!best || p.size() > best->matched))
                best = Placement{i, p.size()};
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: include_order SRC_DIR\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
    std::vector<std::string> faults;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in"))
            continue;
        ++files;
        const std::string from = fs::relative(entry.path(), root).generic_string();
        const std::optional<Placement> fromLayer = layerOf(from);
        if (!fromLayer) {
            faults.push_back(from + ": in no layer of the written order");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string target = m[1];
            if (target.find('/') == std::string::npos && target != "Resources.h")
                continue; // a header beside the file, or a generated one
            const std::optional<Placement> toLayer = layerOf(target);
            const std::string where = from + ":" + std::to_string(number) + ": includes " + target;
            if (!toLayer) {
                faults.push_back(where + ", which is in no layer of the written order");
                continue;
            }
            const Layer& to = layers()[toLayer->index];
            if (toLayer->index > fromLayer->index)
                faults.push_back(where + ": the " + layers()[fromLayer->index].name + " layer sits below the " + to.name
                                 + " layer");
            else if (to.privateTo && from.compare(0, std::string(to.privateTo).size(), to.privateTo) != 0)
                faults.push_back(where + ": the " + to.name + " layer is private to " + to.privateTo);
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
