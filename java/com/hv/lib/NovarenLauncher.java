package com.hv.lib;

/**
 * Runs the native game library in a desktop JVM: loads it, starts the renderer and runs the
 * frame loop, in which received packets reach the library on the frame thread.
 *
 * <pre>
 * java -cp novaren.jar com.hv.lib.NovarenLauncher --library build/libnovaren_jni.so
 *      [--width 800] [--height 480] [--fps 60] [--frames N]
 * </pre>
 * The library path may also come from the system property novaren.library.
 */
public final class NovarenLauncher {
    private NovarenLauncher() {}

    /** What one frame does besides delivering packets. */
    public interface FrameStep {
        void step(double seconds);
    }

    /** Stops the loop when it answers false; checked after each frame. */
    public interface KeepGoing {
        boolean test(long frame);
    }

    /**
     * The frame loop: delivers received packets, then runs {@code step}, at {@code fps} frames
     * per second, until {@code keepGoing} answers false.
     */
    public static long runFrames(int fps, FrameStep step, KeepGoing keepGoing) throws InterruptedException {
        long frameNanos = 1_000_000_000L / Math.max(1, fps);
        long frame = 0;
        long last = System.nanoTime();
        do {
            long start = System.nanoTime();
            HVNetwork.deliverPending();
            step.step((start - last) / 1e9);
            last = start;
            frame++;
            long sleep = frameNanos - (System.nanoTime() - start);
            if (sleep > 0) {
                Thread.sleep(sleep / 1_000_000L, (int) (sleep % 1_000_000L));
            }
        } while (keepGoing.test(frame));
        return frame;
    }

    public static void main(String[] args) throws InterruptedException {
        String library = System.getProperty("novaren.library");
        int width = 800;
        int height = 480;
        int fps = 60;
        long frames = 0;
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            String next = i + 1 < args.length ? args[i + 1] : null;
            switch (a) {
                case "--library": library = next; i++; break;
                case "--width": width = parse(a, next); i++; break;
                case "--height": height = parse(a, next); i++; break;
                case "--fps": fps = parse(a, next); i++; break;
                case "--frames": frames = parse(a, next); i++; break;
                default:
                    usage("unknown argument " + a);
            }
        }
        if (library == null) {
            usage("no library given");
        }
        System.load(new java.io.File(library).getAbsolutePath());
        NovarenRenderer.nativeInit(width, height);
        final long limit = frames;
        runFrames(fps, NovarenRenderer::nativeStep, f -> limit <= 0 || f < limit);
        HVNetwork.close();
    }

    private static int parse(String name, String value) {
        if (value == null) {
            usage(name + " needs a value");
        }
        try {
            return Integer.parseInt(value);
        } catch (NumberFormatException e) {
            usage(name + " needs a number");
            return 0;
        }
    }

    private static void usage(String problem) {
        System.err.println("NovarenLauncher: " + problem);
        System.err.println("usage: NovarenLauncher --library <path> [--width W] [--height H] [--fps N] [--frames N]");
        System.exit(2);
    }
}
