#pragma once
// Where the argon2id work of a sign-in runs. argon2id maps, fills and unmaps its whole memory
// (64 MiB at the shipped limits) for every hash; a third of the time goes to the kernel doing so,
// and threads of one process wait for each other's changes to their shared memory map (measured
// here: 15 threads 30 hashes/s, 15 processes 95 to 100/s). The running server therefore
// hashes in helper processes, one per hashing worker: the server's own binary started again
// with --hash-helper, spoken to over a socket pair.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace srv {

class PasswordHasher {
public:
    virtual ~PasswordHasher() = default;
    // Throws std::runtime_error when the system cannot provide the memory.
    virtual std::string hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB) = 0;
    virtual bool verify(const std::string& stored, const std::string& password) = 0;
};

// On the calling thread (tests, handleNow, a server whose helper cannot start).
class InProcessHasher final : public PasswordHasher {
public:
    std::string hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB) override;
    bool verify(const std::string& stored, const std::string& password) override;
};

// One helper process, started at construction and again after it failed; when it cannot be
// started the work runs on the calling thread, so a sign-in never fails for want of a helper.
// Used by one thread at a time.
class HelperHasher final : public PasswordHasher {
public:
    // `command`: the program and its arguments (the server binary and "--hash-helper").
    explicit HelperHasher(std::vector<std::string> command);
    ~HelperHasher() override;
    HelperHasher(const HelperHasher&) = delete;
    HelperHasher& operator=(const HelperHasher&) = delete;

    std::string hash(const std::string& password, int64_t opsLimit, int64_t memLimitKiB) override;
    bool verify(const std::string& stored, const std::string& password) override;

    // The helper's process id; 0 while none runs (for tests).
    pid_t helperPid() const noexcept { return m_pid; }

private:
    bool start();
    void stopHelper(bool kill) noexcept;
    // Sends one request frame and reads the reply; empty when the helper failed (it is then
    // stopped, and started again by the next call).
    std::optional<std::vector<unsigned char>> ask(std::vector<unsigned char>& request);

    std::vector<std::string> m_command;
    pid_t m_pid = 0;
    int m_fd = -1;
    bool m_warned = false;
};

// A helper process started by `helperCommand`, or hashing on the calling thread when it is empty.
std::unique_ptr<PasswordHasher> makeHasher(const std::vector<std::string>& helperCommand);

// The frames between the server and a helper: a 4-byte little-endian length, then the
// payload. Requests: 'H', password (4-byte length + bytes), opslimit and memlimit in KiB (8
// bytes each); or 'V', stored hash and password (each with its 4-byte length). Replies: 'H', 1
// and the hash (with its length) or 0 when out of memory; 'V', 1 or 0.
namespace hashwire {

constexpr std::size_t kMaxFrame = 4096;

struct Request {
    char op = 0;
    std::string first;      // the password ('H') or the stored hash ('V')
    std::string second;     // the password ('V')
    int64_t opsLimit = 0;
    int64_t memLimitKiB = 0;
};

std::vector<unsigned char> hashRequest(const std::string& password, int64_t opsLimit, int64_t memLimitKiB);
std::vector<unsigned char> verifyRequest(const std::string& stored, const std::string& password);
// Empty for a payload that is not exactly one well-formed request.
std::optional<Request> parseRequest(std::span<const unsigned char> payload);

} // namespace hashwire

// The helper process's start (--hash-helper): it ends when the server does, leaves a Ctrl-C to
// the server, and closes every file it was handed but its standard input, output and error.
void becomeHashHelper();
// The helper's side: answers requests on `in`/`out` until the server closes its end. Returns
// the process's exit code (0 at the end of input, 2 for a malformed frame).
int runHashHelper(int in, int out);

} // namespace srv
