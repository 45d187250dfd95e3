// Test host: the second host class, whose doReactive carries the network checks.
package cn.tarvex.game.kelvanehd;

import java.util.HashMap;
import java.util.Map;

public final class TransJNI {
    private static final Map<Integer, Integer> asked = new HashMap<>();

    private TransJNI() {}

    /**
     * Network checks 250..253 are answered twice, from Java threads, before the core looks: the first
     * ask of a code answers 0 then 1 (online), the next 1 then 0 (offline), and so on.
     */
    public static void doReactive(int code) {
        Recorder.record("TransJNI.doReactive " + code);
        if (code < 250 || code > 253) {
            return;
        }
        int count;
        synchronized (asked) {
            count = asked.merge(code, 1, Integer::sum);
        }
        int last = count % 2 == 1 ? 1 : 0;
        answerNet(code, 1 - last);
        answerNet(code, last);
    }

    private static void answerNet(int code, int state) {
        Recorder.answerFromJavaThread(() -> {
            switch (code) {
                case 250 -> Kelvane.netWorkState(state);
                case 251 -> Kelvane.netWorkStaters(state);
                case 252 -> Kelvane.netWorkStateDL(state);
                default -> Kelvane.netWorkStateZS(state);
            }
        });
    }
}
