// The simulated Brelk as a whole (command frames, its own commands, its
// loader) in each state it can be in: its firmware answers the firmware's
// commands, its loader only the loader's, a silent Brelk nothing. What goes
// unanswered reaches nothing (no sensor, no signal, no reset) and still shows
// in the record of what came, so a test can see what the client sent.
#include "BrelkSimulator.h"
#include "ByteText.h"
#include "SimBrelkLoader.h"
#include "SimFrameHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An exchange with an empty LF data field and a two-byte sync header.
const char* const kCommandFrame = "AA 55 F1 1E 00 "
                                  "01 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                  "10 02 1A 00 06 90 00 1A 00 06 10 02 55 56 55 56 "
                                  "4B 02 00 00 FF";
// The one reply frame to it: status 00, the chip 5A that the sensor sends.
const char* const kReplyFrame = "B4 96 F1 03 00 00 01 5A 5B 00 00 00 FF";
// A block of one byte (5A) at the flash's start: its header and data frame.
const char* const kOneByteBlock = "AA 55 C1 00 40 00 08 07 00 FF";
const char* const kOneByteFrame = "5A 5A 00 00 00 00 00";

// Sends one chip to every command frame that reaches it.
class AnsweringSensor : public SimSensor {
public:
    void OnRequest(const SimRequest&, std::vector<SimRfFrame>& answers) override
    {
        ++reached;
        SimRfFrame frame;
        frame.telegram = {0x5A};
        frame.chips = true;
        answers.push_back(frame);
    }
    int reached = 0;
};

enum class Runs { Firmware, Loader, Silent };
// What a command does in the firmware beside its answer.
enum class Effect { None, SensorReached, Reset, Signal };

// A simulated Brelk with a sensor in range, fed on the test's thread.
struct Brelk {
    explicit Brelk(Runs runs)
    {
        frames.AddSensor(sensor);
        if (runs == Runs::Loader)
            loader.StartInLoader();
        else if (runs == Runs::Silent)
            loader.StartSilent();
    }
    // What the Brelk answers to the bytes, as text.
    std::string Answer(const std::string& bytes)
    {
        const std::vector<uint8_t> sent = ToVector(Hex(bytes));
        const std::vector<uint8_t> reply = sim.Feed(sent.data(), sent.size());
        return ToHex(CBinary(reply.data(), static_cast<int>(reply.size())));
    }

    BrelkSimulator sim;
    SimFrameHandler frames{sim};
    SimBrelkLoader loader{sim};
    std::shared_ptr<AnsweringSensor> sensor = std::make_shared<AnsweringSensor>();
};

TEST(SimBrelkTest, EachStateAnswersOnlyItsOwnCommands)
{
    const struct Case {
        const char* what;
        const char* bytes;
        const char* firmware; // its answer in the firmware ("" none)
        const char* loader;   // and in the loader
        Effect effect = Effect::None;
    } cases[] = {
        {"sensor exchange", kCommandFrame, kReplyFrame, "", Effect::SensorReached},
        {"reset", "AA 55 F2 FF", "", "", Effect::Reset},
        {"version query", "AA 55 C8 01 00 00 68", "56 36 2E 31 31 00", ""},
        {"signal step 1", "AA 55 F5", "B4 96 F5 01 FF", "", Effect::Signal},
        {"signal step 2", "AA 55 F6", "B4 96 F6 01 FF", "", Effect::Signal},
        {"signal step 3", "AA 55 F7", "B4 96 F7 01 FF", "", Effect::Signal},
        {"signal step 4", "AA 55 F9", "B4 96 F9 01 FF", "", Effect::Signal},
        {"signal step 5", "AA 55 FA", "B4 96 FA 01 FF", "", Effect::Signal},
        {"enter the loader", "AA 55 CF", "B4 96 80 00 00 FF", "B4 96 80 00 00 FF"},
        {"identify", "AA 55 C9", "", "42 52 45 4C 4B 00"},
        {"loader exchange", "AA 55 C0 01 02 03 04 05", "", "B4 96 81 00 00 FF"},
        {"prepare", "AA 55 C2 00 40 00 08 76", "", "B4 96 83 00 00 FF"},
        {"block header", kOneByteBlock, "", "B4 96 82 00 00 FF"},
        {"finish, nothing written", "AA 55 C3", "", "B4 96 E0 00 00 FF"},
        {"restart", "AA 55 C4", "", ""},
    };
    for (Runs runs : {Runs::Firmware, Runs::Loader, Runs::Silent}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (runs == Runs::Firmware ? " to the firmware"
                                                : runs == Runs::Loader ? " to the loader"
                                                                       : " to a silent Brelk"));
            Brelk brelk(runs);
            const char* expected = runs == Runs::Firmware ? c.firmware : runs == Runs::Loader ? c.loader : "";
            EXPECT_EQ(brelk.Answer(c.bytes), expected);
            // Came, answered or not.
            EXPECT_EQ(brelk.sim.Commands(), std::vector<uint8_t>{Hex(c.bytes).GetAt(2)});
            // What runs no firmware reaches no sensor, signals nothing and does not reset.
            auto did = [&](Effect effect) { return runs == Runs::Firmware && c.effect == effect ? 1u : 0u; };
            EXPECT_EQ(static_cast<unsigned>(brelk.sensor->reached), did(Effect::SensorReached));
            EXPECT_EQ(brelk.frames.RequestCount(), did(Effect::SensorReached));
            EXPECT_EQ(static_cast<unsigned>(brelk.frames.ResetCount()), did(Effect::Reset));
            EXPECT_EQ(brelk.sim.Signals().size(), did(Effect::Signal));
        }
    }
}

TEST(SimBrelkTest, TheLoaderAnswersItsOwnCommandBehindTheFirmwaresInOneWrite)
{
    Brelk brelk(Runs::Loader);
    EXPECT_EQ(brelk.Answer(std::string(kCommandFrame) + " AA 55 C8 01 00 00 68 AA 55 F5 AA 55 F2 FF AA 55 C9"),
              "42 52 45 4C 4B 00");
    EXPECT_EQ(brelk.sim.Commands(), (std::vector<uint8_t>{0xF1, 0xC8, 0xF5, 0xF2, 0xC9}));
    EXPECT_EQ(brelk.sensor->reached, 0);
}

TEST(SimBrelkTest, OutOfItsLoaderIntoTheFirmwareWrittenItAnswersSensorsAgain)
{
    Brelk brelk(Runs::Loader);
    EXPECT_EQ(brelk.Answer(kCommandFrame), "");
    EXPECT_EQ(brelk.Answer("AA 55 C2 00 40 00 08 76"), "B4 96 83 00 00 FF");
    EXPECT_EQ(brelk.Answer(kOneByteBlock), "B4 96 82 00 00 FF");
    EXPECT_EQ(brelk.Answer(kOneByteFrame), "B4 96 84 00 00 FF");
    EXPECT_EQ(brelk.Answer("AA 55 C3"), "B4 96 85 00 00 FF");
    EXPECT_EQ(brelk.Answer("AA 55 C4"), "");
    EXPECT_FALSE(brelk.loader.InLoader());
    EXPECT_EQ(brelk.Answer("AA 55 C8 01 00 00 68"), "56 36 2E 31 31 00");
    EXPECT_EQ(brelk.Answer(kCommandFrame), kReplyFrame);
    EXPECT_EQ(brelk.sensor->reached, 1);
    // And the loader's own commands reach its firmware no more.
    EXPECT_EQ(brelk.Answer("AA 55 C9"), "");
}

TEST(SimBrelkTest, SilentAfterItsRestartItAnswersNothingAtAll)
{
    Brelk brelk(Runs::Loader);
    brelk.loader.SetSilentAfterRestart(true);
    EXPECT_EQ(brelk.Answer("AA 55 C4"), "");
    for (const char* bytes : {kCommandFrame, "AA 55 C8 01 00 00 68", "AA 55 F5", "AA 55 CF", "AA 55 C9"})
        EXPECT_EQ(brelk.Answer(bytes), "") << bytes;
    EXPECT_EQ(brelk.sensor->reached, 0);
    EXPECT_TRUE(brelk.sim.Signals().empty());
}

} // namespace
