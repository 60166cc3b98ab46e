#include "DownloadCtrl.h"

#include "DownloadOrigin.h"
#include "HttpTestServer.h"
#include "StuckPath.h"
#include "TempFolder.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Records what the job reports, from whichever thread it comes.
class Recorder : public CDownloadCtrlNotify {
public:
    void OnDownloadProgress(const std::string& url, unsigned int percent) override
    {
        std::lock_guard lock(m_mutex);
        m_urls.push_back(url);
        m_percents.push_back(percent);
        m_cv.notify_all();
    }
    void OnDownloadJobEnded() override
    {
        std::lock_guard lock(m_mutex);
        ++m_ended;
        m_cv.notify_all();
    }
    void OnDownloadRefused(const std::string&, const DownloadRefused& refused) override
    {
        std::lock_guard lock(m_mutex);
        m_refusals.push_back(refused.reason);
        m_refused.push_back(refused);
    }
    std::vector<DownloadRefusal> Refusals()
    {
        std::lock_guard lock(m_mutex);
        return m_refusals;
    }
    std::vector<DownloadRefused> Refused()
    {
        std::lock_guard lock(m_mutex);
        return m_refused;
    }
    std::vector<unsigned> Percents()
    {
        std::lock_guard lock(m_mutex);
        return m_percents;
    }
    std::vector<std::string> Urls()
    {
        std::lock_guard lock(m_mutex);
        return m_urls;
    }
    int Ended()
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    // Real-time wait for a report; the transfers run on loopback.
    bool WaitForPercent(unsigned atLeast)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10),
                             [&] { return !m_percents.empty() && m_percents.back() >= atLeast; });
    }

private:
    std::vector<DownloadRefusal> m_refusals;
    std::vector<DownloadRefused> m_refused;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_urls;
    std::vector<unsigned> m_percents;
    int m_ended = 0;
};

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

class DownloadCtrlTest : public ::testing::Test {
protected:
    DownloadCtrlTest()
    {
        m_job.SetNotify(&m_recorder);
        m_job.SetMessageBox([this](const std::string& text) { m_messages.push_back(text); });
        m_server.SetFile("dir/file.zip", m_file);
    }

    std::string Target() const { return m_folder.File("Teskaro_BrelkUpdate.zip"); }
    std::string Tmp() const { return Target() + ".tmp"; }
    std::string Url() const { return m_server.Url("dir/file.zip"); }
    std::string Origin() const { return Target() + ".tmp.origin"; }
    int Download(bool quiet = true) { return CDownloadCtrl::DownloadFile(&m_job, Url(), Target(), quiet); }
    void WriteTmp(const std::string& bytes) { m_folder.Write("Teskaro_BrelkUpdate.zip.tmp", bytes); }
    // A transfer of `path` from the server that broke off after `bytes`,
    // as an earlier run leaves it: the ".tmp" and its record.
    void MakePartial(HttpTestServer& server, size_t bytes, const std::string& path = "dir/file.zip",
                     const std::string& offer = "")
    {
        CDownloadCtrl job;
        job.SetOffer(offer);
        server.SetMode(HttpTestServer::Mode::ShortBody);
        server.SetShortLength(bytes);
        CDownloadCtrl::DownloadFile(&job, server.Url(path), Target(), true);
        server.SetMode(HttpTestServer::Mode::Normal);
        ASSERT_EQ(fs::file_size(Tmp()), bytes);
        ASSERT_TRUE(fs::exists(Origin()));
    }
    // The ranges asked for since the first `skip` requests.
    static std::vector<std::string> Ranges(const HttpTestServer& server, size_t skip = 0)
    {
        std::vector<std::string> ranges;
        const auto requests = server.Requests();
        for (size_t i = skip; i < requests.size(); ++i)
            ranges.push_back(requests[i].range);
        return ranges;
    }

    ScopedEnv m_noProxy{"no_proxy", "*"};
    TempFolder m_folder;
    HttpTestServer m_server;
    Recorder m_recorder;
    std::vector<std::string> m_messages;
    const std::string m_file = Pattern(1000);
    CDownloadCtrl m_job;
};

TEST(DownloadUrl, SplitsHostPortAndObject)
{
    using P = CDownloadCtrl::UrlParts;
    struct Case {
        const char* url;
        P parts;
    } cases[] = {
        {"http://host/dir/file.zip", {"host", 80, "dir/file.zip"}},
        {"http://host:8080/dir/file.zip", {"host", 8080, "dir/file.zip"}},
        {"http://host:70000/dir/file.zip", {"host", 4464, "dir/file.zip"}},
        {"ftp://host:21/x", {"host", 21, "x"}},
        {"host/dir/file.zip", {"host", 80, "dir/file.zip"}},
        {"http://host", {"", 80, ""}},
        {"http://host:8080", {"host", 8080, ""}},
        {"http://host/a:b/c.zip", {"host", 80, "a:b/c.zip"}},
        {"http://host:/x", {"host", 0, "x"}},
        {"http://10.0.0.1:9600//twice", {"10.0.0.1", 9600, "/twice"}},
        {"https://host/dir/file.zip", {"host", 443, "dir/file.zip", true}},
        {"HTTPS://host:8443/x", {"host", 8443, "x", true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parts, CDownloadCtrl::SplitUrl(c.url)) << c.url;
}

TEST_F(DownloadCtrlTest, FreshDownloadReportsAndTakesTheTargetName)
{
    {
        std::ofstream(Target()) << "old file";
    }
    EXPECT_EQ(1, Download());
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
    EXPECT_FALSE(fs::exists(Tmp()));
    const auto percents = m_recorder.Percents();
    ASSERT_GE(percents.size(), 3u);
    EXPECT_EQ(0u, percents.front());
    EXPECT_EQ(kDownloadEnded, percents.back());
    EXPECT_EQ(100u, percents[percents.size() - 2]);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    for (const std::string& url : m_recorder.Urls())
        EXPECT_EQ(Url(), url);
    EXPECT_EQ(1, m_recorder.Ended());

    const auto requests = m_server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/dir/file.zip", requests[0].target);
    EXPECT_EQ("", requests[0].range);
    EXPECT_EQ("My Session", requests[0].userAgent);
}

TEST_F(DownloadCtrlTest, TheProxyOfTheEnvironmentIsTaken)
{
    const std::string proxy = "http://127.0.0.1:" + std::to_string(m_server.Port());
    ScopedEnv httpProxy("http_proxy", proxy);
    ScopedEnv noProxy("no_proxy", "");
    const std::string url = "http://update.invalid/dir/file.zip";
    EXPECT_EQ(1, CDownloadCtrl::DownloadFile(&m_job, url, Target(), true));
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
    const auto requests = m_server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("http://update.invalid/dir/file.zip", requests[0].target);
}

TEST_F(DownloadCtrlTest, AnHttpsAddressIsFetchedOverTlsOrNotAtAll)
{
    // Our server speaks no TLS: the handshake fails, nothing is taken for a file.
    std::string url = Url();
    url.replace(0, 4, "https");
    EXPECT_EQ(0, CDownloadCtrl::DownloadFile(&m_job, url, Target(), true));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_TRUE(m_recorder.Percents().empty());
    EXPECT_EQ(1, m_recorder.Ended());
    for (const auto& request : m_server.Requests())
        EXPECT_NE("GET", request.method) << "no plain request went out";
}

// A partial ".tmp" of 500 of 1000 bytes left by a broken transfer, against
// servers that honour Range and that ignore it (whose whole answer is written
// afresh, never joined to the partial); and ".tmp" files that are already
// whole (a run ended before the rename), too long, or without the record of
// what they were fetched for.
TEST_F(DownloadCtrlTest, ResumesAPartialTemporaryFile)
{
    enum class Kept { Partial, Whole, Longer, Unrecorded };
    struct Case {
        const char* what;
        HttpTestServer::Mode mode;
        Kept kept;
        unsigned firstReport;
        std::vector<std::string> ranges;
    } cases[] = {
        {"range honoured", HttpTestServer::Mode::Normal, Kept::Partial, 50, {"bytes=500-"}},
        {"range ignored", HttpTestServer::Mode::IgnoreRange, Kept::Partial, 0, {"bytes=500-"}},
        {"wrong content-range starts again", HttpTestServer::Mode::WrongRange, Kept::Partial, 0, {"bytes=500-", ""}},
        {"already whole, range honoured", HttpTestServer::Mode::Normal, Kept::Whole, 100, {"bytes=1000-"}},
        {"already whole, range ignored", HttpTestServer::Mode::IgnoreRange, Kept::Whole, 0, {"bytes=1000-"}},
        // Longer than the file it was fetched for: no part of that file.
        {"longer than the file, range honoured", HttpTestServer::Mode::Normal, Kept::Longer, 0, {""}},
        {"longer than the file, range ignored", HttpTestServer::Mode::IgnoreRange, Kept::Longer, 0, {""}},
        // Nothing says what it holds: it could be any file's.
        {"without its record", HttpTestServer::Mode::Normal, Kept::Unrecorded, 0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server;
        server.SetFile("dir/file.zip", m_file);
        fs::remove(Target());
        MakePartial(server, 500);
        if (c.kept == Kept::Whole || c.kept == Kept::Longer)
            std::ofstream(Tmp(), std::ios::binary | std::ios::app) << m_file.substr(500);
        if (c.kept == Kept::Longer)
            std::ofstream(Tmp(), std::ios::binary | std::ios::app) << std::string(200, 'x');
        if (c.kept == Kept::Unrecorded)
            fs::remove(Origin());
        server.SetMode(c.mode);
        const size_t before = server.Requests().size();
        Recorder recorder;
        m_job.SetNotify(&recorder);

        EXPECT_EQ(1, CDownloadCtrl::DownloadFile(&m_job, server.Url("dir/file.zip"), Target(), true));
        EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        EXPECT_FALSE(fs::exists(Tmp()));
        EXPECT_FALSE(fs::exists(Origin())) << "the record goes with the partial";
        const auto percents = recorder.Percents();
        ASSERT_GE(percents.size(), 2u);
        EXPECT_EQ(c.firstReport, percents.front());
        EXPECT_EQ(100u, percents[percents.size() - 2]);
        EXPECT_EQ(kDownloadEnded, percents.back());
        EXPECT_EQ(c.ranges, Ranges(server, before));
    }
}

// A partial belongs to one file: the address, the offer, the length and the
// server's validator it was fetched with. The same is resumed (with If-Range
// where the server gave a validator); anything else is fetched whole, never
// finished onto the other file's bytes.
TEST_F(DownloadCtrlTest, APartialIsResumedOnlyForTheFileItWasFetchedFor)
{
    const std::string other = Pattern(1000).replace(0, 4, "NEW!");
    struct Case {
        const char* what;
        std::string etag;                          // the file's ETag when the partial was made
        std::function<void(HttpTestServer&)> then; // what the server offers next
        std::string path;                          // fetched next (the partial's is dir/file.zip)
        std::string offer;                         // offered next (the partial's is "V9.00")
        std::string expected;                      // what the target holds at the end
        std::vector<std::string> ranges;           // asked for by the second download
        std::string ifRange;                       // sent with the range
    } cases[] = {
        {"the same file", "", [](HttpTestServer&) {}, "dir/file.zip", "V9.00", m_file, {"bytes=500-"}, ""},
        {"the same file and ETag",
         "\"a1\"",
         [](HttpTestServer&) {},
         "dir/file.zip",
         "V9.00",
         m_file,
         {"bytes=500-"},
         "\"a1\""},
        {"another address",
         "",
         [&](HttpTestServer& s) { s.SetFile("dir/other.zip", other); },
         "dir/other.zip",
         "V9.00",
         other,
         {""},
         ""},
        {"another offer at the same address",
         "",
         [&](HttpTestServer& s) { s.SetFile("dir/file.zip", other); },
         "dir/file.zip",
         "V9.10",
         other,
         {""},
         ""},
        {"a longer file at the same address",
         "",
         [&](HttpTestServer& s) { s.SetFile("dir/file.zip", other + "more"); },
         "dir/file.zip",
         "V9.00",
         other + "more",
         {"bytes=500-", ""},
         ""},
        {"a file of the same length with another ETag",
         "\"a1\"",
         [&](HttpTestServer& s) {
             s.SetFile("dir/file.zip", other);
             s.SetETag("dir/file.zip", "\"b2\"");
         },
         "dir/file.zip",
         "V9.00",
         other,
         {"bytes=500-"},
         "\"a1\""},
        {"another file sent whole without an ETag",
         "\"a1\"",
         [&](HttpTestServer& s) {
             s.SetFile("dir/file.zip", other);
             s.SetMode(HttpTestServer::Mode::IgnoreRange);
             s.SetETag("dir/file.zip", "");
         },
         "dir/file.zip",
         "V9.00",
         other,
         {"bytes=500-"},
         "\"a1\""},
        // Neither side has a validator: the same address, offer and length
        // would take a part, but a server that ignores the range sends the
        // whole file, and the whole file is what is kept.
        {"a changed file of the same length, no validator, sent whole",
         "",
         [&](HttpTestServer& s) {
             s.SetFile("dir/file.zip", other);
             s.SetMode(HttpTestServer::Mode::IgnoreRange);
         },
         "dir/file.zip",
         "V9.00",
         other,
         {"bytes=500-"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server;
        server.SetFile("dir/file.zip", m_file);
        server.SetETag("dir/file.zip", c.etag);
        fs::remove(Target());
        MakePartial(server, 500, "dir/file.zip", "V9.00");
        c.then(server);
        const size_t before = server.Requests().size();
        m_job.SetOffer(c.offer);

        EXPECT_EQ(1, CDownloadCtrl::DownloadFile(&m_job, server.Url(c.path), Target(), true));
        EXPECT_EQ(c.expected, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        EXPECT_EQ(c.ranges, Ranges(server, before));
        EXPECT_EQ(c.ifRange, server.Requests().at(before).ifRange);
    }
}

// The record beside a partial is read back only as this program wrote it:
// anything else (another file of that name, a damaged or oversized one, a
// link) leaves the partial to be fetched anew.
TEST_F(DownloadCtrlTest, ThePartialsRecordIsReadOnlyAsItWasWritten)
{
    const DownloadOrigin written{"http://host/dir/file.zip", "V9.00", 1000, "\"a1\""};
    ASSERT_TRUE(written.Write(Origin()));
    DownloadOrigin read;
    ASSERT_TRUE(DownloadOrigin::Read(Origin(), read));
    EXPECT_EQ(read.url, written.url);
    EXPECT_EQ(read.offer, written.offer);
    EXPECT_EQ(read.length, written.length);
    EXPECT_EQ(read.validator, written.validator);
    const std::string good = m_folder.Read("Teskaro_BrelkUpdate.zip.tmp.origin");

    // A value that would break the lines is not written at all.
    for (const DownloadOrigin& bad :
         {DownloadOrigin{"http://host/a\nlength=5", "", 1, ""}, DownloadOrigin{"http://host/a", "V9\r", 1, ""},
          DownloadOrigin{"http://host/a", "", 1, std::string("x\0y", 3)}}) {
        fs::remove(Origin());
        EXPECT_FALSE(bad.Write(Origin()));
        EXPECT_FALSE(fs::exists(Origin()));
    }
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"another file", "url=http://host/dir/file.zip\noffer=V9.00\nlength=1000\nvalidator=\n"},
        {"a length that is no number", std::string(good).replace(good.find("length=1000"), 11, "length=10x0")},
        {"an empty length", std::string(good).replace(good.find("length=1000"), 11, "length=")},
        {"a length past 64 bits",
         std::string(good).replace(good.find("length=1000"), 11, "length=99999999999999999999")},
        {"a key twice", good + "url=http://other/\n"},
        {"a key missing", std::string(good).erase(good.find("offer="), good.find("length=") - good.find("offer="))},
        {"cut short", good.substr(0, good.size() - 1)},
        {"too long", good + std::string(DownloadOrigin::kMaxBytes, '#')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Write("Teskaro_BrelkUpdate.zip.tmp.origin", c.text);
        EXPECT_FALSE(DownloadOrigin::Read(Origin(), read));
    }
    fs::remove(Origin());
    m_folder.Write("elsewhere", good);
    fs::create_symlink(m_folder.File("elsewhere"), Origin());
    EXPECT_FALSE(DownloadOrigin::Read(Origin(), read)) << "a link is not followed";
}

// A whole file its owner could not use yet, handed back, is a whole partial:
// the next download of the same offer asks only whether the server's file is
// still the same and fetches nothing of it; a changed file comes whole.
TEST_F(DownloadCtrlTest, AWholeFileHandedBackIsNotFetchedAgainUnlessItChanged)
{
    m_server.SetETag("dir/file.zip", "\"v1\"");
    ASSERT_EQ(1, Download());
    EXPECT_FALSE(m_job.ReturnToPartial(m_folder.File("other.zip"))) << "not the file it made whole";
    ASSERT_TRUE(m_job.ReturnToPartial(Target()));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip.tmp"));
    EXPECT_FALSE(m_job.ReturnToPartial(Target())) << "handed back once";

    const std::string changed(m_file.rbegin(), m_file.rend());
    struct Case {
        const char* what;
        std::string file;
        const char* etag;
        unsigned firstReport;
    } cases[] = {
        {"the same file", m_file, "\"v1\"", 100},
        {"the file changed", changed, "\"v2\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.SetFile("dir/file.zip", c.file);
        m_server.SetETag("dir/file.zip", c.etag);
        const size_t before = m_server.Requests().size();
        Recorder recorder;
        m_job.SetNotify(&recorder);
        ASSERT_EQ(1, Download());
        EXPECT_EQ(c.file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        EXPECT_EQ(Ranges(m_server, before), std::vector<std::string>{"bytes=1000-"});
        ASSERT_FALSE(recorder.Percents().empty());
        EXPECT_EQ(recorder.Percents().front(), c.firstReport);
        ASSERT_TRUE(m_job.ReturnToPartial(Target()));
    }
}

TEST_F(DownloadCtrlTest, ShortBodyKeepsTheTemporaryFileForTheNextStart)
{
    m_server.SetMode(HttpTestServer::Mode::ShortBody);
    m_server.SetShortLength(600);
    EXPECT_EQ(1, Download());
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(m_file.substr(0, 600), m_folder.Read("Teskaro_BrelkUpdate.zip.tmp"));
    auto percents = m_recorder.Percents();
    ASSERT_GE(percents.size(), 2u);
    EXPECT_EQ(60u, percents[percents.size() - 2]);
    EXPECT_EQ(kDownloadEnded, percents.back());

    m_server.SetMode(HttpTestServer::Mode::Normal);
    Recorder next;
    m_job.SetNotify(&next);
    EXPECT_EQ(1, Download());
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
    EXPECT_EQ(60u, next.Percents().front());
    EXPECT_EQ("bytes=600-", m_server.Requests().back().range);
}

TEST_F(DownloadCtrlTest, AnswersThatAreNotDownloaded)
{
    struct Case {
        const char* what;
        std::function<void(HttpTestServer&)> setup;
        int result;
        std::vector<unsigned> percents;
        bool tmpLeft;
    } cases[] = {
        {"404",
         [](HttpTestServer& s) {
             s.SetFile("dir/file.zip", "");
             s.SetStatus("dir/file.zip", 404);
         },
         1,
         {},
         false},
        {"500", [](HttpTestServer& s) { s.SetStatus("dir/file.zip", 500); }, 1, {}, false},
        {"no length", [](HttpTestServer& s) { s.SetMode(HttpTestServer::Mode::NoLength); }, 0, {}, false},
        {"length 0", [](HttpTestServer& s) { s.SetFile("dir/file.zip", ""); }, 1, {kDownloadEnded}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server;
        server.SetFile("dir/file.zip", m_file);
        c.setup(server);
        Recorder recorder;
        m_job.SetNotify(&recorder);
        {
            std::ofstream(Target()) << "old";
        }
        EXPECT_EQ(c.result, CDownloadCtrl::DownloadFile(&m_job, server.Url("dir/file.zip"), Target(), false));
        EXPECT_FALSE(fs::exists(Target()));
        EXPECT_EQ(c.tmpLeft, fs::exists(Tmp()));
        EXPECT_EQ(c.percents, recorder.Percents());
        EXPECT_EQ(1, recorder.Ended());
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DownloadCtrlTest, UnreachableServerOrNoHost)
{
    // A port bound but not listening refuses connections, and holding it bound
    // keeps a parallel test from taking it meanwhile.
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    socklen_t len = sizeof addr;
    ASSERT_EQ(0, ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len));
    const std::string deadUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/dir/file.zip";
    EXPECT_EQ(0, CDownloadCtrl::DownloadFile(&m_job, deadUrl, Target(), true));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(0, CDownloadCtrl::DownloadFile(&m_job, deadUrl, Target(), false));
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_LE(m_messages[0].size(), 64u);
    EXPECT_FALSE(m_messages[0].empty());
    EXPECT_EQ(0, CDownloadCtrl::DownloadFile(&m_job, "http://no-slash-after-host", Target(), true));
    EXPECT_TRUE(m_recorder.Refusals().empty()) << "a network fault, nothing in the way";
    ::close(holder);
}

// What stands where the job writes and is no file it may go on writing goes
// before the request, and the file comes whole: a folder, a link (never
// followed), a read-only file (by its mode, even for root, whose rights
// would pass over it), and the same in place of the record or the target.
TEST_F(DownloadCtrlTest, WhatStandsWhereTheJobWritesIsClearedFirst)
{
    TempFolder outside;
    outside.Write("keep.txt", "not ours");
    struct Case {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a folder for the .tmp",
         [&] {
             fs::create_directories(Tmp() + "/inner");
             m_folder.Write("Teskaro_BrelkUpdate.zip.tmp/inner/x", "x");
         }},
        {"a link to a file for the .tmp", [&] { fs::create_symlink(outside.File("keep.txt"), Tmp()); }},
        {"a link to a folder for the .tmp", [&] { fs::create_directory_symlink(outside.Path(), Tmp()); }},
        {"a dangling link for the .tmp", [&] { fs::create_symlink(outside.File("none"), Tmp()); }},
        {"a read-only partial",
         [&] {
             MakePartial(m_server, 500);
             fs::permissions(Tmp(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }},
        {"a folder for the record",
         [&] {
             MakePartial(m_server, 500);
             fs::remove(Origin());
             fs::create_directories(Origin());
         }},
        {"a link for the record",
         [&] {
             MakePartial(m_server, 500);
             fs::remove(Origin());
             fs::create_symlink(outside.File("keep.txt"), Origin());
         }},
        {"a folder for the target", [&] { m_folder.Write("Teskaro_BrelkUpdate.zip/x", "x"); }},
        {"a link for the target", [&] { fs::create_symlink(outside.File("keep.txt"), Target()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place();
        const size_t before = m_server.Requests().size();
        Recorder recorder;
        m_job.SetNotify(&recorder);
        EXPECT_EQ(1, Download(false));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Target())));
        EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        EXPECT_EQ(Ranges(m_server, before), std::vector<std::string>{""}) << "fetched whole";
        EXPECT_EQ(0u, recorder.Percents().front());
        EXPECT_FALSE(fs::exists(fs::symlink_status(Tmp())));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Origin())));
        EXPECT_EQ("not ours", outside.Read("keep.txt"));
        EXPECT_TRUE(fs::exists(outside.Path()));
        fs::remove(Target());
    }
}

// What cannot be removed is named, and nothing is asked of the server: a
// network text would send the user to the wrong place, and every later
// start would fail on it the same way.
TEST_F(DownloadCtrlTest, WhatCannotBeClearedIsNamed)
{
    for (const std::string& path : {Tmp(), Origin(), Target()}) {
        SCOPED_TRACE(path);
        StuckPath stuck(path);
        if (!stuck.Made())
            GTEST_SKIP() << stuck.Why();
        const size_t asked = m_server.Requests().size();
        Recorder recorder;
        m_job.SetNotify(&recorder);
        m_messages.clear();
        EXPECT_EQ(0, Download(false));
        ASSERT_EQ(recorder.Refused().size(), 1u);
        EXPECT_EQ(recorder.Refused()[0].reason, DownloadRefusal::Blocked);
        EXPECT_EQ(recorder.Refused()[0].path, path);
        EXPECT_EQ(m_messages,
                  std::vector<std::string>{"This path is in the way of the download and cannot be cleared: " + path});
        EXPECT_TRUE(recorder.Percents().empty());
        EXPECT_EQ(1, recorder.Ended());
        EXPECT_EQ(m_server.Requests().size(), asked);

        // Once the user cleared it, the file comes.
        stuck.Release();
        EXPECT_EQ(1, Download(false));
        EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        fs::remove(Target());
    }
}

TEST_F(DownloadCtrlTest, EmptyUrlOrPathDoesNothingButGivesTheButtonBack)
{
    EXPECT_EQ(1, m_job.StartDownload("", Target(), true));
    m_job.WaitForEnd();
    EXPECT_EQ(1, m_job.StartDownload(Url(), "", true));
    m_job.WaitForEnd();
    EXPECT_TRUE(m_recorder.Percents().empty());
    EXPECT_EQ(2, m_recorder.Ended());
    EXPECT_TRUE(m_server.Requests().empty());
}

// A server that stops sending: the receive time-out (on the program clock)
// ends the transfer, the ".tmp" keeps what came, and the next start resumes it.
TEST_F(DownloadCtrlTest, StalledTransferTimesOutAndResumesOnTheNextStart)
{
    VirtualClock clock;
    m_server.SetMode(HttpTestServer::Mode::Stall);
    m_server.SetStallAfter(300);
    ASSERT_EQ(1, m_job.StartDownload(Url(), Target(), true));
    ASSERT_TRUE(m_server.WaitForStall(10000));
    ASSERT_TRUE(m_recorder.WaitForPercent(30));
    EXPECT_TRUE(m_job.IsRunning());
    // While it runs, a second start is refused.
    EXPECT_EQ(0, m_job.StartDownload(Url(), Target(), true));
    clock.Advance(CDownloadCtrl::kDefaultReceiveTimeoutMs - 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(m_job.IsRunning());
    clock.Advance(200);
    m_job.WaitForEnd();
    EXPECT_FALSE(m_job.IsRunning());
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(m_file.substr(0, 300), m_folder.Read("Teskaro_BrelkUpdate.zip.tmp"));
    auto percents = m_recorder.Percents();
    EXPECT_EQ(kDownloadEnded, percents.back());
    EXPECT_EQ(30u, percents[percents.size() - 2]);
    EXPECT_EQ(1, m_recorder.Ended());
    EXPECT_EQ(1u, m_server.Requests().size());

    m_server.SetMode(HttpTestServer::Mode::Normal);
    m_server.Release();
    Recorder next;
    m_job.SetNotify(&next);
    ASSERT_EQ(1, m_job.StartDownload(Url(), Target(), true));
    m_job.WaitForEnd();
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
    EXPECT_EQ(30u, next.Percents().front());
    EXPECT_EQ(kDownloadEnded, next.Percents().back());
    EXPECT_EQ("bytes=300-", m_server.Requests().back().range);
}

// A Content-Length no disk of ours should take, or that this disk cannot
// hold, is refused before a byte is written, and the owner told which. A
// ".tmp" of a file too large for us goes, since it could only be refused
// again; one refused for the disk stays, to be resumed once there is room.
TEST_F(DownloadCtrlTest, ALengthOverTheCapOrTheFreeSpaceIsRefusedBeforeWriting)
{
    constexpr uint64_t kTerabyte = 1000000000000ull;
    struct Case {
        const char* what;
        uint64_t announced; // 0: the file's own 1000 bytes
        size_t tmpBytes;
        std::optional<uint64_t> freeBytes; // empty: the disk's own
        std::optional<DownloadRefusal> refused;
        bool tmpStays;
    } cases[] = {
        {"10^12 bytes", kTerabyte, 0, {}, DownloadRefusal::TooLarge, false},
        {"one over the cap", CDownloadCtrl::kMaxDownloadBytes + 1, 0, {}, DownloadRefusal::TooLarge, false},
        {"10^12 bytes on resume", kTerabyte, 500, {}, DownloadRefusal::TooLarge, false},
        {"more than the disk holds", 0, 0, 999, DownloadRefusal::NoRoom, false},
        {"what the disk holds", 0, 0, 1000, {}, false},
        {"the rest of a resume fits", 0, 500, 500, {}, false},
        {"the rest of a resume does not fit", 0, 500, 499, DownloadRefusal::NoRoom, true},
        // Longer than the file: another file's, which could never be resumed.
        {"a .tmp longer than the file, the disk full", 0, 1500, 999, DownloadRefusal::NoRoom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server;
        server.SetFile("dir/file.zip", m_file);
        fs::remove(Target());
        fs::remove(Tmp());
        // A partial of the file is one a broken transfer left; a longer one is
        // no part of it.
        const std::string tmp = (m_file + std::string(c.tmpBytes, 'x')).substr(0, c.tmpBytes);
        if (c.tmpBytes > m_file.size())
            WriteTmp(tmp);
        else if (c.tmpBytes)
            MakePartial(server, c.tmpBytes);
        server.SetAnnouncedLength(c.announced);
        Recorder recorder;
        CDownloadCtrl job;
        job.SetNotify(&recorder);
        if (c.freeBytes)
            job.SetFreeSpaceQuery([&c](const std::string&, uint64_t& free) {
                free = *c.freeBytes;
                return true;
            });

        EXPECT_EQ(1, CDownloadCtrl::DownloadFile(&job, server.Url("dir/file.zip"), Target(), true));
        EXPECT_EQ(1, recorder.Ended());
        if (c.refused) {
            EXPECT_FALSE(fs::exists(Target()));
            EXPECT_TRUE(recorder.Percents().empty()) << "no report: the job failed";
            EXPECT_EQ(recorder.Refusals(), std::vector<DownloadRefusal>{*c.refused});
            if (*c.refused == DownloadRefusal::NoRoom) {
                // What is still to come, against what is free.
                const uint64_t kept = c.tmpBytes <= m_file.size() ? c.tmpBytes : 0;
                EXPECT_EQ(recorder.Refused()[0].needed, m_file.size() - kept);
                EXPECT_EQ(recorder.Refused()[0].available, *c.freeBytes);
            }
            if (c.tmpStays)
                EXPECT_EQ(tmp, m_folder.Read("Teskaro_BrelkUpdate.zip.tmp"));
            else
                EXPECT_FALSE(fs::exists(Tmp()));
        } else {
            EXPECT_TRUE(recorder.Refusals().empty());
            EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
        }
    }
}

// A server that sends a byte now and then never falls silent for the
// receive time-out. The program clock runs on a second per step while the
// bytes trickle in real time.
class SlowBodyTest : public DownloadCtrlTest {
protected:
    // Steps the clock until the job ends; the program time it took, or 0
    // when it was still running after `maxSteps`.
    uint32_t StepUntilEnded(VirtualClock& clock, int maxSteps)
    {
        const uint32_t start = GetTickCount();
        for (int i = 0; i < maxSteps && m_job.IsRunning(); ++i) {
            const uint64_t seen = clock.Reads();
            clock.Advance(kStepMs);
            // Each step waits for the worker to look at the time again, so a
            // busy machine that leaves the worker unscheduled does not let
            // several steps pass unseen.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (clock.Reads() < seen + 2 && m_job.IsRunning() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_job.IsRunning()) {
            m_job.Cancel();
            m_job.WaitForEnd();
            return 0;
        }
        m_job.WaitForEnd();
        return TicksSince(start, GetTickCount());
    }
    void ExpectFailedWithTmpKept()
    {
        EXPECT_FALSE(fs::exists(Target()));
        ASSERT_TRUE(fs::exists(Tmp()));
        EXPECT_GT(fs::file_size(Tmp()), 0u) << "what came is kept for resuming";
        EXPECT_LT(fs::file_size(Tmp()), m_file.size());
        ASSERT_FALSE(m_recorder.Percents().empty());
        EXPECT_EQ(kDownloadEnded, m_recorder.Percents().back());
        EXPECT_EQ(1, m_recorder.Ended());
    }
    static constexpr uint32_t kStepMs = 1000;
};

TEST_F(SlowBodyTest, ABodyBelowTheLeastRateFailsAfterOneRateWindow)
{
    VirtualClock clock;
    m_server.SetMode(HttpTestServer::Mode::Trickle);
    m_server.SetTrickle(1, 5);
    ASSERT_EQ(1, m_job.StartDownload(Url(), Target(), true));
    const uint32_t took = StepUntilEnded(clock, 3 * CDownloadCtrl::kDefaultRateWindowMs / kStepMs);
    EXPECT_GE(took, CDownloadCtrl::kDefaultRateWindowMs);
    EXPECT_LE(took, CDownloadCtrl::kDefaultRateWindowMs + 3 * kStepMs);
    ExpectFailedWithTmpKept();
}

TEST_F(SlowBodyTest, ATransferOverItsTotalTimeFailsWhateverItsRate)
{
    VirtualClock clock;
    CDownloadCtrl::Limits limits;
    limits.totalMs = 5000;
    limits.minBytesPerSecond = 0;
    m_job.SetLimits(limits);
    m_server.SetMode(HttpTestServer::Mode::Trickle);
    m_server.SetTrickle(1, 5);
    ASSERT_EQ(1, m_job.StartDownload(Url(), Target(), true));
    const uint32_t took = StepUntilEnded(clock, 60);
    EXPECT_GE(took, limits.totalMs);
    EXPECT_LE(took, limits.totalMs + 3 * kStepMs);
    ExpectFailedWithTmpKept();

    // The next start resumes from what the ".tmp" holds.
    m_server.SetMode(HttpTestServer::Mode::Normal);
    const size_t kept = fs::file_size(Tmp());
    EXPECT_EQ(1, Download());
    EXPECT_EQ(m_file, m_folder.Read("Teskaro_BrelkUpdate.zip"));
    EXPECT_EQ("bytes=" + std::to_string(kept) + "-", m_server.Requests().back().range);
}

TEST_F(DownloadCtrlTest, DestructorCancelsARunningTransfer)
{
    m_server.SetMode(HttpTestServer::Mode::Stall);
    m_server.SetStallAfter(500);
    Recorder recorder;
    {
        CDownloadCtrl job;
        job.SetNotify(&recorder);
        ASSERT_EQ(1, job.StartDownload(Url(), Target(), true));
        ASSERT_TRUE(recorder.WaitForPercent(50));
    }
    // Nothing is reported once the owner goes, and the partial file stays.
    EXPECT_NE(kDownloadEnded, recorder.Percents().back());
    EXPECT_EQ(0, recorder.Ended());
    EXPECT_EQ(m_file.substr(0, 500), m_folder.Read("Teskaro_BrelkUpdate.zip.tmp"));
    m_server.Release();
}

TEST_F(DownloadCtrlTest, ObjectWithSpacesAndNonAsciiIsEncoded)
{
    m_server.SetFile("dir/my%20file%C3%A9.zip", "abc");
    EXPECT_EQ(1, CDownloadCtrl::DownloadFile(&m_job, m_server.Url("dir/my file\xC3\xA9.zip"), Target(), true));
    EXPECT_EQ("abc", m_folder.Read("Teskaro_BrelkUpdate.zip"));
}

} // namespace
