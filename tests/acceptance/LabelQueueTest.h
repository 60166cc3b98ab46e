#pragma once
// Scenarios that print a label for real: a CUPS queue of the test's own (a
// private cupsd whose backend writes PDF files), the PDF that comes out
// rendered at the label printer's resolution, and the label's layout to look
// for on it.
#include "AcceptanceTest.h"

#include "Image.h"

#include <memory>
#include <string>
#include <unistd.h>

// The label's layout in tenths of a millimetre (40 x 31 mm by default): the
// ID line in bold Arial 3.8 mm high from 8.8 mm, the vehicle's line below it.
inline constexpr int kLabelWidth = 400, kLabelHeight = 310;
inline constexpr int kIdTop = 88, kIdHeight = 38, kVehicleTop = 126;
inline constexpr int kLabelDpi = 203;

// Tenths of a millimetre in pixels at the label's resolution.
int LabelPx(double tenthsOfMm);
// The width in pixels at the label's resolution of a text in bold Arial of
// that height, as the program measures it.
int BoldArialWidthPx(const std::wstring& text, int heightTenthsOfMm);

class LabelQueueTest : public AcceptanceTest {
protected:
    void TearDown() override;
    // The queue up, the client's environment pointed at it and the settings
    // naming it the printer (identifiers in hexadecimal); false when the
    // scenario was skipped (saying why, where no queue can run) or failed.
    bool QueueAsPrinter();
    // Runs the queue script; its exit code, its messages in `output`.
    int Queue(const char* verb, std::string& output);
    // The first whole PDF in the queue's output folder.
    std::string WaitForPdf();
    // The PDF's first page as a PNG at the label printer's resolution, saved
    // with the scenario's grabs as <scenario>-<name>.png.
    std::unique_ptr<Image> RenderPdf(const std::string& pdf, const std::string& name);
    // The PDFs the queue wrote so far.
    int PdfCount() const;

    const std::string m_queue = "BrelkAcceptance" + std::to_string(::getpid());
    bool m_up = false;

private:
    void StartQueue();
};
