#include "DownloadOrigin.h"

#include "ScopeGuard.h"
#include "WholeIo.h"

#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line, so that no other file of that name is taken for a record.
constexpr const char* kHeader = "brelk download origin 1";
constexpr const char* kUrlKey = "url";
constexpr const char* kOfferKey = "offer";
constexpr const char* kLengthKey = "length";
constexpr const char* kValidatorKey = "validator";

bool HasLineBreak(const std::string& value)
{
    return value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The value of "key=" on its own line of the text, once; false when the key
// is missing or given twice.
bool Value(const std::string& text, const char* key, std::string& value)
{
    const std::string mark = "\n" + std::string(key) + "=";
    const size_t at = text.find(mark);
    if (at == std::string::npos || text.find(mark, at + 1) != std::string::npos)
        return false;
    const size_t start = at + mark.size();
    const size_t end = text.find('\n', start);
    if (end == std::string::npos)
        return false;
    value = text.substr(start, end - start);
    return true;
}

} // namespace

bool DownloadOrigin::Read(const std::string& path, DownloadOrigin& origin)
{
    std::string text;
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        ScopeGuard closeFile([fd] { ::close(fd); });
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxBytes)
            return false;
        text.resize(static_cast<size_t>(st.st_size));
        if (ReadAll(fd, text.data(), text.size()) != 0)
            return false;
    }
    if (text.rfind(std::string(kHeader) + "\n", 0) != 0)
        return false;
    DownloadOrigin parsed;
    std::string length;
    if (!Value(text, kUrlKey, parsed.url) || !Value(text, kOfferKey, parsed.offer) ||
        !Value(text, kLengthKey, length) || !Value(text, kValidatorKey, parsed.validator))
        return false;
    const char* end = length.data() + length.size();
    const auto [stop, error] = std::from_chars(length.data(), end, parsed.length);
    if (length.empty() || error != std::errc() || stop != end || parsed.url.empty())
        return false;
    origin = parsed;
    return true;
}

bool DownloadOrigin::Write(const std::string& path) const
{
    if (HasLineBreak(url) || HasLineBreak(offer) || HasLineBreak(validator))
        return false;
    const std::string text = std::string(kHeader) + "\n" + kUrlKey + "=" + url + "\n" + kOfferKey + "=" + offer + "\n" +
                             kLengthKey + "=" + std::to_string(length) + "\n" + kValidatorKey + "=" + validator + "\n";
    if (text.size() > kMaxBytes)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text.data(), text.size()) == 0;
    const bool whole = ::close(fd) == 0 && written;
    if (!whole)
        ::unlink(path.c_str());
    return whole;
}

uint64_t DownloadOrigin::Resumable(const std::string& tmpPath, const std::string& originPath, const std::string& url,
                                   const std::string& offer, DownloadOrigin& recorded)
{
    struct stat st;
    const bool plain = ::lstat(tmpPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const uint64_t size = plain ? static_cast<uint64_t>(st.st_size) : 0;
    if (size > 0 && Read(originPath, recorded) && recorded.url == url && recorded.offer == offer &&
        size <= recorded.length)
        return size;
    Drop(tmpPath, originPath);
    recorded = DownloadOrigin{};
    return 0;
}

void DownloadOrigin::Drop(const std::string& tmpPath, const std::string& originPath)
{
    ::unlink(tmpPath.c_str());
    ::unlink(originPath.c_str());
}

bool DownloadOrigin::Continues(uint64_t answerTotal, const std::string& answerValidator) const
{
    return answerTotal == length && (answerValidator.empty() || answerValidator == validator);
}
