package com.hv.lib;

/** Calls into the test build of the game library that look at the running game. */
final class GameProbe {
    private GameProbe() {}

    static native boolean setup(String dataDir, String assetDir);
    static native boolean lobbyRunning();
    /** Registers a handler for the command that records what reaches it. */
    static native boolean watch(int command);
    static native boolean connect();
    static native boolean connected();
    static native int reads();
    static native int lastParam();
    static native int lastValue();
    static native long lastBodyLength();
    static native boolean onFrameThread();
    static native boolean networkErrorShown();
    static native void shutdown();
}
