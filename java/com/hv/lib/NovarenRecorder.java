package com.hv.lib;

/**
 * The native library's flight recorder: what entered the game, kept in a ring in memory and
 * written as a session file on request, at a crash and after an error in the game loop.
 * Start it before the renderer's first start, so the file holds the session from its start.
 */
public final class NovarenRecorder {
    private NovarenRecorder() {}

    /** Starts recording; a crash writes to {@code crashPath}. 0 keeps a bound's default. */
    public static native boolean nativeStart(String crashPath, double minutes, long bytes);

    /** Writes the ring to {@code path}; false when nothing records or the file could not be made. */
    public static native boolean nativeWrite(String path, String reason);

    /** Stops recording and forgets the ring. */
    public static native void nativeStop();
}
