#pragma once
// The game's side of the flight recorder (record/Recorder.hpp): what only the game knows.
//
//   auto recorder = startSessionRecording(options);   // after the data folder and Java side are set,
//                                                     // before the application starts
//   ...                                               // the game runs; inputs are recorded
//   recorder->writeTo(path, "end of the session", error);
//   stopSessionRecording(*recorder);
//
// It fills the file's header (build, content, scramble table hash, the settings store with the
// saved password replaced by a placeholder of its length), installs the recorder as the session
// tap, wraps the selected Java side so connects, sent packets and device values are recorded,
// and hashes the screen tree and the session state for the checks once a second.
//
// Secrets: a sent login (1) or join (28) request keeps its header, its length and a hash of its
// body with the password field zeroed; recordedSend() makes that record, and the replay compares
// what the game sends through the same function.

#include "net/JavaSide.hpp"
#include "record/Recorder.hpp"

#include <memory>
#include <string>
#include <vector>

struct SessionRecordingOptions {
    rec::RecorderOptions ring;
    std::vector<rec::Fact> facts;   // the host's own (text metrics, the runner's mode)
    std::string crashPath;          // where a crash or a game loop error writes; empty: nowhere
};

std::unique_ptr<rec::Recorder> startSessionRecording(const SessionRecordingOptions& options);
// Installs the tap again and wraps the Java side selected now (a host that built a new one for
// a restart of the application).
void attachSessionRecording(rec::Recorder& recorder);
// Uninstalls the tap and puts the Java side the recording wrapped back.
void stopSessionRecording(rec::Recorder& recorder);

// The header fields of this build and installation, without the settings (the replay checks a
// file's against them).
rec::SessionHeader sessionHeaderOfThisBuild();

// The record of a sent packet: whole, or with its password left out.
rec::PacketOutRec recordedSend(const unsigned char* header, int headerLength, const unsigned char* body,
                               int bodyLength);

// What the replay checks once a second: a hash of every node of the running scene and the text
// boxes (picture, text, place, visibility, state), and of the session's values and collections.
std::uint64_t screenChecksum();
std::uint64_t sessionStateChecksum();

// The placeholder that stands for the saved password in a recording's settings: as many
// characters as the password has, so a masked box shows the same.
std::string passwordPlaceholder(std::size_t characters);

// Passes every call on and records what the outside answered.
class RecordingJavaSide : public JavaSide {
public:
    RecordingJavaSide(std::shared_ptr<JavaSide> inner, rec::Recorder& recorder);
    const std::shared_ptr<JavaSide>& inner() const { return m_inner; }

    std::optional<bool> connect(const std::string& host, int port) override;
    std::optional<bool> sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                   int bodyLength) override;
    std::optional<int> getIdentifier(int argument) override;
    std::optional<std::string> getPhoneNum() override;
    std::optional<std::string> getModel() override;
    std::optional<std::string> getGcmKey() override;
    std::optional<std::vector<unsigned char>> utfEncoding(const std::string& utf8) override;
    std::optional<std::string> utfDecoding(const unsigned char* bytes, std::size_t length) override;
    bool openUrl(const std::string& address) override;
    bool kakaoRun(int argument) override;

private:
    std::optional<std::string> text(rec::ValueKind kind, std::optional<std::string> value);
    std::shared_ptr<JavaSide> m_inner;
    rec::Recorder& m_recorder;
};
