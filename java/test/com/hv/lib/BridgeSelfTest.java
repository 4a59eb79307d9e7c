package com.hv.lib;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The bridge in a real JVM: native code connects through HVNetwork over loopback to a peer
 * started here, sends a login request and an empty request, the peer checks the bytes and
 * answers, the answers reach the native read callback through NativeCReadCB on the frame
 * thread, and closing the peer reaches NativeCDisconnectCB. A second connection gets a frame
 * with an impossible length, which must close it and be reported.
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
            BridgeProbe.teardown();
        }
        Object problem = PEER.poll();
        check(problem == null, "peer ran without errors" + (problem == null ? "" : ": " + problem));
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
