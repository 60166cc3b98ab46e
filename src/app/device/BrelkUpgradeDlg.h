#pragma once
// The small window that shows how the Brelk's firmware upgrade goes: one
// status text (control 1013) and the warning not to unplug the Brelk. It sits
// over the main window, which is disabled meanwhile; Enter and Esc do nothing
// and it cannot be closed while it is up.
#include "Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBrelkUpgradeDlg : public Wnd {
public:
    static constexpr int kStatusTextId = 1013;

    CBrelkUpgradeDlg();
    ~CBrelkUpgradeDlg() override;

    // Where the status text and the warning stand and how high the window is,
    // measured in the language in use so that every line of every text the
    // window shows is seen whole (a German line wraps where the English does not).
    struct Layout {
        CRect status;
        CRect warning;
        int height = 0;
    };
    static Layout MeasureLayout();
    // The texts of the status area in the language in use: the progress
    // without and with its percentage, and the end of the upgrade.
    static std::wstring ProgressText();
    static std::wstring ProgressText(int percent);
    static std::wstring CompletedText();
    // Every text the status area may show, the progress at its widest.
    static std::vector<std::wstring> StatusTexts();

    // Creates the window, hidden, centred over the main window (its owner).
    bool CreateOver(Wnd* mainWindow);
    // Any thread.
    void SetStatusText(const std::wstring& text);
    std::wstring GetStatusText() const;
    // What a request to close the window does instead (a message).
    void SetCloseRefusal(std::function<void()> refuse) { m_refuseClose = std::move(refuse); }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    bool OnEraseBkgnd(Graphics& g) override;
    void OnPaint(Graphics& g) override;
    bool PreTranslateKeyDown(UINT vk) override;
    void OnClose() override;

private:
    class StatusText;
    std::unique_ptr<StatusText> m_pStatus;
    std::function<void()> m_refuseClose;
    Layout m_layout;
};
