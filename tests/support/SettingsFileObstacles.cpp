#include "SettingsFileObstacles.h"

#include <filesystem>

namespace fs = std::filesystem;

std::vector<SettingsFileObstacle> SettingsFileObstacles()
{
    return {
        {"nothing", [](const TempFolder&, const std::string&, const std::string&, auto&) {}, true},
        {"the file",
         [](const TempFolder& f, const std::string& name, const std::string& old, auto&) { f.Write(name, old); }, true},
        {"a read-only file",
         [](const TempFolder& f, const std::string& name, const std::string& old, auto&) {
             f.Write(name, old);
             fs::permissions(f.File(name), fs::perms(0444));
         },
         false},
        {"a folder",
         [](const TempFolder& f, const std::string& name, const std::string&, auto&) {
             fs::create_directory(f.File(name));
         },
         false},
        {"a read-only folder around the file",
         [](const TempFolder& f, const std::string& name, const std::string& old, std::unique_ptr<ReadOnlyPath>& hold) {
             f.Write(name, old);
             hold = std::make_unique<ReadOnlyPath>(f.Path());
         },
         false},
    };
}
