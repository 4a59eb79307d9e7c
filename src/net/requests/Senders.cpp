#include "net/requests/Senders.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"

#include <cstring>
#include <vector>

namespace request {

std::span<const Sender> allSenders()
{
    static const std::vector<Sender> all = [] {
        std::vector<Sender> out;
        for (auto family : {accountSenders(), inventorySenders(), battleSenders(), fleetSenders(), shopSenders(),
                            auctionSenders()})
            out.insert(out.end(), family.begin(), family.end());
        return out;
    }();
    return all;
}

namespace {

bool sameFile(std::string_view compiled, std::string_view listed)
{
    // The compiler names the source as it was given (an absolute path here); the table names it
    // from the repository root, so the table's path must end the compiled one at a separator.
    if (compiled.size() < listed.size() || compiled.substr(compiled.size() - listed.size()) != listed)
        return false;
    return compiled.size() == listed.size() || compiled[compiled.size() - listed.size() - 1] == '/';
}

bool allowed(int16_t command, const CallSite& caller)
{
    if (senderFor(command, caller))
        return true;
    nv::log("request: %s (%s) sends %d %s, which no sender table lists for it; not sent",
            caller.function, caller.file, command, wire::commandName(command));
    return false;
}

} // namespace

const Sender* senderFor(int16_t command, const CallSite& where)
{
    const std::string_view name = where.function ? where.function : "";
    const std::string_view file = where.file ? where.file : "";
    for (const Sender& s : allSenders())
        if (s.command == command && name == s.function && sameFile(file, s.file))
            return &s;
    return nullptr;
}

bool send(GameApp& app, int16_t command, const wire::BodyWriter* body, std::optional<int32_t> nParam,
          CallSite caller)
{
    if (!allowed(command, caller))
        return false;
    const unsigned char* bytes = body ? body->data() : nullptr;
    const int length = body ? static_cast<int>(body->size()) : 0;
    if (nParam)
        return app.sendRequest(command, bytes, length, *nParam);
    return app.sendRequest(command, bytes, length);
}

bool sendWithHeader(GameApp& app, int16_t command, const unsigned char* header, int headerLength,
                    const wire::BodyWriter& body, CallSite caller)
{
    if (!allowed(command, caller))
        return false;
    return app.m_pNetwork->send(header, headerLength, body.data(), static_cast<int>(body.size()));
}

} // namespace request
