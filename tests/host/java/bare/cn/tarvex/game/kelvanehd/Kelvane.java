// Test host: a main host class that lacks resultInfo, getAPPKEY, getUDID, getGooglePay and most
// entry points, and whose doOpenMark throws.
package cn.tarvex.game.kelvanehd;

public class Kelvane {
    static {
        System.loadLibrary("kelvane_jni");
    }

    private static final Kelvane instance = new Kelvane();

    public static Kelvane getInstance() {
        Recorder.record("getInstance");
        return instance;
    }

    public static native int runCore(String[] args);

    public static native void netWorkState(int state);
    public static native void netWorkStateDL(int state);
    public static native void netWorkStaters(int state);
    public static native void netWorkStateZS(int state);
    public static native void buyDaoju(int index);
    public static native void quitGame();

    public static void doReactive(int code) {
        Recorder.record("doReactive " + code);
        if (code >= 0 && code <= 3) {
            Recorder.answerFromJavaThread(() -> buyDaoju(code));
        }
    }

    public void toQuitGame() {
        Recorder.record("toQuitGame");
        Recorder.answerFromJavaThread(Kelvane::quitGame);
    }

    public static void doOpenMark() {
        Recorder.record("doOpenMark");
        throw new IllegalStateException("the store is not reachable");
    }
}
