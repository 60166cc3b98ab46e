#include "EmptyListNote.h"

#include "Font.h"
#include "Language.h"

namespace {

constexpr Color kNoteInk{0xFF797D80};
constexpr float kNoteInset = 20;

std::wstring Text(const wchar_t* key) { return GetLanguageManager().GetText(key); }

// The keys of the texts that say a page's records are missing or damaged.
struct RecordsKeys {
    const wchar_t* missing;
    const wchar_t* damaged;
};

std::wstring RecordsText(MemberState found, const RecordsKeys& keys)
{
    switch (found) {
    case MemberState::kMissing: return Text(keys.missing);
    case MemberState::kDamaged: return Text(keys.damaged);
    case MemberState::kWhole: break;
    }
    return {};
}

} // namespace

std::wstring NoMatchText() { return Text(L"SEARCH_NO_MATCH"); }

std::wstring ChooseModelText() { return Text(L"CHOOSE_MODEL"); }

std::wstring LoadingText() { return Text(L"RECORDS_LOADING"); }

std::wstring RegionRecordsText(MemberState found)
{
    return RecordsText(found, {L"VEHICLE_DATA_MISSING", L"VEHICLE_DATA_DAMAGED"});
}

std::wstring PartNoRecordsText(MemberState found)
{
    return RecordsText(found, {L"PARTNO_DATA_MISSING", L"PARTNO_DATA_DAMAGED"});
}

void DrawEmptyListNote(Graphics& g, const CRect& area, const std::wstring& text)
{
    g.DrawString(text, Font(L"Arial", 12, FontStyleBold), kNoteInk,
                 RectF(float(area.left) + kNoteInset, float(area.top) + kNoteInset,
                       float(area.Width()) - 2 * kNoteInset, float(area.Height()) - kNoteInset),
                 StringFormat(StringAlignmentNear, StringAlignmentNear));
}
