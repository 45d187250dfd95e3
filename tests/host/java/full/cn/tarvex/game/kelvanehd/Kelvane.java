// Test host: the main host class with every method the core calls. Answers come from Java threads of
// the host's own, as a real host's purchase, video and share callbacks do.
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
    public static native void buyFuhuo();
    public static native void buyDaoju(int index);
    public static native void videoFinish();
    public static native void loadFail();
    public static native void restartGameAfterShare();
    public static native void SavePicGameScene();
    public static native void SavePicLevelScene();
    public static native void SavePicSaveDataScene();
    public static native void SavePicStartScene();
    public static native void ShowAd();
    public static native void quitGame();

    /** Each share origin answers through a different picture-saved entry point. */
    public static void showShare(int origin) {
        Recorder.record("showShare " + origin);
        Recorder.answerFromJavaThread(() -> {
            switch (origin) {
                case 300 -> SavePicLevelScene();
                case 400 -> SavePicStartScene();
                case 500 -> {
                    SavePicGameScene();
                    restartGameAfterShare();
                }
                default -> SavePicSaveDataScene();
            }
        });
    }

    public static void doRanking(int score, int board) {
        Recorder.record("doRanking " + score + " " + board);
    }

    public static void doOpenUrl(int page) {
        Recorder.record("doOpenUrl " + page);
    }

    public static void doReactive(int code) {
        Recorder.record("doReactive " + code);
        if (code >= 0 && code <= 3) {
            Recorder.answerFromJavaThread(() -> buyDaoju(code));
        } else if (code == 4) {
            Recorder.answerFromJavaThread(Kelvane::buyFuhuo);
        } else if (code == 2000) {
            Recorder.answerFromJavaThread(Kelvane::ShowAd);
        } else if (code == 2006) {
            Recorder.answerFromJavaThread(() -> {
                videoFinish();
                loadFail();
            });
        }
    }

    public static void UMStatistics(int event) {
        Recorder.record("UMStatistics " + event);
    }

    public void resultInfo(String report) {
        Recorder.record("resultInfo " + report);
    }

    /** The player confirms leaving at once. */
    public void toQuitGame() {
        Recorder.record("toQuitGame");
        Recorder.answerFromJavaThread(Kelvane::quitGame);
    }

    public static void doOpenMark() {
        Recorder.record("doOpenMark");
    }

    /** Not plain ASCII on purpose: CJK and a character outside the BMP. */
    public static String getAPPKEY() {
        Recorder.record("getAPPKEY");
        return "app-key-\u4e2d\u6587-\uD83D\uDE00";
    }

    public static String getUDID() {
        Recorder.record("getUDID");
        return "udid-42";
    }

    public static int getGooglePay() {
        Recorder.record("getGooglePay");
        return 1;
    }
}
