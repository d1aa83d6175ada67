#include "runner/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// A headless run never maps the window library and the dozens of shared libraries
// it pulls in, so it starts faster and stays small.

namespace {

constexpr const char* kModuleName = "zoklad-sdl.so";
constexpr const char* kOpenerSymbol = "zoklad_window_opener";

// Beside the program in a build tree; in ZOKLAD_MODULE_DIR, relative to the
// program, once installed.
std::vector<std::filesystem::path> ModuleCandidates() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {kModuleName};
    const std::filesystem::path folder = program.parent_path();
    return {folder / kModuleName, folder / ZOKLAD_MODULE_DIR / kModuleName};
}

// "zoklad-sdl.so is in none of A, B": the module's name and where it was looked for.
std::string NotFound(const std::vector<std::filesystem::path>& candidates) {
    std::string folders;
    for (const std::filesystem::path& candidate : candidates) {
        const std::filesystem::path folder = candidate.parent_path().lexically_normal();
        folders += (folders.empty() ? "" : ", ") + (folder.empty() ? std::string(".") : folder.string());
    }
    return std::string(kModuleName) + " is in none of " + folders;
}

}  // namespace

Result<std::unique_ptr<Window>> OpenWindowModule(const WindowSettings& settings, const Screen& screen,
                                                 WindowCallbacks callbacks) {
    const std::vector<std::filesystem::path> candidates = ModuleCandidates();
    std::string reason = NotFound(candidates);
    for (const std::filesystem::path& candidate : candidates) {
        if (!std::filesystem::exists(candidate)) continue;
        // Never closed: the window's code has to outlive the window.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reason = dlerror();
            break;
        }
        const auto* opener = static_cast<const WindowOpener*>(dlsym(module, kOpenerSymbol));
        if (!opener) {
            reason = candidate.string() + " has no window in it";
            break;
        }
        return (*opener)(settings, screen, std::move(callbacks));
    }
    return Failure{"cannot load the window (" + reason + "); run with --headless --keys-file FILE to play without one"};
}
