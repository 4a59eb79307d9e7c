#pragma once
// The desktop host's stand-in for the app's Java networking class: a TCP client to the game
// server that frames the stream by the header's length field (16-byte header, then nLength body
// bytes, both directions).
//
// Threads: connect() runs on the main thread and blocks until connected or the timeout passes.
// Each connection has its own network thread that reads and writes; every received packet and
// a lost connection are posted to nv::MainQueue, so HVNetworkBrg's entry points run on the main
// thread, one packet at a time, when the frame step drains the queue.
// A frame whose length is negative or larger than the receive buffer allows closes the
// connection and is reported as a disconnect. Closing the connection ourselves (close(), a new
// connect(), destruction) reports nothing.

#include "net/JavaSide.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AppConfig;

struct DesktopDevice {
    int identifier = 1;
    std::string udid = "novaren-desktop";
    std::string model = "Desktop";
    std::string pushKey;

    static DesktopDevice fromConfig(const AppConfig& config);
};

class DesktopJavaSide : public JavaSide {
public:
    struct Options {
        DesktopDevice device;
        std::chrono::milliseconds connectTimeout{5000};
        // Non-zero: connect to this port instead of the one asked for (local servers, tests).
        int portOverride = 0;
    };

    explicit DesktopJavaSide(Options options);
    ~DesktopJavaSide() override;
    DesktopJavaSide(const DesktopJavaSide&) = delete;
    DesktopJavaSide& operator=(const DesktopJavaSide&) = delete;

    // Closes the connection without reporting a disconnect.
    void close();
    bool isConnected() const;

    // Opening an address and the invitation are only recorded (and logged) on the desktop.
    // The listener hears them as ("openURL", address) and ("kakaoRun", argument).
    using ServiceListener = std::function<void(const std::string& service, const std::string& argument)>;
    void setServiceListener(ServiceListener listener) { m_listener = std::move(listener); }
    const std::vector<std::string>& openedUrls() const { return m_openedUrls; }
    const std::vector<int>& kakaoInvites() const { return m_kakaoInvites; }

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

    class Connection;

private:
    Options m_options;
    std::shared_ptr<Connection> m_connection;
    ServiceListener m_listener;
    std::vector<std::string> m_openedUrls;
    std::vector<int> m_kakaoInvites;
};
