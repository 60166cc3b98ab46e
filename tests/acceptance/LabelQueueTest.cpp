#include "LabelQueueTest.h"

#include "Graphics.h"
#include "PrintHelpers.h"
#include "UiTestSupport.h"
#include "WinDefs.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr char kPdfToPpm[] = "/usr/bin/pdftoppm";
constexpr int kQueueSkip = 77; // the queue script's "CUPS cannot run here"
constexpr int kQueueScriptMs = 60000;
constexpr int kPdfMs = 60000;
constexpr int kRenderMs = 30000;

} // namespace

int LabelPx(double tenthsOfMm) { return int(tenthsOfMm * kLabelDpi / 254.0 + 0.5); }

int BoldArialWidthPx(const std::wstring& text, int heightTenthsOfMm)
{
    EnsureUiApp();
    Image scratch(8, 8);
    Graphics dc(scratch, kLabelDpi);
    dc.SetMapMode(MM_LOMETRIC);
    return LabelPx(MeasureTextArial(L"Arial", FW_BOLD, text, dc, heightTenthsOfMm).width);
}

void LabelQueueTest::TearDown()
{
    AcceptanceTest::TearDown();
    if (m_up) {
        std::string output;
        EXPECT_EQ(Queue("down", output), 0) << output;
    }
}

void LabelQueueTest::StartQueue()
{
    if (::access(BRELK_CUPS_QUEUE_SCRIPT, X_OK) != 0) {
        std::fprintf(stderr, "acceptance: label printing skipped, no print queue script %s\n", BRELK_CUPS_QUEUE_SCRIPT);
        GTEST_SKIP() << "no print queue script " << BRELK_CUPS_QUEUE_SCRIPT;
    }
    if (::access(kPdfToPpm, X_OK) != 0)
        GTEST_SKIP() << "pdftoppm (Debian's poppler-utils) is not installed";
    std::string output;
    // The queue's filters run as the lp user and must reach its spool inside
    // this scenario's folder, which mkdtemp made for root alone.
    ASSERT_EQ(::chmod(run.Path().c_str(), 0711), 0);
    const int up = Queue("up", output);
    if (up == kQueueSkip) {
        std::fprintf(stderr, "acceptance: label printing skipped, no CUPS here: %s\n", output.c_str());
        GTEST_SKIP() << "no CUPS here: " << output;
    }
    ASSERT_EQ(up, 0) << output;
    m_up = true;
    clientEnv.push_back({"CUPS_SERVER", run.File("cups/run/cups.sock")});
}

bool LabelQueueTest::QueueAsPrinter()
{
    StartQueue();
    if (IsSkipped() || HasFatalFailure())
        return false;
    run.Write("data/Setup.ini", "[Setup]\r\nIDFormat=H\r\n[PrintSetting]\r\nPrinterName=" + m_queue + "\r\n");
    return true;
}

int LabelQueueTest::Queue(const char* verb, std::string& output)
{
    TestProcess script;
    TestProcess::Options o;
    o.args = {verb, run.File("cups"), m_queue};
    o.stdoutFile = run.File(std::string("cups-") + verb + ".out");
    o.stderrFile = o.stdoutFile + ".err";
    if (!script.Start(BRELK_CUPS_QUEUE_SCRIPT, o))
        return -1;
    const int status = script.WaitForExit(kQueueScriptMs);
    output = ReadFile(o.stdoutFile) + ReadFile(o.stderrFile);
    return status;
}

std::string LabelQueueTest::WaitForPdf()
{
    std::string found;
    WaitUntil(
        [&] {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(run.File("cups/out"), ec))
                if (entry.path().extension() == ".pdf" &&
                    ReadFile(entry.path().string()).find("%%EOF") != std::string::npos)
                    found = entry.path().string();
            return !found.empty();
        },
        kPdfMs);
    return found;
}

int LabelQueueTest::PdfCount() const
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(run.File("cups/out"), ec))
        count += entry.path().extension() == ".pdf" ? 1 : 0;
    return count;
}

std::unique_ptr<Image> LabelQueueTest::RenderPdf(const std::string& pdf, const std::string& name)
{
    TestProcess render;
    TestProcess::Options o;
    const std::string stem = run.File(name);
    o.args = {"-r", std::to_string(kLabelDpi), "-png", "-singlefile", pdf, stem};
    o.stdoutFile = run.File("pdftoppm.out");
    o.stderrFile = o.stdoutFile + ".err";
    if (!render.Start(kPdfToPpm, o) || render.WaitForExit(kRenderMs) != 0)
        return nullptr;
    std::unique_ptr<Image> page = Image::FromFile(stem + ".png");
    if (page && !page->IsNull())
        SaveGrab(*page, name);
    return page;
}
