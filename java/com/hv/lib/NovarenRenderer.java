package com.hv.lib;

/** The renderer entry points of the native library. */
public final class NovarenRenderer {
    private NovarenRenderer() {}

    /** The drawing surface started (the first time: the game is built and launched). */
    public static native void nativeInit(int width, int height);

    /** One frame: the main thread's queued work, the engine clock, drawing. */
    public static native void nativeStep(double seconds);

    /** The app went to the background: the engine and the music pause. */
    public static native void nativePause();

    /** The app came back to the foreground. */
    public static native void nativeResume();
}
