#pragma once
// The one line a selection page shows where it has no items to show: a
// search that matches nothing, a model page before a model is chosen, or
// records whose file is missing or damaged.
#include "Graphics.h"
#include "Rect.h"
#include "VehicleDatabase.h"

#include <string>

// "SEARCH_NO_MATCH" in the language in use, or an English text when the
// language has none.
std::wstring NoMatchText();
// "CHOOSE_MODEL" the same way.
std::wstring ChooseModelText();
// "RECORDS_LOADING" the same way: a page whose records are still being read.
std::wstring LoadingText();
// Why a brand page shows no brands: "VEHICLE_DATA_MISSING" (its region's file
// is missing or cannot be read) or "VEHICLE_DATA_DAMAGED"; empty for a whole one.
std::wstring RegionRecordsText(MemberState found);
// The same for the part-number page: "PARTNO_DATA_MISSING", "PARTNO_DATA_DAMAGED".
std::wstring PartNoRecordsText(MemberState found);
// Draws the line at the top left of the area.
void DrawEmptyListNote(Graphics& g, const CRect& area, const std::wstring& text);
