// Test host: the record of every call the core made into the Java host classes.
package cn.tarvex.game.kelvanehd;

import java.util.ArrayList;
import java.util.List;

public final class Recorder {
    private static final List<String> calls = new ArrayList<>();

    private Recorder() {}

    /** Records "method args" together with the name of the calling thread. */
    public static synchronized void record(String call) {
        calls.add(call + " @" + Thread.currentThread().getName());
    }

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    /** Runs an answer of the host on a Java thread of its own and waits for it. */
    public static void answerFromJavaThread(Runnable answer) {
        Thread thread = new Thread(answer, "host-answer");
        thread.start();
        try {
            thread.join();
        } catch (InterruptedException e) {
            throw new IllegalStateException(e);
        }
    }
}
