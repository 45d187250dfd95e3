// Runs the core inside this JVM through Kelvane.runCore and compares the calls the core made into the
// Java host classes with an expectation file.
//
// Usage: java -Djava.library.path=DIR HostTest HOST_CLASSES_DIR EXPECTED_CALLS_FILE CORE_ARGS...
//
// The host classes are loaded by a class loader of their own, which the system class loader does not
// see: a native thread can only reach them through the class loader the library kept at load time,
// exactly as on Android.
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public final class HostTest {
    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: HostTest HOST_CLASSES_DIR EXPECTED_CALLS_FILE CORE_ARGS...");
            System.exit(2);
        }
        URL hostClasses = Path.of(args[0]).toUri().toURL();
        List<String> expected = Files.readAllLines(Path.of(args[1]), StandardCharsets.UTF_8);
        String[] coreArgs = Arrays.copyOfRange(args, 2, args.length);

        ClassLoader hostLoader = new URLClassLoader(new URL[] {hostClasses}, ClassLoader.getPlatformClassLoader());
        Class<?> kelvane = Class.forName("cn.tarvex.game.kelvanehd.Kelvane", true, hostLoader);
        Class<?> recorder = Class.forName("cn.tarvex.game.kelvanehd.Recorder", true, hostLoader);
        try {
            Class.forName("cn.tarvex.game.kelvanehd.Kelvane");
            fail("the host classes must not be visible to the system class loader");
        } catch (ClassNotFoundException expectedMissing) {
            // as intended
        }

        Method runCore = kelvane.getMethod("runCore", String[].class);
        int status = (Integer) runCore.invoke(null, (Object) coreArgs);

        @SuppressWarnings("unchecked")
        List<String> calls = (List<String>) recorder.getMethod("calls").invoke(null);
        System.out.println("calls into the Java host:");
        for (String call : calls) {
            System.out.println("  " + call);
        }
        List<String> problems = new ArrayList<>();
        if (status != 0) {
            problems.add("runCore returned " + status);
        }
        check(expected, calls, problems);
        for (String call : calls) {
            if (!call.endsWith(" @main") && !call.endsWith(" @kelvane-native")) {
                problems.add("call on an unexpected thread: " + call);
            }
        }
        if (!problems.isEmpty()) {
            for (String p : problems) {
                System.err.println("FAIL: " + p);
            }
            System.exit(1);
        }
        System.out.println("PASS: " + calls.size() + " calls as expected");
    }

    /**
     * Lines of the expectation file: "CALL @THREAD" must come in this order (other calls may come in
     * between); "!TEXT" means no call starts with TEXT; empty lines and "#" comments are ignored.
     */
    private static void check(List<String> expected, List<String> calls, List<String> problems) {
        int next = 0;
        for (String raw : expected) {
            String line = raw.strip();
            if (line.isEmpty() || line.startsWith("#")) {
                continue;
            }
            if (line.startsWith("!")) {
                String forbidden = line.substring(1);
                for (String call : calls) {
                    if (call.startsWith(forbidden)) {
                        problems.add("unexpected call: " + call);
                    }
                }
                continue;
            }
            int found = -1;
            for (int i = next; i < calls.size(); ++i) {
                if (calls.get(i).equals(line)) {
                    found = i;
                    break;
                }
            }
            if (found < 0) {
                problems.add("missing (in this order): " + line);
            } else {
                next = found + 1;
            }
        }
    }

    private static void fail(String message) {
        System.err.println("FAIL: " + message);
        System.exit(1);
    }
}
