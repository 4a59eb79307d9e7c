// The runner's script parser, line by line as the runner reads a script file: every line gives a
// command, nothing (blank or comment) or an error, never a crash; a command that parsed reads
// back the same from the line it reports having run.

#include "FuzzCheck.hpp"

#include "Script.hpp"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const host::ScriptVariables variables{{"ID", "e1234567"}, {"PW", "zq123456"}, {"NAME", "한바다"}};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        host::ParsedLine parsed = host::parseScriptLine(line, ++number, variables);
        if (!parsed.ok()) {
            FUZZ_CHECK(!parsed.command);
            continue;
        }
        if (!parsed.command)
            continue;
        FUZZ_CHECK(parsed.command->line == number);
        if (parsed.command->kind == host::ScriptCommand::Kind::Wait ||
            (parsed.command->kind == host::ScriptCommand::Kind::Until && parsed.command->hasSeconds))
            FUZZ_CHECK(parsed.command->seconds >= 0);
    }
    return 0;
}
