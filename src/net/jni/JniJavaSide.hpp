#pragma once
// The Java side through real JNI calls into the static methods of com/hv/lib/HVNetwork.
// Installed by JNI_OnLoad. A missing method or a Java exception makes the call fail (empty
// optional), which the bridge turns into its failure rules.

#include "net/JavaSide.hpp"

class JniJavaSide : public JavaSide {
public:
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
};
