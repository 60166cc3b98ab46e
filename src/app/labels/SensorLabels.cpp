#include "SensorLabels.h"

#include "BasePage.h"
#include "LabelPrinting.h"
#include "Language.h"
#include "MessageBoxService.h"
#include "OperationPage.h"
#include "OperationPageLayout.h"
#include "PageIds.h"
#include "PrintRegistry.h"
#include "SensorIdentifiers.h"
#include "SensorOperations.h"
#include "TPMSPrintInfo.h"
#include "TestSensorRightPane.h"
#include "VehicleRecords.h"

#include <algorithm>
#include <limits>

namespace {

const wchar_t kLogoFile[] = L"/pic/car/VornixLogo.bmp";

std::wstring Text(const wchar_t* key) { return GetLanguageManager().GetText(key); }

void WarnSettingsIncomplete(Wnd* owner)
{
    MessageBox(owner, FillText(Text(L"SET_PRINTER"), {Text(L"MENU_SETTING")}), Text(L"WARNING"),
               MB_OK | MB_ICONWARNING);
}

void SayError(Wnd* owner, const std::wstring& text) { MessageBox(owner, text, Text(L"ERROR"), MB_OK | MB_ICONERROR); }

bool SettingsComplete(const _tagPrintSettingInfo& settings)
{
    return IsPaperSizeValid(settings.paperWidth) && IsPaperSizeValid(settings.paperHeight) &&
           !settings.printerName.empty();
}

// What to do before the page has a result that the Brelk confirmed.
const wchar_t* NoResultKey(int pageType)
{
    switch (pageType) {
    case kPageTypeTest: return L"PRINT_NOTHING_READ";
    case kPageTypeCopy: return L"PRINT_NOTHING_COPIED";
    default: return L"PRINT_NOTHING_PROGRAMMED";
    }
}

// The identifier the ID box names, read in the base it shows now; none for
// a text that is no identifier.
std::optional<uint32_t> ShownValue(const std::wstring& text, bool hex)
{
    const ParsedId parsed = ParseIdText(text, hex ? 16 : 10);
    if (parsed.result != IdParse::Ok || parsed.value64 > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return parsed.value32;
}

std::wstring JoinIds(const std::vector<ConfirmedId>& ids)
{
    std::wstring out;
    for (const ConfirmedId& id : ids)
        out += (out.empty() ? L"" : L", ") + id.text;
    return out;
}

void ReportPrintFailure(Wnd* owner, int result, const std::wstring& printer)
{
    switch (result) {
    case kPrintBadPaper: WarnSettingsIncomplete(owner); return;
    case kPrinterMissing:
        SayError(owner, FillText(Text(L"PRINTER_NOT_INSTALLED"), {printer, Text(L"MENU_SETTING")}));
        return;
    case kPrintNotStarted: SayError(owner, FillText(Text(L"PRINT_NOT_STARTED"), {printer})); return;
    case kPrintRejected: SayError(owner, FillText(Text(L"PRINT_REJECTED"), {printer})); return;
    default: SayError(owner, FillText(Text(L"PRINT_FAILED"), {printer})); return;
    }
}

} // namespace

LabelSelection MakeLabelSelection(int selectionKind, const CBrand* brand, const CModel* model, const CYear* year,
                                  const CPartNo* partNo)
{
    LabelSelection selection;
    if (selectionKind == 0 && year) {
        selection.kind = _tagTPMSPrintInfo::kVehicle;
        selection.brand = brand ? brand->name : std::wstring();
        selection.model = model ? model->name : std::wstring();
        selection.year = year->name;
    } else if (selectionKind == 1 && partNo) {
        selection.kind = _tagTPMSPrintInfo::kPartNumber;
        selection.partNo = partNo->fields[0];
    }
    return selection;
}

std::wstring ShownIdText(CBasePage* page)
{
    auto* operationPage = dynamic_cast<IOperationPage*>(page);
    if (!operationPage)
        return {};
    if (page->GetPageType() != kPageTypeTest)
        return operationPage->GetIdText();
    const CTestSensorRightPane* pane = operationPage->GetResultPane();
    return pane ? pane->GetValues()[0] : std::wstring();
}

bool ShownIdIsHex(CBasePage* page, bool settingsHex)
{
    auto* operationPage = dynamic_cast<IOperationPage*>(page);
    return operationPage && page->GetPageType() == kPageTypeCreate ? operationPage->IsHexMode() : settingsHex;
}

std::optional<SensorResultIds> ConfirmedIds(const OperationResult& result)
{
    if (result.IsEmpty())
        return std::nullopt;
    SensorResultIds ids;
    ids.hex = result.hex;
    switch (result.pageId) {
    case kPageTestSensor: ids.pageType = kPageTypeTest; break;
    case kPageCopySensor: ids.pageType = kPageTypeCopy; break;
    case kPageCreateSensor: ids.pageType = kPageTypeCreate; break;
    default: ids.pageType = 0; break;
    }
    for (const OperationResult::Sensor& sensor : result.sensors)
        ids.ids.push_back({sensor.id, sensor.idText});
    return ids;
}

namespace {

// A label names only a sensor the Brelk confirmed: none while an operation
// is still at work, and only the identifiers of the last result (after a
// question when the ID box shows another). The confirmed result, or null.
const SensorResultIds* ConfirmedResult(Wnd* owner, const LabelSource& source)
{
    if (source.operationRunning) {
        MessageBox(owner, Text(L"PRINT_BUSY"), Text(L"WARNING"), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    if (source.idBoxText.empty()) {
        SayError(owner, Text(source.pageType == kPageTypeCreate ? L"SENSOR_ID_NULL_GENID" : L"SENSOR_ID_NULL_TEST"));
        return nullptr;
    }
    const std::optional<SensorResultIds>& result = source.lastResult;
    if (!result || result->ids.empty() || (result->pageType != 0 && result->pageType != source.pageType)) {
        SayError(owner, Text(NoResultKey(source.pageType)));
        return nullptr;
    }
    // By value: the box shows the sensor in the base of the moment, which
    // may not be the one the result was written in.
    const std::optional<uint32_t> shown = ShownValue(source.idBoxText, source.idBoxHex);
    const bool shownConfirmed =
        std::any_of(result->ids.begin(), result->ids.end(), [&](const ConfirmedId& id) { return shown == id.value; });
    if (!shownConfirmed) {
        const std::wstring confirmed = JoinIds(result->ids);
        const std::wstring text = FillText(Text(L"PRINT_OTHER_SENSOR"), {source.idBoxText, confirmed, confirmed});
        if (MessageBox(owner, text, Text(L"WARNING"), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return nullptr;
    }
    return &*result;
}

// The labels of the confirmed identifiers, one after the other, until one fails; how many printed.
int PrintConfirmedLabels(Wnd* owner, const _tagPrintSettingInfo& settings, const LabelSource& source,
                         const std::wstring& programFolder, const std::vector<std::wstring>& ids)
{
    int printed = 0;
    for (const std::wstring& id : ids) {
        _tagTPMSPrintInfo label;
        label.sensorId = id;
        if (source.selection.kind == _tagTPMSPrintInfo::kVehicle) {
            label.makeModel = source.selection.brand + L"-" + source.selection.model;
            label.yearText = source.selection.year;
            label.kind = _tagTPMSPrintInfo::kVehicle;
        } else if (source.selection.kind == _tagTPMSPrintInfo::kPartNumber) {
            label.partNo = source.selection.partNo;
            label.kind = _tagTPMSPrintInfo::kPartNumber;
        } else {
            SayError(owner, Text(L"PRINT_INFO_ERROR"));
            break;
        }
        label.logoPath = programFolder + kLogoFile;
        label.title = settings.logoTitle;
        label.dateFormatType = settings.dateFormatType;
        const int outcome = PrintLabel(settings, label, GetPrintRegistry());
        if (outcome != kPrinted) {
            ReportPrintFailure(owner, outcome, settings.printerName);
            break;
        }
        ++printed;
    }
    return printed;
}

} // namespace

int PrintSensorLabels(Wnd* owner, const _tagPrintSettingInfo& settings, const LabelSource& source,
                      const std::wstring& programFolder)
{
    if (!SettingsComplete(settings)) {
        WarnSettingsIncomplete(owner);
        return 0;
    }
    if (source.pageType != kPageTypeTest && source.pageType != kPageTypeCopy && source.pageType != kPageTypeCreate)
        return 0;
    const SensorResultIds* result = ConfirmedResult(owner, source);
    if (!result)
        return 0;
    // One sensor carries the base its identifier is written in.
    std::vector<std::wstring> ids;
    for (const ConfirmedId& id : result->ids)
        ids.push_back(id.text);
    if (ids.size() < 2)
        ids = {ids.front() + (result->hex ? L"(H)" : L"(D)")};
    return PrintConfirmedLabels(owner, settings, source, programFolder, ids);
}
