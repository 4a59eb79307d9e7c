/*
 * Hashes and verifies passwords in the calling process or in a child process reached over a socket
 * pair. HelperHasher sends each request as a length-prefixed frame and waits for its one reply;
 * runHashHelper is the loop at the other end, which does the work through InProcessHasher. If the
 * child cannot be started or gives no usable answer, the caller's process does the work itself.
 * Frames carry no ids and nothing here locks, so one exchange must end before the next begins.
 */
#include "HashHelper.hpp"

#include "Accounts.hpp"
#include "Log.hpp"

#include <sodium.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace srv {

std::string InProcessHasher::hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB)
{
    return passwords::hash(password, opsLimit, memLimitKiB);
}

bool InProcessHasher::verify(const std::string& stored, const std::string& password)
{
    return passwords::verify(stored, password);
}

namespace {

// Little-endian, as every number between server and helper.
uint32_t loadU32(const unsigned char* p)
{
    // The bytes 2C 01 00 00 give 300. The cast comes before the shift because a byte promotes to
    // signed int, where a high top byte would overflow.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

void putU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

} // namespace

// An empty command chooses hashing in this process; otherwise its first entry is the program to
// start.
std::unique_ptr<PasswordHasher> makeHasher(const std::vector<std::string>& helperCommand)
{
    if (helperCommand.empty())
        return std::make_unique<InProcessHasher>();
    return std::make_unique<HelperHasher>(helperCommand);
}

namespace hashwire {
namespace {

void putI64(std::vector<unsigned char>& out, int64_t v)
{
    auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

void putText(std::vector<unsigned char>& out, const std::string& s)
{
    putU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Reads what the payload holds at `pos`, advancing it; false when it does not hold that much.
class Cursor {
public:
    // Keeps a view, not a copy: the payload must outlive the cursor.
    explicit Cursor(std::span<const unsigned char> bytes) : m_bytes(bytes) {}
    bool u32(uint32_t& v)
    {
        // The subtraction cannot wrap, since m_pos never passes the end.
        if (m_bytes.size() - m_pos < 4)
            return false;
        v = loadU32(m_bytes.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool i64(int64_t& v)
    {
        if (m_bytes.size() - m_pos < 8)
            return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<uint64_t>(m_bytes[m_pos + static_cast<std::size_t>(i)]) << (8 * i);
        m_pos += 8;
        v = static_cast<int64_t>(u);
        return true;
    }
    bool text(std::string& s)
    {
        uint32_t n = 0;
        // Compares the length with what is left instead of adding it to the position, so a huge
        // length cannot wrap round. After a failure the position may already be past the length
        // field, so the caller has to give up the whole payload.
        if (!u32(n) || n > m_bytes.size() - m_pos)
            return false;
        s.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
        m_pos += n;
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    std::span<const unsigned char> m_bytes;
    std::size_t m_pos = 0;
};

} // namespace

std::vector<unsigned char> hashRequest(const std::string& password, int64_t opsLimit, int64_t memLimitKiB)
{
    std::vector<unsigned char> out;
    // The exact size: an 8-byte password makes 1 + 4 + 8 + 16 = 29 bytes. Without regrowth the
    // vector leaves no earlier copy of the password in freed memory, where wipe would not reach
    // it.
    out.reserve(1 + 4 + password.size() + 16);
    out.push_back('H');
    putText(out, password);
    putI64(out, opsLimit);
    putI64(out, memLimitKiB);
    return out;
}

std::vector<unsigned char> verifyRequest(const std::string& stored, const std::string& password)
{
    std::vector<unsigned char> out;
    // The 8 stands for the two length fields of 4 bytes each.
    out.reserve(1 + 8 + stored.size() + password.size());
    out.push_back('V');
    putText(out, stored);
    putText(out, password);
    return out;
}

// Must read the fields in the order hashRequest and verifyRequest write them. An unknown op leaves
// `ok` false and is refused like a short payload.
std::optional<Request> parseRequest(std::span<const unsigned char> payload)
{
    if (payload.empty() || payload.size() > kMaxFrame)
        return std::nullopt;
    Request r;
    r.op = static_cast<char>(payload[0]);
    Cursor c(payload.subspan(1));
    bool ok = false;
    if (r.op == 'H')
        ok = c.text(r.first) && c.i64(r.opsLimit) && c.i64(r.memLimitKiB);
    else if (r.op == 'V')
        ok = c.text(r.first) && c.text(r.second);
    // Bytes left over after the last field also make the request invalid.
    if (!ok || !c.atEnd())
        return std::nullopt;
    return r;
}

} // namespace hashwire

namespace {

// Whole reads and writes over the socket pair; false at its end or on an error.
bool writeAll(int fd, const unsigned char* data, std::size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a dead peer into an error; otherwise SIGPIPE would end the
        // process. send works on sockets only, and it may take just part of the data, hence the
        // loop.
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// `timeoutMs` < 0 waits for as long as it takes.
bool readAll(int fd, unsigned char* data, std::size_t n, int timeoutMs)
{
    while (n > 0) {
        if (timeoutMs >= 0) {
            pollfd p{fd, POLLIN, 0};
            // The timeout starts again for each chunk and after a signal, so it limits silence and
            // not the total time.
            int ready = ::poll(&p, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        ssize_t r = ::read(fd, data, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        data += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// The payload must not be empty, because readFrame refuses length 0. A failure may leave half a
// frame in the stream, after which the connection is of no further use.
bool writeFrame(int fd, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> head;
    putU32(head, static_cast<uint32_t>(payload.size()));
    return writeAll(fd, head.data(), head.size()) && writeAll(fd, payload.data(), payload.size());
}

std::optional<std::vector<unsigned char>> readFrame(int fd, int timeoutMs)
{
    unsigned char head[4];
    if (!readAll(fd, head, 4, timeoutMs))
        return std::nullopt;
    uint32_t n = loadU32(head);
    // Checked before the allocation, so a wrong length can claim no more than kMaxFrame bytes.
    if (n == 0 || n > hashwire::kMaxFrame)
        return std::nullopt;
    std::vector<unsigned char> payload(n);
    if (!readAll(fd, payload.data(), n, timeoutMs))
        return std::nullopt;
    return payload;
}

void wipe(std::vector<unsigned char>& bytes)
{
    // Unlike a plain memset, this is not dropped by the optimiser when the buffer is never read
    // again.
    sodium_memzero(bytes.data(), bytes.size());
}

void wipe(std::string& s)
{
    sodium_memzero(s.data(), s.size());
}

// A hash at the strongest limits takes seconds; a helper silent for this long is stuck.
constexpr int kReplyTimeoutMs = 120'000;

} // namespace

// A failed start is not an error here: ask tries again at each request.
HelperHasher::HelperHasher(std::vector<std::string> command) : m_command(std::move(command))
{
    start();
}

HelperHasher::~HelperHasher() { stopHelper(false); }

bool HelperHasher::start()
{
    if (m_command.empty())
        return false;
    int sv[2];
    // Close-on-exec keeps the server's end out of the child. If the child held a copy of it, it
    // would never see the end of its input and the destructor would wait for ever.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's end becomes its standard input and output; dup2 drops close-on-exec there.
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    std::vector<char*> argv;
    for (auto& a : m_command)
        argv.push_back(a.data());
    // posix_spawn needs the closing null. The other entries point into m_command's own strings,
    // and argv[0] is taken as a path without a search of PATH.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, so strerror gets `rc`.
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        // Warned once per object, since a helper that cannot start would otherwise fill the log
        // with every request.
        if (!m_warned)
            logf(LogLevel::Warn, "password helper %s cannot start (%s): hashing on the worker thread", argv[0], std::strerror(rc));
        m_warned = true;
        return false;
    }
    m_pid = pid;
    m_fd = sv[0];
    return true;
}

// With `kill` false it waits for the helper to finish by itself; a stuck one needs `kill` true, or
// waitpid would block. The reset fields make a second call do nothing.
void HelperHasher::stopHelper(bool kill) noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);   // the helper ends at the end of its input
    m_fd = -1;
    if (m_pid > 0) {
        if (kill)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        // Collects the child so that no zombie stays behind; a signal only interrupts the wait.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
}

// Empty when the helper could not be started or failed twice; hash and verify then work in this
// process. The request is overwritten with zeros on return, so the caller cannot send it again.
std::optional<std::vector<unsigned char>> HelperHasher::ask(std::vector<unsigned char>& request)
{
    std::optional<std::vector<unsigned char>> reply;
    // A helper that died since the last request is found out by this one: started again once.
    for (int attempt = 0; attempt < 2 && !reply; ++attempt) {
        if (m_fd < 0 && !start())
            break;
        if (writeFrame(m_fd, request))
            reply = readFrame(m_fd, kReplyTimeoutMs);
        if (!reply) {
            logf(LogLevel::Warn, "password helper %d failed; starting another", static_cast<int>(m_pid));
            // Killed even if it still runs: a late answer on the old socket would be taken for the
            // reply to the next request.
            stopHelper(true);
        }
    }
    // Only after the loop, because the second attempt sends the same bytes.
    wipe(request);
    return reply;
}

std::string HelperHasher::hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB)
{
    std::vector<unsigned char> request = hashwire::hashRequest(password, opsLimit, memLimitKiB);
    auto reply = ask(request);
    if (!reply)
        return InProcessHasher().hash(password, opsLimit, memLimitKiB);
    const auto& r = *reply;
    // Status 0 is a proper answer from a working helper, so it is thrown on without a restart or a
    // second try here.
    if (r.size() >= 2 && r[0] == 'H' && r[1] == 0)
        throw std::runtime_error("password hashing ran out of memory");
    if (r.size() >= 6 && r[0] == 'H' && r[1] == 1) {
        uint32_t n = loadU32(r.data() + 2);
        // The length must fill the reply exactly: a 97-byte hash comes in a reply of 1 + 1 + 4 +
        // 97 = 103 bytes.
        if (n > 0 && n == r.size() - 6)
            return std::string(reinterpret_cast<const char*>(r.data() + 6), n);
    }
    logf(LogLevel::Warn, "password helper %d answered out of turn; starting another", static_cast<int>(m_pid));
    stopHelper(true);
    return InProcessHasher().hash(password, opsLimit, memLimitKiB);
}

bool HelperHasher::verify(const std::string& stored, const std::string& password)
{
    std::vector<unsigned char> request = hashwire::verifyRequest(stored, password);
    auto reply = ask(request);
    if (!reply)
        return InProcessHasher().verify(stored, password);
    const auto& r = *reply;
    // Only an exact two-byte answer counts. Anything else is checked again in this process, so a
    // garbled reply is never read as a wrong password.
    if (r.size() == 2 && r[0] == 'V' && r[1] <= 1)
        return r[1] == 1;
    logf(LogLevel::Warn, "password helper %d answered out of turn; starting another", static_cast<int>(m_pid));
    stopHelper(true);
    return InProcessHasher().verify(stored, password);
}

// Changes the calling process itself, so it belongs in the helper, before that opens files of its
// own. Descriptors 0 to 2 stay open; the first two are the socket to the server.
void becomeHashHelper()
{
    // Ends with the server, and keeps none of the server's files or sockets open. A Ctrl-C in
    // the terminal reaches the whole process group: the server stops in good order and closes
    // its end, which ends the helper; dying first would only make a busy worker start another.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGINT, SIG_IGN);
    ::close_range(3, ~0u, 0);
}

int runHashHelper(int in, int out)
{
    // libsodium must be initialised before use; a negative result means failure, while 1 only says
    // it was done already.
    if (sodium_init() < 0)
        return 2;
    InProcessHasher hasher;
    for (;;) {
        // No timeout, as the helper may sit idle between requests for any length of time.
        auto frame = readFrame(in, -1);
        if (!frame) {
            // The end of input is the normal end; anything else was no frame of ours.
            unsigned char probe;
            // A closed stream keeps returning 0, so one more read tells it from a bad length or an
            // error.
            return ::read(in, &probe, 1) == 0 ? 0 : 2;
        }
        std::optional<hashwire::Request> req = hashwire::parseRequest(*frame);
        // The request holds its own copies of the texts, so the frame can be cleared before they
        // are used.
        wipe(*frame);
        if (!req)
            return 2;
        std::vector<unsigned char> reply;
        if (req->op == 'H') {
            reply.push_back('H');
            try {
                std::string h = hasher.hash(req->first, req->opsLimit, req->memLimitKiB);
                // Pushed only once the hash exists, so a throw from hash() leaves the status byte
                // to the handler, and the helper lives on to answer.
                reply.push_back(1);
                putU32(reply, static_cast<uint32_t>(h.size()));
                reply.insert(reply.end(), h.begin(), h.end());
            } catch (const std::exception&) {
                reply.push_back(0);
            }
        } else {
            reply.push_back('V');
            reply.push_back(hasher.verify(req->first, req->second) ? 1 : 0);
        }
        wipe(req->first);
        wipe(req->second);
        // A reply that cannot be delivered means the server's end is gone, which counts as a
        // normal end.
        if (!writeFrame(out, reply))
            return 0;
    }
}

} // namespace srv
