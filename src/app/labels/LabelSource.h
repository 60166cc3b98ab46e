#pragma once
// What the Print button of a sensor operation page prints from, as the main
// dialog gathers it when the button is pressed: the page, what its ID box
// shows, the last result that the Brelk confirmed, and the selection.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One identifier of that result: the value the sensor holds, and its text as
// the page showed it when the operation ended.
struct ConfirmedId {
    uint32_t value = 0;
    std::wstring text;
    bool operator==(const ConfirmedId&) const = default;
};

// The identifiers of the last sensor operation that succeeded (read back from
// the sensor).
struct SensorResultIds {
    std::vector<ConfirmedId> ids;
    bool hex = true;  // the base their texts were formatted in
    int pageType = 0; // the page that ran the operation (10 test, 11 copy, 12 create); 0 for any
};

// The vehicle or part number the labels name.
struct LabelSelection {
    int kind = 0; // 1 vehicle, 2 part number, 0 nothing selected
    std::wstring brand;
    std::wstring model;
    std::wstring year;
    std::wstring partNo;
};

struct LabelSource {
    int pageType = 0;       // the page shown: 10 test, 11 copy, 12 create; 0 none
    std::wstring idBoxText; // the copy and create pages' ID edit, the test page's result pane
    bool idBoxHex = true;   // the base that text is in now (the settings may have changed since the result)
    bool operationRunning = false;
    LabelSelection selection;
    std::optional<SensorResultIds> lastResult;
};
