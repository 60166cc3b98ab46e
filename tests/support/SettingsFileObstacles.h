#pragma once
// What may stand where a settings file should be, for the tests of its
// writers and readers: nothing, the file, a read-only file, a folder, and the
// file in a folder that takes no change. Each case arranges itself in a
// folder of the test's; what makes a folder read-only is kept in `hold` and
// undone when it goes, for root as for anyone (ReadOnlyPath).
#include "ReadOnlyPath.h"
#include "TempFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SettingsFileObstacle {
    const char* what;
    // Puts it at `name` in `folder`; `old` is the text of a file standing there.
    std::function<void(const TempFolder& folder, const std::string& name, const std::string& old,
                       std::unique_ptr<ReadOnlyPath>& hold)>
        arrange;
    bool taken; // a write there may succeed
};

std::vector<SettingsFileObstacle> SettingsFileObstacles();
