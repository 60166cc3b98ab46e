#include "BrelkUpgradeDlg.h"

#include "Color.h"
#include "Font.h"
#include "Graphics.h"
#include "Image.h"
#include "Language.h"
#include "UiThread.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 420;
constexpr COLORREF kFace = 0xF0F0F0;
constexpr COLORREF kBorder = 0x7F7D7C;
const Color kInk(0xFF4C4C4C);
const Color kWarningInk(0xFFC0392B);
// Margins, the gap between the status and the warning, and the heights each
// keeps at least (with one line of each the window is 120 pixels high).
constexpr int kMargin = 20;
constexpr int kStatusTop = 24;
constexpr int kLeastStatusHeight = 32;
constexpr int kWarningGap = 14;
constexpr int kLeastWarningHeight = 30;
constexpr int kBottomMargin = 20;
constexpr wchar_t kWarningKey[] = L"BRELK_UPGRADE_NO_UNPLUG";
constexpr wchar_t kProgressKey[] = L"BRELK_UPGRADE_PROGRESS";
constexpr wchar_t kCompletedKey[] = L"BRELK_UPGRADE_DONE";
// Never shown (the last block starts below it), and at least as wide as any percentage that is.
constexpr int kWidestPercent = 100;

Font StatusFont() { return Font::Gdi(L"Arial", 20, FW_BOLD); }
Font WarningFont() { return Font(L"Arial", 10); }

// The height of the text wrapped at words within the width, whole pixels.
int MeasuredHeight(Graphics& g, const std::wstring& text, const Font& font, int width)
{
    return static_cast<int>(std::ceil(g.MeasureString(text, font, float(width)).Height));
}

} // namespace

// The status text: drawn over the window's face, bold Arial of height 20.
class CBrelkUpgradeDlg::StatusText : public Wnd {
protected:
    void OnPaint(Graphics& g) override
    {
        g.DrawString(GetWindowText(), StatusFont(), kInk, RectF(GetClientRect()),
                     StringFormat(StringAlignmentNear, StringAlignmentNear));
    }
};

CBrelkUpgradeDlg::CBrelkUpgradeDlg() = default;

CBrelkUpgradeDlg::~CBrelkUpgradeDlg() = default;

std::wstring CBrelkUpgradeDlg::ProgressText() { return GetLanguageManager().GetText(kProgressKey); }

std::wstring CBrelkUpgradeDlg::ProgressText(int percent) { return ProgressText() + std::to_wstring(percent) + L"%"; }

std::wstring CBrelkUpgradeDlg::CompletedText() { return GetLanguageManager().GetText(kCompletedKey); }

std::vector<std::wstring> CBrelkUpgradeDlg::StatusTexts()
{
    return {ProgressText(), ProgressText(kWidestPercent), CompletedText()};
}

CBrelkUpgradeDlg::Layout CBrelkUpgradeDlg::MeasureLayout()
{
    Image scratch(1, 1);
    Graphics g(scratch);
    const int width = kWidth - 2 * kMargin;
    int statusHeight = kLeastStatusHeight;
    for (const std::wstring& text : StatusTexts())
        statusHeight = std::max(statusHeight, MeasuredHeight(g, text, StatusFont(), width));
    const int warningHeight = std::max(
        kLeastWarningHeight, MeasuredHeight(g, GetLanguageManager().GetText(kWarningKey), WarningFont(), width));
    Layout layout;
    layout.status = CRect(kMargin, kStatusTop, kMargin + width, kStatusTop + statusHeight);
    layout.warning = CRect(kMargin, layout.status.bottom + kWarningGap, kMargin + width,
                           layout.status.bottom + kWarningGap + warningHeight);
    layout.height = layout.warning.bottom + kBottomMargin;
    return layout;
}

bool CBrelkUpgradeDlg::CreateOver(Wnd* mainWindow)
{
    return CallOnUiThread([&] {
        // The language does not change while the window is up: the main window is disabled.
        m_layout = MeasureLayout();
        CRect area(0, 0, 1024, 768);
        if (mainWindow && mainWindow->IsCreated())
            area = mainWindow->GetTopLevel()->GetWindowRect();
        const int x = area.left + (area.Width() - kWidth) / 2;
        const int y = area.top + (area.Height() - m_layout.height) / 2;
        return CreateImpl(nullptr, mainWindow, CRect(x, y, x + kWidth, y + m_layout.height), 0, WS_POPUP, true);
    });
}

int CBrelkUpgradeDlg::OnCreate()
{
    m_pStatus = std::make_unique<StatusText>();
    m_pStatus->Create(this, m_layout.status, kStatusTextId);
    return 0;
}

void CBrelkUpgradeDlg::OnDestroy()
{
    if (m_pStatus)
        m_pStatus->DestroyWindow();
}

void CBrelkUpgradeDlg::SetStatusText(const std::wstring& text)
{
    RunOnUiThread([&] {
        if (m_pStatus) {
            m_pStatus->SetWindowText(text);
            m_pStatus->Invalidate();
            Invalidate();
        }
    });
}

std::wstring CBrelkUpgradeDlg::GetStatusText() const
{
    return CallOnUiThread([&] { return m_pStatus ? m_pStatus->GetWindowText() : std::wstring(); });
}

bool CBrelkUpgradeDlg::OnEraseBkgnd(Graphics& g)
{
    g.FillRect(GetClientRect(), kFace);
    return true;
}

void CBrelkUpgradeDlg::OnPaint(Graphics& g)
{
    const CRect r = GetClientRect();
    const Color border = Color::FromCOLORREF(kBorder);
    const float right = float(r.right - 1), bottom = float(r.bottom - 1);
    g.DrawLine(border, 1, 0, 0, right, 0);
    g.DrawLine(border, 1, 0, bottom, right, bottom);
    g.DrawLine(border, 1, 0, 0, 0, bottom);
    g.DrawLine(border, 1, right, 0, right, bottom);
    g.DrawString(GetLanguageManager().GetText(kWarningKey), WarningFont(), kWarningInk, RectF(m_layout.warning),
                 StringFormat(StringAlignmentNear, StringAlignmentNear));
}

bool CBrelkUpgradeDlg::PreTranslateKeyDown(UINT vk) { return vk == VK_RETURN || vk == VK_ESCAPE; }

void CBrelkUpgradeDlg::OnClose()
{
    if (m_refuseClose)
        m_refuseClose();
}
