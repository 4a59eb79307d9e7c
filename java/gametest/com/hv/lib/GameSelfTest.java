package com.hv.lib;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * The game library in a real JVM: the renderer start builds and launches the game, the game
 * connects through HVNetwork over loopback to a peer started here and logs in, the peer checks
 * the login request and answers, the answer reaches the game's dispatcher through NativeCReadCB
 * on the frame thread, and the peer's close reaches NativeCDisconnectCB, which shows the
 * network-error popup.
 *
 * <p>Arguments: the test library and the asset folder. Exit code 0 when every check passed.
 */
public final class GameSelfTest {
    private static final String MODEL = "JVM 게임";
    private static final String UDID = "udid-game-42";
    private static final int DEVICE_ID = 8765;
    private static final int CMD_FUEL_TIMER = 49;

    private static int failures = 0;
    private static final BlockingQueue<Object> PEER = new ArrayBlockingQueue<>(8);

    private GameSelfTest() {}

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static int readInt(byte[] b, int at) {
        return (b[at] & 0xFF) | ((b[at + 1] & 0xFF) << 8) | ((b[at + 2] & 0xFF) << 16) | ((b[at + 3] & 0xFF) << 24);
    }

    private static void putInt(byte[] b, int at, int v) {
        for (int i = 0; i < 4; i++) {
            b[at + i] = (byte) (v >>> (8 * i));
        }
    }

    private static byte keyByte(int i) {
        return (byte) ((i * 7 + 3) & 0xFF);
    }

    private static byte[] expectedScrambled(String text, int field) {
        byte[] utf16 = text.getBytes(StandardCharsets.UTF_16LE);
        int n = Math.min(2 * text.getBytes(StandardCharsets.UTF_8).length, field);
        byte[] out = new byte[field];
        for (int i = 0; i < n; i++) {
            int plain = i < utf16.length ? utf16[i] : 0;
            out[i] = (byte) (plain ^ keyByte(i));
        }
        return out;
    }

    /** Reads the login request, answers with a fuel countdown, then closes the connection. */
    private static void peerSession(ServerSocket server) {
        try (Socket s = server.accept()) {
            DataInputStream in = new DataInputStream(s.getInputStream());
            OutputStream out = s.getOutputStream();
            byte[] h = new byte[16];
            in.readFully(h);
            byte[] body = new byte[Math.max(0, readInt(h, 4))];
            in.readFully(body);
            PEER.put(new Object[] {h, body});

            byte[] answer = new byte[4];
            putInt(answer, 0, 288);
            byte[] ah = new byte[16];
            putInt(ah, 4, answer.length);
            ah[8] = (byte) CMD_FUEL_TIMER;
            ah[10] = 11;
            putInt(ah, 12, 5);
            out.write(ah);
            out.write(answer);
            out.flush();
            // The answer must be dispatched before the close is noticed.
            Thread.sleep(300);
        } catch (IOException | InterruptedException e) {
            PEER.offer(e);
        }
    }

    private static boolean frameUntil(java.util.function.BooleanSupplier done, long millis) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(millis);
        NovarenLauncher.runFrames(60, NovarenRenderer::nativeStep,
                f -> !done.getAsBoolean() && System.nanoTime() < deadline);
        return done.getAsBoolean();
    }

    private static void deleteTree(Path dir) {
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException ignored) {
            // a temporary folder left behind is harmless
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: GameSelfTest <test library> <asset folder>");
            System.exit(2);
        }
        System.setProperty("novaren.device.id", Integer.toString(DEVICE_ID));
        System.setProperty("novaren.device.udid", UDID);
        System.setProperty("novaren.device.model", MODEL);

        Path data = Files.createTempDirectory("novaren-jvm-game");
        byte[] table = new byte[320];
        for (int i = 0; i < table.length; i++) {
            table[i] = keyByte(i);
        }
        Files.write(data.resolve("keytable.bin"), table);

        try (ServerSocket server = new ServerSocket(0, 4, InetAddress.getLoopbackAddress())) {
            System.setProperty("novaren.server.port", Integer.toString(server.getLocalPort()));
            System.load(new java.io.File(args[0]).getAbsolutePath());
            check(GameProbe.setup(data.toString(), args[1]), "data and asset folders set");

            Path crash = data.resolve("crash.nvs");
            check(NovarenRecorder.nativeStart(crash.toString(), 0, 0), "the flight recorder starts");
            NovarenRenderer.nativeInit(800, 480);
            check(frameUntil(GameProbe::lobbyRunning, 5000), "the renderer start launched the lobby scene");
            check(GameProbe.watch(CMD_FUEL_TIMER), "a handler watches command 49");

            Thread peer = new Thread(() -> peerSession(server), "peer");
            peer.start();
            check(GameProbe.connect(), "the game connects to the loopback peer");
            check(GameProbe.connected(), "the game marks itself connected");

            Object first = PEER.poll(10, TimeUnit.SECONDS);
            check(first instanceof Object[], "the peer received a request at once");
            if (first instanceof Object[]) {
                byte[] h = (byte[]) ((Object[]) first)[0];
                byte[] body = (byte[]) ((Object[]) first)[1];
                check(readInt(h, 0) == DEVICE_ID, "login header: nId is the device identifier");
                check(readInt(h, 4) == 180 && body.length == 180, "login header: nLength 180, 180 body bytes");
                check(h[8] == 1 && h[9] == 0, "login header: command 1");
                check(h[10] == 11 && h[11] == 0, "login header: version 11, flag 0 on the first login");
                check(readInt(h, 12) == 1, "login header: nParam 1");
                check(Arrays.equals(Arrays.copyOfRange(body, 40, 140), expectedScrambled(UDID, 100)),
                        "login body: device identity scrambled with the configured table");
                byte[] expected = new byte[40];
                byte[] utf16 = MODEL.getBytes(StandardCharsets.UTF_16LE);
                System.arraycopy(utf16, 0, expected, 0, Math.min(40, utf16.length));
                check(Arrays.equals(Arrays.copyOfRange(body, 140, 180), expected), "login body: model in UTF-16LE");
            }

            check(frameUntil(() -> GameProbe.reads() == 1, 10000), "the answer reached the game's dispatcher");
            check(GameProbe.lastParam() == 5 && GameProbe.lastValue() == 288 && GameProbe.lastBodyLength() == 4,
                    "the handler read nParam 5 and the value 288 from the 4-byte body");
            check(frameUntil(GameProbe::networkErrorShown, 10000), "the peer's close shows the network-error popup");
            check(!GameProbe.connected(), "the game marks itself disconnected");
            check(GameProbe.onFrameThread(), "the dispatcher ran on the frame thread");
            peer.join(5000);
            NovarenRenderer.nativePause();
            NovarenRenderer.nativeResume();
            Path session = data.resolve("session.nvs");
            check(NovarenRecorder.nativeWrite(session.toString(), "self test"), "the recorder writes a session file");
            byte[] file = Files.exists(session) ? Files.readAllBytes(session) : new byte[0];
            check(file.length > 16 && new String(file, 0, 6, StandardCharsets.US_ASCII).equals("NVSESS"),
                    "the session file starts with its marker");
            NovarenRecorder.nativeStop();
            HVNetwork.close();
            GameProbe.shutdown();
        } finally {
            deleteTree(data);
        }
        Object problem = PEER.poll();
        check(problem == null, "peer ran without errors" + (problem == null ? "" : ": " + problem));
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
