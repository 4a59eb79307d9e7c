package com.hv.lib;

/** Natives of the bridge test library: a bridge with recording callbacks. */
final class BridgeProbe {
    private BridgeProbe() {}

    static native boolean setup(String host);
    static native boolean connect();
    static native boolean sendLogin(String id);
    static native boolean sendEmpty(int command);
    static native int connectTrue();
    static native int connectFalse();
    static native int reads();
    static native int disconnects();
    static native int lastCommand();
    static native long lastBodyLength();
    static native int loginParam();
    static native long loginBodyLength();
    static native String loginName();
    static native boolean allOnFrameThread();
    static native void httpGet(String url, String tag, int maxBytes, int totalTimeoutMillis, int maxRedirects);
    static native String httpDrain();
    static native int httpInFlight();
    static native void httpShutdown();
    static native void teardown();
}
