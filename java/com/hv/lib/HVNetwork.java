package com.hv.lib;

import java.io.DataInputStream;
import java.io.EOFException;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * The app's networking class for a desktop JVM: the TCP connection to the game server, device
 * identity, UTF-16 conversion, the two outside services and the engine's HTTP GET, as static
 * methods the native library calls through JNI.
 *
 * <p>The stream is cut into packets by the header's length field (16-byte header, then that
 * many body bytes). A reader thread per connection queues what arrives; the frame thread calls
 * {@link #deliverPending()} once per frame, which hands each packet and a lost connection to the
 * native entry points, one at a time, on that thread.
 *
 * <p>{@link #httpGet} fetches on a small pool of its own threads and answers through
 * NativeHttpCB from there; the native side hands the answer to its main thread.
 *
 * <p>System properties: novaren.device.id, novaren.device.udid, novaren.device.model,
 * novaren.device.pushkey (device identity), novaren.connect.timeout (milliseconds, default
 * 5000) and novaren.server.port (connect to this port instead of the one asked for; local
 * servers and tests).
 */
public final class HVNetwork {
    public static final int HEADER_SIZE = 16;
    public static final int RECEIVE_BUFFER_SIZE = 57344;
    public static final int MAX_BODY_SIZE = RECEIVE_BUFFER_SIZE - HEADER_SIZE;

    private HVNetwork() {}

    /** A received packet or a lost connection, waiting for the frame thread. */
    private static final class Event {
        final Connection from;
        final boolean disconnect;
        final int value;
        final byte[] header;
        final byte[] body;

        Event(Connection from, boolean disconnect, int value, byte[] header, byte[] body) {
            this.from = from;
            this.disconnect = disconnect;
            this.value = value;
            this.header = header;
            this.body = body;
        }
    }

    private static final class Connection {
        final Socket socket;
        final OutputStream out;
        volatile boolean closedByUs;
        volatile boolean reported;

        Connection(Socket socket) throws IOException {
            this.socket = socket;
            this.out = socket.getOutputStream();
        }
    }

    private static final Object LOCK = new Object();
    private static Connection current;
    private static final ConcurrentLinkedQueue<Event> EVENTS = new ConcurrentLinkedQueue<>();
    private static final List<String> OPENED = Collections.synchronizedList(new ArrayList<>());

    // ---- Called by the native library ---------------------------------------------------------

    public static boolean connect(String host, int port) {
        close();
        int target = Integer.getInteger("novaren.server.port", port);
        int timeout = Integer.getInteger("novaren.connect.timeout", 5000);
        Socket socket = new Socket();
        try {
            socket.setTcpNoDelay(true);
            socket.connect(new InetSocketAddress(host, target), timeout);
            Connection c = new Connection(socket);
            synchronized (LOCK) {
                current = c;
            }
            Thread reader = new Thread(() -> readLoop(c), "novaren-net-reader");
            reader.setDaemon(true);
            reader.start();
            return true;
        } catch (IOException | IllegalArgumentException e) {
            System.err.println("HVNetwork: connect to " + host + ":" + target + " failed: " + e.getMessage());
            try {
                socket.close();
            } catch (IOException ignored) {
                // nothing more to release
            }
            return false;
        }
    }

    public static boolean sendPacket(byte[] header, int headerLength, byte[] body, int bodyLength) {
        Connection c;
        synchronized (LOCK) {
            c = current;
        }
        if (c == null || c.reported || c.closedByUs) {
            System.err.println("HVNetwork: sendPacket without a connection; nothing sent");
            return false;
        }
        if (header == null || headerLength != HEADER_SIZE || header.length < HEADER_SIZE) {
            System.err.println("HVNetwork: sendPacket with a header of " + headerLength + " bytes; nothing sent");
            return false;
        }
        if (bodyLength < 0 || bodyLength > MAX_BODY_SIZE || (bodyLength > 0 && (body == null || body.length < bodyLength))) {
            System.err.println("HVNetwork: sendPacket with a body of " + bodyLength + " bytes; nothing sent");
            return false;
        }
        // The peer cuts the stream by this field; a mismatch would shift every later packet.
        int announced = readInt(header, 4);
        if (announced != bodyLength) {
            System.err.println("HVNetwork: header length " + announced + " does not match the "
                    + bodyLength + "-byte body; nothing sent");
            return false;
        }
        byte[] frame = new byte[HEADER_SIZE + bodyLength];
        System.arraycopy(header, 0, frame, 0, HEADER_SIZE);
        if (bodyLength > 0) {
            System.arraycopy(body, 0, frame, HEADER_SIZE, bodyLength);
        }
        try {
            synchronized (c.out) {
                c.out.write(frame);
                c.out.flush();
            }
            return true;
        } catch (IOException e) {
            lost(c, 1, "send failed: " + e.getMessage());
            return false;
        }
    }

    public static int JniGetIdentifier(int argument) {
        return Integer.getInteger("novaren.device.id", 1);
    }

    public static String JniGetPhoneNum() {
        return System.getProperty("novaren.device.udid", "novaren-desktop-jvm");
    }

    public static String JniGetModel() {
        return System.getProperty("novaren.device.model", "DesktopJVM");
    }

    public static String JniGetGcmKey() {
        return System.getProperty("novaren.device.pushkey", "");
    }

    /** UTF-16 little-endian without a byte-order mark. */
    public static byte[] JniUTFEncoding(String text) {
        return text == null ? null : text.getBytes(StandardCharsets.UTF_16LE);
    }

    /** Decodes UTF-16 little-endian up to the first zero unit (fields are zero-padded). */
    public static String JniUTFDecoding(byte[] bytes) {
        if (bytes == null) {
            return null;
        }
        int end = 0;
        while (end + 1 < bytes.length && (bytes[end] != 0 || bytes[end + 1] != 0)) {
            end += 2;
        }
        return new String(bytes, 0, end, StandardCharsets.UTF_16LE);
    }

    public static void JniOpenUrl(String address) {
        OPENED.add(address);
        System.out.println("HVNetwork: openURL " + address);
    }

    public static void kakaoRun(int argument) {
        OPENED.add("kakao:" + argument);
        System.out.println("HVNetwork: kakaoRun " + argument);
    }

    /**
     * Starts a GET of an http or https address; the answer goes to NativeHttpCB with this id,
     * once. Redirects are followed by hand so every hop is checked for its scheme and counted.
     * Returns false when the fetch could not be started (then nothing is answered).
     */
    public static boolean httpGet(long id, String address, int maxBytes, int connectTimeoutMillis,
            int totalTimeoutMillis, int maxRedirects) {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(Math.max(1, totalTimeoutMillis));
        try {
            HTTP_POOL.execute(() -> fetch(id, address, maxBytes, connectTimeoutMillis, totalTimeoutMillis,
                    deadline, maxRedirects));
            return true;
        } catch (RejectedExecutionException e) {
            return false;
        }
    }

    // ---- Called by the host ------------------------------------------------------------------

    /**
     * Hands what the reader threads queued to the native entry points. Call on the frame thread;
     * returns the number of events delivered.
     */
    public static int deliverPending() {
        int n = 0;
        Event e;
        while ((e = EVENTS.poll()) != null) {
            if (e.from.closedByUs) {
                continue;
            }
            if (e.disconnect) {
                NativeCDisconnectCB(e.value);
            } else {
                NativeCReadCB(e.value, e.header, e.header.length, e.body, e.body == null ? 0 : e.body.length);
            }
            n++;
        }
        return n;
    }

    /** Closes the connection without reporting a disconnect. */
    public static void close() {
        Connection c;
        synchronized (LOCK) {
            c = current;
            current = null;
        }
        if (c != null) {
            c.closedByUs = true;
            try {
                c.socket.close();
            } catch (IOException ignored) {
                // already closed
            }
        }
    }

    public static boolean isConnected() {
        synchronized (LOCK) {
            return current != null && !current.reported && !current.closedByUs;
        }
    }

    /** Addresses and invitations asked for so far (the desktop only records them). */
    public static List<String> openedAddresses() {
        synchronized (OPENED) {
            return new ArrayList<>(OPENED);
        }
    }

    // ---- Native entry points --------------------------------------------------------------------

    static native void NativeCReadCB(int command, byte[] header, int headerLength, byte[] body, int bodyLength);

    static native void NativeCDisconnectCB(int result);

    static native void NativeHttpCB(long id, int status, byte[] body, int bodyLength, String error);

    // ---- HTTP threads -----------------------------------------------------------------------------

    private static final String USER_AGENT = "novaren/0.1";

    private static ThreadFactory daemons(String name) {
        return r -> {
            Thread t = new Thread(r, name);
            t.setDaemon(true);
            return t;
        };
    }

    private static final ExecutorService HTTP_POOL = Executors.newFixedThreadPool(4, daemons("novaren-http"));
    // Ends a transfer at its total timeout, whatever the connection is blocked in.
    private static final ScheduledExecutorService HTTP_WATCHDOG =
            Executors.newSingleThreadScheduledExecutor(daemons("novaren-http-watchdog"));

    /** Why a fetch ended without a complete HTTP answer. */
    private static final class Failure extends Exception {
        private static final long serialVersionUID = 1L;
        final int status;

        Failure(int status, String why) {
            super(why);
            this.status = status;
        }
    }

    private static boolean isRedirect(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    private static void fetch(long id, String address, int maxBytes, int connectTimeoutMillis,
            int totalTimeoutMillis, long deadline, int maxRedirects) {
        AtomicBoolean timedOut = new AtomicBoolean();
        int status = 0;
        byte[] body = null;
        String error = null;
        try {
            URI uri = new URI(address);
            for (int hop = 0; ; hop++) {
                String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase(Locale.ROOT);
                if (!scheme.equals("http") && !scheme.equals("https")) {
                    throw new Failure(status, "scheme not allowed: " + scheme);
                }
                long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime());
                if (left <= 0) {
                    timedOut.set(true);
                    throw new Failure(status, "timed out");
                }
                URLConnection opened = uri.toURL().openConnection();
                if (!(opened instanceof HttpURLConnection)) {
                    throw new Failure(0, "not an HTTP connection");
                }
                HttpURLConnection c = (HttpURLConnection) opened;
                ScheduledFuture<?> watchdog = HTTP_WATCHDOG.schedule(() -> {
                    timedOut.set(true);
                    c.disconnect();
                }, left, TimeUnit.MILLISECONDS);
                try {
                    c.setInstanceFollowRedirects(false);
                    c.setUseCaches(false);
                    c.setConnectTimeout((int) Math.max(1, Math.min(connectTimeoutMillis, left)));
                    c.setReadTimeout((int) Math.max(1, left));
                    c.setRequestProperty("User-Agent", USER_AGENT);
                    status = c.getResponseCode();
                    String location = c.getHeaderField("Location");
                    if (isRedirect(status) && location != null && maxRedirects > 0) {
                        if (hop >= maxRedirects) {
                            throw new Failure(status, "more than " + maxRedirects + " redirects");
                        }
                        uri = uri.resolve(new URI(location));
                        continue;
                    }
                    long announced = c.getContentLengthLong();
                    if (announced > maxBytes) {
                        throw new Failure(status, "response larger than " + maxBytes + " bytes");
                    }
                    InputStream in = status >= 400 ? c.getErrorStream() : c.getInputStream();
                    body = in == null ? new byte[0] : readCapped(in, maxBytes, status);
                    break;
                } finally {
                    watchdog.cancel(false);
                    c.disconnect();
                }
            }
        } catch (Failure f) {
            status = f.status;
            error = f.getMessage();
        } catch (URISyntaxException | IllegalArgumentException e) {
            error = "malformed address: " + e.getMessage();
        } catch (IOException e) {
            error = e.getMessage() == null ? e.toString() : e.getMessage();
        }
        if (error != null && timedOut.get()) {
            error = "timed out after " + totalTimeoutMillis + " milliseconds";
        }
        if (error != null) {
            body = null;
        }
        try {
            NativeHttpCB(id, status, body, body == null ? 0 : body.length, error);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("HVNetwork: no native library for the HTTP answer: " + e.getMessage());
        }
    }

    private static byte[] readCapped(InputStream in, int maxBytes, int status) throws IOException, Failure {
        try (InputStream stream = in) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            int n;
            while ((n = stream.read(buffer)) >= 0) {
                if ((long) out.size() + n > maxBytes) {
                    throw new Failure(status, "response larger than " + maxBytes + " bytes");
                }
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        }
    }

    // ---- Reader thread ----------------------------------------------------------------------------

    private static void readLoop(Connection c) {
        try {
            DataInputStream in = new DataInputStream(c.socket.getInputStream());
            while (true) {
                byte[] header = new byte[HEADER_SIZE];
                in.readFully(header);
                int length = readInt(header, 4);
                int command = (short) ((header[8] & 0xFF) | ((header[9] & 0xFF) << 8));
                if (length < 0 || length > MAX_BODY_SIZE) {
                    lost(c, 1, "malformed frame (command " + command + ", length " + length + ")");
                    return;
                }
                byte[] body = null;
                if (length > 0) {
                    body = new byte[length];
                    in.readFully(body);
                }
                EVENTS.add(new Event(c, false, command, header, body));
            }
        } catch (EOFException e) {
            lost(c, 0, null);
        } catch (IOException e) {
            lost(c, 1, e.getMessage());
        }
    }

    private static void lost(Connection c, int result, String why) {
        synchronized (c) {
            if (c.reported || c.closedByUs) {
                return;
            }
            c.reported = true;
        }
        if (why != null) {
            System.err.println("HVNetwork: connection closed: " + why);
        }
        try {
            c.socket.close();
        } catch (IOException ignored) {
            // already closed
        }
        EVENTS.add(new Event(c, true, result, null, null));
    }

    private static int readInt(byte[] b, int at) {
        return (b[at] & 0xFF) | ((b[at + 1] & 0xFF) << 8) | ((b[at + 2] & 0xFF) << 16) | ((b[at + 3] & 0xFF) << 24);
    }
}
