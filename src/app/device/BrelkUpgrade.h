#pragma once
// The Brelk's firmware upgrade: the image "brelk.bin" of the packed catalog is
// written into the Brelk's loader block by block, and the upgrade counts as
// done only when the restarted Brelk answers with the version built into the
// client. A Brelk left half-written in its loader is a dead tool, so every
// answer is checked and every way out puts the window back.
//
// The exchange runs on a worker of its own; the UI thread waits for it with its
// events running, so the main window (disabled meanwhile) and the progress
// window keep drawing. Messages from the worker go through the windowing
// layer's thread rule. The loader's commands are the link's (BrelkLoader.h).
#include "SerialPort.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBrelkUpgradeDlg;
class Wnd;

// Why the last upgrade did not bring the Brelk to the client's version.
enum class UpgradeFailure {
    None,
    // The Brelk did not take its firmware, or did not come back with it:
    // also a Brelk that left the bus and was back within a restart's time
    // (a reset in its loader, a hub that dropped it for a moment).
    Brelk,
    // The Brelk left the bus and stayed away past the failure.
    Unplugged,
    // The program's own image ("brelk.bin") is missing or unreadable; the
    // Brelk was not touched.
    ImageMissing,
};

class CBrelkUpgrade {
public:
    // owner: the main window, disabled while the upgrade runs and owner of the
    // progress window and the messages.
    explicit CBrelkUpgrade(Wnd& owner);
    ~CBrelkUpgrade();
    CBrelkUpgrade(const CBrelkUpgrade&) = delete;
    CBrelkUpgrade& operator=(const CBrelkUpgrade&) = delete;

    // The catalog the image is read from: "catalog.data" in the program's folder.
    void SetCatalogPath(std::string path) { m_catalogPath = std::move(path); }

    // Reads the member "/vornix/composesource/" + name into the image; false
    // when it can't (the trace and the text log say why; the caller tells
    // the user).
    bool ReadCatalogFile(const std::wstring& name);
    // The whole upgrade, on the UI thread; 1 when the Brelk came back with the
    // built-in version, else 0 (a message said why).
    int UpgradeBrelk();
    // Sends every block with its header; 1 when the Brelk took them all.
    int SendUpgradeBlocks(const uint8_t* image, size_t size);

    bool IsRunning() const { return m_bRunning; }
    // Why the last upgrade failed; None after one that did not.
    UpgradeFailure GetFailure() const { return m_failure; }
    // Upgrades that failed in a row, unplugged ones among them (a success
    // starts the count again; a missing image, which leaves the Brelk
    // untouched, leaves it). From the second on the user is told that the
    // upgrade keeps failing, and no more automatic upgrades are started in
    // this run of the program.
    static constexpr int kFailuresBeforeGivingUp = 2;
    int FailuresInARow() const { return m_nFailuresInARow; }
    bool KeepsFailing() const { return m_nFailuresInARow >= kFailuresBeforeGivingUp; }
    // Runs on the UI thread once a failure is known and before it is said:
    // the owner shows the connection of that moment under the message.
    void SetFailureObserver(std::function<void(UpgradeFailure)> observer) { m_onFailure = std::move(observer); }
    // The progress window while the upgrade runs, else nullptr.
    CBrelkUpgradeDlg* GetWindow() const { return m_pWindow.get(); }
    const std::vector<uint8_t>& GetImage() const { return m_image; }
    // What a request to close the program does while the upgrade runs.
    void RefuseClose() const;

private:
    // Steps from entering the loader to the version read after the restart, on the worker.
    int Transfer();
    // The steps of the transfer; each says its own failure to the user.
    bool RestartIntoLoader(const WakeEvent* stop);
    bool LoadImageIntoLoader(const WakeEvent* stop);
    // The Brelk restarted out of its loader answers with the client's version.
    bool RestartIntoFirmware();
    void ShowMessage(const std::wstring& text) const;
    // The upgrade ends without the Brelk: the progress window goes at once,
    // then the user reads why (an unplug is named as such).
    void Fail(const std::wstring& text);
    // The Brelk's port did not open again after a restart of ours, whose time
    // was given already: a Brelk gone from the device map was unplugged; one
    // still listed is there, its port held by another program, refused or
    // slow, and the port is named.
    void FailToReopen();
    // The progress goes and nothing shows an upgrade running while the cause is found.
    void BeginFailure();
    // Counts the failure and says it: an unplug as such, else `text`.
    void ConcludeFailure(bool away, const std::wstring& text);
    // The Brelk left the bus and did not come back within a restart's time.
    bool StayedAway() const;
    // The failure is known: the owner shows the connection under it, the user reads the text.
    void SayFailure(UpgradeFailure failure, const std::wstring& text);
    void SetProgress(const std::wstring& text) const;
    void FreeImage();

    Wnd& m_owner;
    std::string m_catalogPath;
    std::vector<uint8_t> m_image;
    std::unique_ptr<CBrelkUpgradeDlg> m_pWindow;
    bool m_bRunning = false;
    std::atomic<UpgradeFailure> m_failure{UpgradeFailure::None};
    std::atomic<int> m_nFailuresInARow{0};
    std::function<void(UpgradeFailure)> m_onFailure;
};
