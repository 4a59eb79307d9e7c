package com.hv.lib;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.OutputStream;
import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.Executors;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The bridge in a real JVM: native code connects through HVNetwork over loopback to a peer
 * started here, sends a login request and an empty request, the peer checks the bytes and
 * answers, the answers reach the native read callback through NativeCReadCB on the frame
 * thread, and closing the peer reaches NativeCDisconnectCB. A second connection gets a frame
 * with an impossible length, which must close it and be reported. Then the engine's HTTP client
 * fetches from a loopback HTTP server through HVNetwork.httpGet and NativeHttpCB: answers, the
 * byte cap, redirects, the timeout and the cancellation at shutdown.
 *
 * <p>Arguments: the path of the test library. Exit code 0 when every check passed.
 */
public final class BridgeSelfTest {
    private static final String MODEL = "데스크톱 JVM";
    private static final String UDID = "udid-7788";
    private static final int DEVICE_ID = 4321;

    private static int failures = 0;

    private BridgeSelfTest() {}

    private static void check(boolean ok, String what) {
        if (ok) {
            System.out.println("ok   " + what);
        } else {
            System.out.println("FAIL " + what);
            failures++;
        }
    }

    /** What the peer thread saw or hit. */
    private static final BlockingQueue<Object> PEER = new ArrayBlockingQueue<>(16);

    private static byte[] expectedScrambled(String text, int field) {
        byte[] utf16 = text.getBytes(StandardCharsets.UTF_16LE);
        int n = Math.min(2 * text.getBytes(StandardCharsets.UTF_8).length, field);
        byte[] out = new byte[field];
        for (int i = 0; i < n; i++) {
            int plain = i < utf16.length ? utf16[i] : 0;
            out[i] = (byte) (plain ^ ((i * 7 + 3) & 0xFF));
        }
        return out;
    }

    private static int readInt(byte[] b, int at) {
        return (b[at] & 0xFF) | ((b[at + 1] & 0xFF) << 8) | ((b[at + 2] & 0xFF) << 16) | ((b[at + 3] & 0xFF) << 24);
    }

    private static void putInt(byte[] b, int at, int v) {
        for (int i = 0; i < 4; i++) {
            b[at + i] = (byte) (v >>> (8 * i));
        }
    }

    private static byte[] header(int command, int length, int param) {
        byte[] h = new byte[16];
        putInt(h, 4, length);
        h[8] = (byte) command;
        h[9] = (byte) (command >> 8);
        h[10] = 11;
        putInt(h, 12, param);
        return h;
    }

    /** First connection: checks the two requests, answers twice, then closes. */
    private static void peerSession(ServerSocket server) {
        try (Socket s = server.accept()) {
            DataInputStream in = new DataInputStream(s.getInputStream());
            OutputStream out = s.getOutputStream();

            byte[] h = new byte[16];
            in.readFully(h);
            int length = readInt(h, 4);
            byte[] body = new byte[Math.max(0, length)];
            in.readFully(body);
            PEER.put(new Object[] {h, body});

            byte[] h2 = new byte[16];
            in.readFully(h2);
            PEER.put(new Object[] {h2, new byte[0]});

            byte[] answer = new byte[328];
            byte[] name = "선장  ".getBytes(StandardCharsets.UTF_16LE);
            System.arraycopy(name, 0, answer, 208, name.length);
            out.write(header(1, answer.length, 7));
            out.write(answer);
            out.write(header(80, 0, 0));
            out.flush();
            // Let both packets leave before the close, so the order on arrival is packet, packet, close.
            Thread.sleep(200);
        } catch (IOException | InterruptedException e) {
            PEER.offer(e);
        }
    }

    /** Second connection: a frame that announces more than the receive buffer holds. */
    private static void peerMalformed(ServerSocket server) {
        try (Socket s = server.accept()) {
            s.getOutputStream().write(header(11, 60000, 0));
            s.getOutputStream().flush();
            // Wait for the client to give up on the connection.
            s.getInputStream().read();
        } catch (IOException e) {
            PEER.offer(e);
        }
    }

    private static boolean frameUntil(java.util.function.BooleanSupplier done, long millis) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(millis);
        NovarenLauncher.runFrames(120, seconds -> { }, f -> !done.getAsBoolean() && System.nanoTime() < deadline);
        return done.getAsBoolean();
    }

    // ---- HTTP ----------------------------------------------------------------------------------

    private static final CountDownLatch RELEASE_SILENT = new CountDownLatch(1);
    private static final CountDownLatch SILENT_SEEN = new CountDownLatch(1);

    private static void reply(HttpExchange x, int status, byte[] body, boolean sized) throws IOException {
        x.sendResponseHeaders(status, body.length == 0 ? -1 : sized ? body.length : 0);
        try (OutputStream out = x.getResponseBody()) {
            out.write(body);
        }
    }

    private static byte[] filled(int n, char c) {
        byte[] b = new byte[n];
        Arrays.fill(b, (byte) c);
        return b;
    }

    private static void redirect(HttpExchange x, String to) throws IOException {
        x.getResponseHeaders().add("Location", to);
        reply(x, 302, new byte[0], true);
    }

    private static HttpServer httpServer() throws IOException {
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 16);
        server.setExecutor(Executors.newCachedThreadPool(r -> {
            Thread t = new Thread(r, "http-peer");
            t.setDaemon(true);
            return t;
        }));
        server.createContext("/", x -> {
            String path = x.getRequestURI().getPath();
            switch (path) {
                case "/picture" -> reply(x, 200, filled(3000, 'P'), true);
                case "/missing" -> reply(x, 404, "<html>no such notice</html>".getBytes(StandardCharsets.UTF_8), true);
                case "/big" -> reply(x, 200, filled(5000, 'B'), true);
                // No length announced: the cap must hold while the bytes stream in.
                case "/big-unsized" -> reply(x, 200, filled(5000, 'U'), false);
                case "/moved" -> redirect(x, "/picture");
                case "/moved-elsewhere" -> redirect(x, "ftp://127.0.0.1/secret");
                case "/loop" -> redirect(x, "/loop");
                case "/agent" -> reply(x, 200, String.valueOf(x.getRequestHeaders().getFirst("User-Agent"))
                        .getBytes(StandardCharsets.UTF_8), true);
                case "/silent" -> {
                    SILENT_SEEN.countDown();
                    try {
                        RELEASE_SILENT.await(30, TimeUnit.SECONDS);
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                    x.close();
                }
                default -> reply(x, 400, new byte[0], true);
            }
        });
        server.start();
        return server;
    }

    /** The answers drained so far, by tag: {status, body length, first body byte, error}. */
    private static Map<String, List<String[]>> httpAnswers() {
        Map<String, List<String[]>> byTag = new HashMap<>();
        for (String line : BridgeProbe.httpDrain().split("\n")) {
            if (line.isEmpty()) {
                continue;
            }
            String[] f = line.split("\t", -1);
            byTag.computeIfAbsent(f[0], k -> new ArrayList<>()).add(Arrays.copyOfRange(f, 1, f.length));
        }
        return byTag;
    }

    private static boolean waitAnswered(long millis) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(millis);
        while (BridgeProbe.httpInFlight() != 0 && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
        return BridgeProbe.httpInFlight() == 0;
    }

    private static void checkAnswer(Map<String, List<String[]>> answers, String tag, String status, String length,
            String first, String errorPart) {
        List<String[]> got = answers.get(tag);
        check(got != null && got.size() == 1, tag + ": answered exactly once");
        if (got == null || got.isEmpty()) {
            return;
        }
        String[] a = got.get(0);
        boolean errorOk = errorPart == null ? a[3].isEmpty() : !a[3].isEmpty() && a[3].contains(errorPart);
        check(a[0].equals(status) && a[1].equals(length) && a[2].equals(first) && errorOk,
                tag + ": status " + status + ", " + length + " bytes, error " + (errorPart == null ? "none" : errorPart.isEmpty() ? "any" : errorPart)
                        + " (got " + String.join(" / ", a) + ")");
    }

    private static void httpChecks() throws Exception {
        HttpServer server = httpServer();
        try {
            String base = "http://127.0.0.1:" + server.getAddress().getPort();
            BridgeProbe.httpGet(base + "/picture", "picture", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/missing", "missing", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/big", "sized", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/big-unsized", "unsized", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/big-unsized", "at-cap", 5000, 10000, 5);
            BridgeProbe.httpGet(base + "/moved", "moved", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/moved", "not-followed", 4000, 10000, 0);
            BridgeProbe.httpGet(base + "/moved-elsewhere", "elsewhere", 4000, 10000, 5);
            BridgeProbe.httpGet(base + "/loop", "loop", 4000, 10000, 3);
            BridgeProbe.httpGet(base + "/agent", "agent", 4000, 10000, 5);
            BridgeProbe.httpGet("file:///etc/passwd", "file", 4000, 10000, 5);
            BridgeProbe.httpGet("http://127.0.0.1:" + closedPort() + "/x", "refused", 4000, 10000, 5);
            check(waitAnswered(20000), "every HTTP request answered");
            Map<String, List<String[]>> a = httpAnswers();
            checkAnswer(a, "picture", "200", "3000", "P", null);
            checkAnswer(a, "missing", "404", "27", "<", "HTTP status 404");
            checkAnswer(a, "sized", "200", "0", "", "larger than 4000");
            checkAnswer(a, "unsized", "200", "0", "", "larger than 4000");
            checkAnswer(a, "at-cap", "200", "5000", "U", null);
            checkAnswer(a, "moved", "200", "3000", "P", null);
            checkAnswer(a, "not-followed", "302", "0", "", "HTTP status 302");
            checkAnswer(a, "elsewhere", "302", "0", "", "scheme not allowed");
            checkAnswer(a, "loop", "302", "0", "", "redirects");
            checkAnswer(a, "agent", "200", "11", "n", null);
            checkAnswer(a, "file", "0", "0", "", "refused");
            checkAnswer(a, "refused", "0", "0", "", "");
            check(BridgeProbe.allOnFrameThread(), "every HTTP answer ran on the frame thread");

            BridgeProbe.httpGet(base + "/silent", "silent", 4000, 300, 5);
            check(waitAnswered(10000), "a silent server is answered");
            checkAnswer(httpAnswers(), "silent", "0", "0", "", "timed out");

            // Going away answers what is open; the Java side's late answer finds nobody.
            BridgeProbe.httpGet(base + "/silent", "cancelled", 4000, 20000, 5);
            check(SILENT_SEEN.await(10, TimeUnit.SECONDS), "the silent request reached the server");
            BridgeProbe.httpShutdown();
            checkAnswer(httpAnswers(), "cancelled", "0", "0", "", "request cancelled");
            RELEASE_SILENT.countDown();
            Thread.sleep(300);
            check(httpAnswers().get("cancelled").size() == 1, "a cancelled request is not answered again");
        } finally {
            RELEASE_SILENT.countDown();
            server.stop(0);
        }
    }

    private static int closedPort() throws IOException {
        try (ServerSocket s = new ServerSocket(0, 1, InetAddress.getLoopbackAddress())) {
            return s.getLocalPort();
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: BridgeSelfTest <test library>");
            System.exit(2);
        }
        System.setProperty("novaren.device.id", Integer.toString(DEVICE_ID));
        System.setProperty("novaren.device.udid", UDID);
        System.setProperty("novaren.device.model", MODEL);

        try (ServerSocket server = new ServerSocket(0, 4, InetAddress.getLoopbackAddress())) {
            System.setProperty("novaren.server.port", Integer.toString(server.getLocalPort()));
            System.load(new java.io.File(args[0]).getAbsolutePath());

            Thread peer = new Thread(() -> peerSession(server), "peer");
            peer.start();

            check(BridgeProbe.setup("127.0.0.1"), "bridge set up");
            check(BridgeProbe.connect(), "connect answers true");
            check(BridgeProbe.connectTrue() == 1, "connect callback called once with true");
            check(BridgeProbe.sendLogin("test"), "login request handed to the Java side");
            check(BridgeProbe.sendEmpty(53), "empty request handed to the Java side");

            Object first = PEER.poll(10, TimeUnit.SECONDS);
            check(first instanceof Object[], "peer received the login request");
            if (first instanceof Object[]) {
                byte[] h = (byte[]) ((Object[]) first)[0];
                byte[] body = (byte[]) ((Object[]) first)[1];
                check(readInt(h, 0) == DEVICE_ID, "header nId is the device identifier");
                check(readInt(h, 4) == 180 && body.length == 180, "header nLength 180 and 180 body bytes");
                check(h[8] == 1 && h[9] == 0, "header command 1");
                check(h[10] == 11 && h[11] == 0, "header version 11, flag 0");
                check(readInt(h, 12) == 1, "header nParam 1");
                check(Arrays.equals(Arrays.copyOfRange(body, 0, 20), expectedScrambled("test", 20)),
                        "id field scrambled with the table, rest zero");
                check(Arrays.equals(Arrays.copyOfRange(body, 40, 140), expectedScrambled(UDID, 100)),
                        "device identity scrambled in its 100-byte field");
                byte[] model = Arrays.copyOfRange(body, 140, 180);
                byte[] utf16 = MODEL.getBytes(StandardCharsets.UTF_16LE);
                byte[] expected = new byte[40];
                System.arraycopy(utf16, 0, expected, 0, Math.min(utf16.length, 40));
                check(Arrays.equals(model, expected), "model text in UTF-16LE without a byte-order mark");
            }
            Object second = PEER.poll(10, TimeUnit.SECONDS);
            check(second instanceof Object[], "peer received the empty request");
            if (second instanceof Object[]) {
                byte[] h = (byte[]) ((Object[]) second)[0];
                check(readInt(h, 4) == 0 && h[8] == 53, "empty request: length 0, command 53");
            }

            check(frameUntil(() -> BridgeProbe.reads() == 2 && BridgeProbe.disconnects() == 1, 10000),
                    "two packets and the disconnect reached the callbacks");
            check(BridgeProbe.loginParam() == 7 && BridgeProbe.loginBodyLength() == 328,
                    "login answer: nParam 7 and all 328 body bytes");
            check("선장".equals(BridgeProbe.loginName()), "login answer: name decoded by the Java side and trimmed");
            check(BridgeProbe.lastCommand() == 80 && BridgeProbe.lastBodyLength() == 0,
                    "last packet: command 80 with an empty body");
            check(BridgeProbe.allOnFrameThread(), "every callback ran on the frame thread");
            peer.join(5000);

            Thread peer2 = new Thread(() -> peerMalformed(server), "peer-malformed");
            peer2.start();
            check(BridgeProbe.connect(), "reconnect answers true");
            check(frameUntil(() -> BridgeProbe.disconnects() == 2, 10000),
                    "an impossible frame length closes the connection and is reported");
            check(BridgeProbe.reads() == 2, "the impossible frame was not dispatched");
            check(!HVNetwork.isConnected(), "the connection is closed");
            peer2.join(5000);
            httpChecks();
            BridgeProbe.teardown();
        }
        Object problem = PEER.poll();
        check(problem == null, "peer ran without errors" + (problem == null ? "" : ": " + problem));
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
